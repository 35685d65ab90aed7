#include "engine/render/internal/label_atlas.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/files.h"
#include "engine/text/text_image.h"
#include "engine/text/text_layout.h"

namespace eng {
namespace {

constexpr int MIP_LEVELS = 3;   // beyond that the padding between signs would bleed
constexpr int MAX_SIDE = 4096;  // a sign larger than this is not drawn

int page_side_for(int w, int h) {
  int side = LabelAtlas::PAGE;
  while (side < w || side < h) side *= 2;
  return side;
}

}  // namespace

Font* LabelAtlas::font(const std::string& path) {
  auto it = fonts_.find(path);
  if (it == fonts_.end()) {
    auto f = std::make_unique<Font>();
    std::filesystem::path p(path);
    if (p.is_relative()) p = platform::asset_dir() / p;
    (void)f->load(p);  // a font that fails to load stays empty: its signs are left out below
    it = fonts_.emplace(path, std::move(f)).first;
  }
  return it->second->loaded() ? it->second.get() : nullptr;
}

const LabelAtlas::Placement* LabelAtlas::place(Label3D& label) {
  Entry& e = entries_[&label];
  e.seen = true;
  // The pointer may be a new sign where a freed one was: the handle tells them apart.
  const bool same_node = e.node.get() == &label;
  if (!same_node || e.version != label.text_version() || e.font_size != label.font_size ||
      e.outline != label.outline_size || e.pixel_size != label.pixel_size ||
      e.font_path != label.font_path) {
    e.node = label.handle();
    e.version = label.text_version();
    e.font_size = label.font_size;
    e.outline = label.outline_size;
    e.pixel_size = label.pixel_size;
    e.font_path = label.font_path;
    e.valid = rasterize(label, e);
  }
  return e.valid ? &e.placement : nullptr;
}

bool LabelAtlas::rasterize(Label3D& label, Entry& e) {
  Font* f = font(label.font_path);
  if (!f || label.text().empty() || label.font_size <= 0) return false;
  ++rasterized_;
  TextStyle style;
  style.size = float(label.font_size);
  // Letters in red and the outline in green: each channel comes out as one coverage.
  style.color = {1, 0, 0, 1};
  TextBox box;
  box.align = TextAlign::Center;
  const TextLayout layout = layout_text(*f, label.text(), style, box);
  TextImageOptions opts;
  opts.outline = std::max(0, label.outline_size);
  opts.outline_color = {0, 1, 0, 1};
  opts.padding = PADDING;
  const TextImage img = render_text_image(*f, layout, opts);
  if (img.width <= 0 || img.height <= 0) return false;

  // Widen the raster so that the sign's origin (the middle of the layout's box) is its middle
  // column: seen from behind, the letters mirror about the origin and stay where they were.
  const float cx = float(img.origin_x) + 0.5f * layout.box_width;
  const int half = int(std::ceil(std::max(cx, float(img.width) - cx)));
  const int w = 2 * half;
  const int shift = int(std::lround(float(half) - cx));
  const int h = img.height;
  if (page_side_for(w + PADDING, h + PADDING) > MAX_SIDE) return false;
  std::size_t page = 0;
  int x = 0, y = 0;
  if (!allocate(w, h, page, x, y)) {
    clear_pending_ = true;  // the pages are full of old signs: start over after this frame
    return false;
  }
  // Unmix the two colours: red * alpha is the letters' coverage; the green part is the outline
  // showing beside them, so the outline's own coverage is that over what the letters leave.
  scratch_.assign(std::size_t(w) * std::size_t(h) * 2, 0);
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < img.width; ++col) {
      const int dst = col + shift;
      if (dst < 0 || dst >= w) continue;
      const std::size_t i = std::size_t(row) * std::size_t(img.width) + std::size_t(col);
      const std::size_t o = (std::size_t(row) * std::size_t(w) + std::size_t(dst)) * 2;
      const int r = img.rgba[i * 4], g = img.rgba[i * 4 + 1], a = img.rgba[i * 4 + 3];
      const int fill = (r * a + 127) / 255;
      const int under = (g * a + 127) / 255;
      scratch_[o] = std::uint8_t(fill);
      scratch_[o + 1] = std::uint8_t(fill >= 255 ? 255 : std::min(255, under * 255 / (255 - fill)));
    }
  }
  Page& p = pages_[page];
  glBindTexture(GL_TEXTURE_2D, p.texture.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RG, GL_UNSIGNED_BYTE, scratch_.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  p.dirty = true;

  const float side = float(p.size);
  Placement& pl = e.placement;
  pl.page = page;
  pl.rect = {float(x) / side, float(y) / side, float(w) / side, float(h) / side};
  const float px = label.pixel_size;
  pl.size = {float(w) * px, float(h) * px};
  // The layout's box is centred on the sign's origin; the raster reaches past it by the outline
  // and by ink outside the box, and its rows run down while the sign's y runs up.
  const float cy = float(img.origin_y) + 0.5f * layout.height;
  pl.offset = {(float(half) - (cx + float(shift))) * px, (cy - 0.5f * float(h)) * px};
  return true;
}

bool LabelAtlas::allocate(int w, int h, std::size_t& page, int& x, int& y) {
  const int pw = w + PADDING, ph = h + PADDING;  // the padding to the next sign
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    Page& p = pages_[i];
    if (p.cursor_x + pw > p.size) {  // a new shelf
      p.shelf_y += p.shelf_height;
      p.shelf_height = 0;
      p.cursor_x = 0;
    }
    if (pw <= p.size && p.shelf_y + std::max(p.shelf_height, ph) <= p.size) {
      page = i;
      x = p.cursor_x;
      y = p.shelf_y;
      p.cursor_x += pw;
      p.shelf_height = std::max(p.shelf_height, ph);
      return true;
    }
  }
  if (pages_.size() >= MAX_PAGES) return false;
  Page p;
  p.size = page_side_for(pw, ph);
  p.texture = gl::make_texture();
  glBindTexture(GL_TEXTURE_2D, p.texture.get());
  glTexStorage2D(GL_TEXTURE_2D, MIP_LEVELS, GL_RG8, p.size, p.size);
  // Start clean: the gaps between signs must be empty.
  scratch_.assign(std::size_t(p.size) * std::size_t(p.size) * 2, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, p.size, p.size, GL_RG, GL_UNSIGNED_BYTE, scratch_.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, MIP_LEVELS - 1);
  p.cursor_x = pw;
  p.shelf_height = ph;
  pages_.push_back(std::move(p));
  page = pages_.size() - 1;
  x = 0;
  y = 0;
  return true;
}

void LabelAtlas::finish() {
  for (Page& p : pages_) {
    if (!p.dirty) continue;
    glBindTexture(GL_TEXTURE_2D, p.texture.get());
    glGenerateMipmap(GL_TEXTURE_2D);
    p.dirty = false;
  }
}

void LabelAtlas::sweep() {
  if (clear_pending_) {
    clear();
    return;
  }
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.seen) {
      it = entries_.erase(it);
    } else {
      it->second.seen = false;
      ++it;
    }
  }
}

void LabelAtlas::clear() {
  entries_.clear();
  pages_.clear();
  clear_pending_ = false;
}

}  // namespace eng
