#include "engine/ui/glyph_atlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng::ui {

namespace {
constexpr int PAD = 1;  // empty texels between neighbours
}

GlyphAtlas::GlyphAtlas(int width, int initial_height, int max_height)
    : width_(width),
      height_(initial_height),
      max_height_(std::max(max_height, initial_height)),
      initial_height_(initial_height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(initial_height), 0) {}

namespace {
// splitmix64's finalizer: every bit of the key reaches every bit of the hash.
std::uint64_t mix(std::uint64_t k) {
  k ^= k >> 30;
  k *= 0xbf58476d1ce4e5b9ull;
  k ^= k >> 27;
  k *= 0x94d049bb133111ebull;
  return k ^ (k >> 31);
}
}  // namespace

GlyphAtlas::Slot* GlyphAtlas::find_slot(Key k) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = mix(k) & mask;; i = (i + 1) & mask)
    if (slots_[i].key == k || slots_[i].key == 0) return &slots_[i];
}

namespace {
// Field widths of a packed key: 22 bits of glyph (16 of index, as many as a font file can hold, and
// 6 of face), 18 of size in 1/64 pixel, 7 of outline, 2 of phase, 1 of bold, 14 of font slot.
constexpr int GLYPH_BITS = 22, INDEX_BITS = 16, SIZE_BITS = 18, OUTLINE_BITS = 7;
}  // namespace

bool GlyphAtlas::packable(const GlyphKey& key) {
  const float size64 = key.size * 64.0f;
  return key.glyph < (1u << INDEX_BITS) && key.face < (1u << (GLYPH_BITS - INDEX_BITS)) &&
         size64 > 0 && size64 < float(1 << SIZE_BITS) && key.outline >= 0 &&
         key.outline < (1 << OUTLINE_BITS) && key.subpixel >= 0 && key.subpixel < SUBPIXEL_STEPS;
}

int GlyphAtlas::font_slot(const std::shared_ptr<Font>& font) {
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] == font) return int(i);
  fonts_.push_back(font);
  return int(fonts_.size() - 1);
}

const GlyphAtlas::Entry& GlyphAtlas::find_or_add(const std::shared_ptr<Font>& font,
                                                 const GlyphKey& key) {
  static const Entry none;
  if (!font || !packable(key)) return none;
  const auto size64 = static_cast<Key>(std::lround(key.size * 64.0f));
  const Key glyph = Key(key.glyph) | Key(key.face) << INDEX_BITS | size64 << GLYPH_BITS |
                    Key(key.outline) << (GLYPH_BITS + SIZE_BITS) |
                    Key(key.subpixel) << (GLYPH_BITS + SIZE_BITS + OUTLINE_BITS) |
                    Key(key.bold ? 1 : 0) << (GLYPH_BITS + SIZE_BITS + OUTLINE_BITS + 2);
  constexpr int FONT_SHIFT = GLYPH_BITS + SIZE_BITS + OUTLINE_BITS + 3;
  Key k = glyph | Key(font_slot(font)) << FONT_SHIFT;
  if (slots_.empty()) slots_.resize(1024);
  if (Slot* hit = find_slot(k); hit->key == k) return hit->entry;

  const GlyphBitmap& bitmap = font->glyph_bitmap(key);
  Entry e;
  e.left = bitmap.left;
  e.top = bitmap.top;
  if (bitmap.width > 0 && bitmap.height > 0 && bitmap.width + PAD <= width_) {
    int x = 0, y = 0;
    if (!place(bitmap.width, bitmap.height, x, y)) {
      // Full at its largest: start over. Whatever was handed out this frame is redrawn by the
      // caller, which watches generation().
      reset();
      if (!place(bitmap.width, bitmap.height, x, y)) return none;
      k = glyph | Key(font_slot(font)) << FONT_SHIFT;
    }
    e.x = x;
    e.y = y;
    e.w = bitmap.width;
    e.h = bitmap.height;
    for (int row = 0; row < bitmap.height; ++row)
      std::memcpy(
          &pixels_[static_cast<std::size_t>(y + row) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)],
          &bitmap.alpha[static_cast<std::size_t>(row) * static_cast<std::size_t>(bitmap.width)],
          static_cast<std::size_t>(bitmap.width));
    if (dirty_.y0 >= dirty_.y1) {
      dirty_.y0 = y;
      dirty_.y1 = y + bitmap.height;
    } else {
      dirty_.y0 = std::min(dirty_.y0, y);
      dirty_.y1 = std::max(dirty_.y1, y + bitmap.height);
    }
  }
  if ((count_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& o : old)
      if (o.key) *find_slot(o.key) = o;
  }
  Slot* slot = find_slot(k);
  slot->key = k;
  slot->entry = e;
  ++count_;
  return slot->entry;
}

bool GlyphAtlas::place(int w, int h, int& x, int& y) {
  // The lowest shelf the glyph fits without wasting more than a third of its height.
  for (Shelf& s : shelves_) {
    if (h <= s.height && h * 3 >= s.height * 2 - 3 && s.x + w + PAD <= width_) {
      x = s.x;
      y = s.y;
      s.x += w + PAD;
      return true;
    }
  }
  const int shelf_h = h + 1;  // a little headroom lets near sizes share the shelf
  while (shelf_top_ + shelf_h + PAD > height_)
    if (!grow()) return false;
  shelves_.push_back({shelf_top_, shelf_h, w + PAD});
  x = 0;
  y = shelf_top_;
  shelf_top_ += shelf_h + PAD;
  return true;
}

bool GlyphAtlas::grow() {
  if (height_ >= max_height_) return false;
  height_ = std::min(height_ * 2, max_height_);
  pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  dirty_.resized = true;
  return true;
}

GlyphAtlas::Dirty GlyphAtlas::take_dirty() {
  Dirty d = dirty_;
  dirty_ = {0, 0, false};
  return d;
}

void GlyphAtlas::reset() {
  height_ = initial_height_;
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  shelves_.clear();
  shelf_top_ = 0;
  slots_.assign(slots_.size(), Slot{});
  count_ = 0;
  fonts_.clear();
  ++generation_;
  dirty_ = {0, 0, true};
}

}  // namespace eng::ui
