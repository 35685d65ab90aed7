/*
 * Composes glyph bitmaps into one image in two passes over the same list. The first pass looks up
 * each usable glyph's bitmaps and grows the bounds, which must be complete before the image size
 * and origin can be fixed. The second gathers outline coverage and blends the fills into separate
 * buffers, and a last loop puts the fill over the outline and converts to bytes. Clipping to the
 * image happens in for_each_pixel, so oversized or shifted bitmaps need no care elsewhere.
 */
#include "engine/text/text_image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/color_byte.h"

namespace eng {

namespace {

// Beyond this the image is cut: a texture larger than this is of no use to anyone.
constexpr int MAX_SIDE = 8192;

// The bitmaps are borrowed from the font and read after all lookups are done, so they must stay
// valid while later glyphs are fetched. The outline pointer is null when no outline is wanted.
struct Placed {
  const GlyphBitmap* fill;
  const GlyphBitmap* outline;
  int x, y;  // pen position and baseline, in layout pixels
  glm::vec4 color;
};

struct Bounds {
  int min_x, min_y, max_x, max_y;
  void add(const GlyphBitmap& b, int x, int y) {
    // A bitmap without pixels, such as that of a space, must not stretch the image.
    if (b.width == 0 || b.height == 0) return;
    min_x = std::min(min_x, x + b.left);
    min_y = std::min(min_y, y - b.top);
    max_x = std::max(max_x, x + b.left + b.width);
    max_y = std::max(max_y, y - b.top + b.height);
  }
};

// Calls f(image index, coverage) for every pixel of the bitmap that lands inside the image.
template <typename F>
void for_each_pixel(const GlyphBitmap& b, int left, int top, int width, int height, F&& f) {
  // A bitmap 5 wide at left = -3 is read from column 3 to 4 and lands in image columns 0 and 1.
  // One wholly outside gives an empty range.
  const int x0 = std::max(0, -left);
  const int y0 = std::max(0, -top);
  const int x1 = std::min(b.width, width - left);
  const int y1 = std::min(b.height, height - top);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* src =
        b.alpha.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width);
    const std::size_t row = static_cast<std::size_t>(top + y) * static_cast<std::size_t>(width);
    for (int x = x0; x < x1; ++x)
      if (src[x]) f(row + static_cast<std::size_t>(left + x), src[x]);
  }
}

}  // namespace

TextImage render_text_image(Font& font, const TextLayout& layout, const TextImageOptions& options) {
  const int outline = std::max(0, options.outline);
  const int padding = std::clamp(options.padding, 0, MAX_SIDE);
  // Starting from the layout's box keeps min_x and min_y at or below zero, so the origin is never
  // negative and a text without ink still gets its full box.
  Bounds bounds{0, 0,
                static_cast<int>(std::ceil(std::clamp(layout.box_width, 0.0f, float(MAX_SIDE)))),
                static_cast<int>(std::ceil(std::clamp(layout.height, 0.0f, float(MAX_SIDE))))};

  std::vector<Placed> placed;
  placed.reserve(layout.glyphs.size());
  for (const LaidGlyph& g : layout.glyphs) {
    // This comes before the conversions to int, which huge or non-finite positions would overflow.
    // The finite test is needed on its own because comparisons with NaN are false.
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || std::abs(g.x) > MAX_SIDE ||
        std::abs(g.y) > MAX_SIDE)
      continue;
    Placed p{};
    int phase = 0;
    split_subpixel(g.x, p.x, phase);
    p.y = static_cast<int>(std::lround(g.y));
    p.color = g.color;
    GlyphKey key{g.id, layout.size, g.embolden, 0, phase, g.face};
    p.fill = &font.glyph_bitmap(key);
    bounds.add(*p.fill, p.x, p.y);
    if (outline > 0) {
      // Only the outline width changes in the key, so both bitmaps share one subpixel phase and
      // stay aligned.
      key.outline = outline;
      p.outline = &font.glyph_bitmap(key);
      bounds.add(*p.outline, p.x, p.y);
    }
    placed.push_back(p);
  }

  TextImage image;
  // With min_x = -4 and padding 2 the origin is 6, so the leftmost ink falls in column 2.
  image.origin_x = std::min(padding - bounds.min_x, MAX_SIDE);
  image.origin_y = std::min(padding - bounds.min_y, MAX_SIDE);
  image.width = std::min(bounds.max_x - bounds.min_x + 2 * padding, MAX_SIDE);
  image.height = std::min(bounds.max_y - bounds.min_y + 2 * padding, MAX_SIDE);
  const std::size_t pixels =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  image.rgba.assign(pixels * 4, 0);
  if (pixels == 0) return image;

  // The outline is the union of every glyph's grown shape, so overlapping neighbours do not darken
  // it.
  std::vector<std::uint8_t> outline_cover;
  if (outline > 0) {
    outline_cover.assign(pixels, 0);
    for (const Placed& p : placed)
      for_each_pixel(
          *p.outline, image.origin_x + p.x + p.outline->left, image.origin_y + p.y - p.outline->top,
          image.width, image.height,
          [&](std::size_t i, std::uint8_t c) { outline_cover[i] = std::max(outline_cover[i], c); });
  }

  std::vector<float> fill(pixels * 4, 0.0f);  // premultiplied
  for (const Placed& p : placed) {
    for_each_pixel(*p.fill, image.origin_x + p.x + p.fill->left, image.origin_y + p.y - p.fill->top,
                   image.width, image.height, [&](std::size_t i, std::uint8_t c) {
                     // Ordinary "over" blending, later glyphs on top. Half coverage of opaque
                     // white on an empty pixel stores about 0.5 in all four channels, and the
                     // later division by alpha restores full white.
                     const float a = static_cast<float>(c) / 255.0f * p.color.a;
                     float* d = &fill[i * 4];
                     d[0] = p.color.r * a + d[0] * (1 - a);
                     d[1] = p.color.g * a + d[1] * (1 - a);
                     d[2] = p.color.b * a + d[2] * (1 - a);
                     d[3] = a + d[3] * (1 - a);
                   });
  }

  for (std::size_t i = 0; i < pixels; ++i) {
    const float* f = &fill[i * 4];
    const float oa = outline > 0
                         ? static_cast<float>(outline_cover[i]) / 255.0f * options.outline_color.a
                         : 0.0f;
    // The outline shows only through what the fill leaves open: fill alpha 0.25 over a solid
    // outline gives under = 0.75 and alpha 1, so soft glyph edges blend into the outline.
    const float under = oa * (1 - f[3]);
    const float alpha = f[3] + under;
    // Skipping avoids a division by zero and leaves the pixel at its initial zeros.
    if (alpha <= 0) continue;
    std::uint8_t* out = &image.rgba[i * 4];
    out[0] = to_byte((f[0] + options.outline_color.r * under) / alpha);
    out[1] = to_byte((f[1] + options.outline_color.g * under) / alpha);
    out[2] = to_byte((f[2] + options.outline_color.b * under) / alpha);
    out[3] = to_byte(alpha);
  }
  return image;
}

}  // namespace eng
