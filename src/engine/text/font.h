#pragma once
// Font: one font file, usable at any pixel size, with fallback faces for the characters that file
// lacks (symbols outside the script it was made for, say). HarfBuzz and FreeType size objects
// are made per face and size on first use; rasterized glyphs are cached by face, glyph, size,
// boldness, outline and subpixel phase. A font that failed to load is still usable: it has no
// glyphs and zero metrics. A Font is used from one thread at a time.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

namespace detail {
struct FontImpl;
struct FontAccess;
}  // namespace detail

struct FontMetrics {
  float ascent = 0;       // pixels above the baseline
  float descent = 0;      // pixels below the baseline, positive
  float line_gap = 0;     // extra pixels the font asks for between lines
  float line_height = 0;  // baseline-to-baseline distance: ascent + descent + line_gap
};

// Glyph positions are fractional; bitmaps exist at this many horizontal phases per pixel so that
// joined letters meet without seams.
inline constexpr int SUBPIXEL_STEPS = 4;

// A font's own face and its fallbacks together; glyph faces are numbered 0 (its own) upwards.
inline constexpr int MAX_FONT_FACES = 16;

// Splits a pen x into the whole pixel and the phase that GlyphKey::subpixel wants.
void split_subpixel(float x, int& whole, int& phase);

struct GlyphKey {
  std::uint32_t glyph = 0;  // glyph index in the font (what layout hands out)
  float size = 0;           // pixel size
  bool bold = false;        // synthetic emboldening
  int outline = 0;          // > 0: the glyph grown by this many pixels, to draw under the fill
  int subpixel = 0;         // horizontal shift in 1/SUBPIXEL_STEPS pixel, 0..SUBPIXEL_STEPS-1
  std::uint8_t face = 0;    // which face the glyph index is in: 0 the font's own, 1.. the others
  bool operator==(const GlyphKey&) const = default;
};

// 8-bit coverage. Draw it with its top-left corner at (pen_x + left, baseline - top).
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  std::vector<std::uint8_t> alpha;  // width × height, rows top to bottom
};

// Why the font file at `path` cannot serve a program that draws the characters `must_draw`:
// missing, not a regular file, empty, too large, unreadable, not a scalable font, without a
// glyph for one of them, or with one whose outline cannot be loaded (a cut-off file) or is
// empty. Empty when it serves. Only the file's own face counts, not the fallbacks beside it.
std::string font_file_problem(const std::filesystem::path& path, std::u32string_view must_draw);

class Font {
 public:
  Font();
  ~Font();
  Font(Font&&) noexcept;
  Font& operator=(Font&&) noexcept;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // False when the file is missing, unreadable or not a scalable font; the font is then empty.
  // Every .ttf and .otf file in the folder fallback/ beside it is added as a fallback, in name
  // order; one that does not load is skipped.
  [[nodiscard]] bool load(const std::filesystem::path& path);
  // No fallbacks: there is no folder to look in.
  [[nodiscard]] bool load_from_memory(std::string bytes);
  bool loaded() const;
  // Tried after the faces before it, for characters the font's own face has no glyph for. False
  // for an empty font, a file that is not a scalable font, or beyond MAX_FONT_FACES faces.
  [[nodiscard]] bool add_fallback(const std::filesystem::path& path);
  // A face of the same family drawn heavier: bold spans are shaped and drawn in it, in place of
  // synthetic emboldening, where it has their characters. It is not a fallback for others. A
  // second call replaces the first. False for an empty font, a file that is not a scalable font,
  // or beyond MAX_FONT_FACES faces; the font is then as it was.
  [[nodiscard]] bool set_bold_face(const std::filesystem::path& path);
  bool has_bold_face() const;
  // The font's own face, its fallbacks and its bold face; 0 for an empty font.
  int face_count() const;

  // The font's own face's; zero for an empty font or a size of zero or less. Fallback glyphs sit
  // on the same baseline.
  FontMetrics metrics(float size) const;
  // In the font's own face, not counting fallbacks.
  bool has_glyph(char32_t c) const;
  // Pixels that synthetic bold adds to a glyph's width (and to its advance in layout).
  float bold_strength(float size) const;

  // The cached bitmap for the key; an empty bitmap for a missing glyph, a space, or an empty font.
  // The reference stays valid until clear_glyph_cache() or the font is loaded again or destroyed.
  const GlyphBitmap& glyph_bitmap(const GlyphKey& key);
  std::size_t cached_glyph_count() const;
  void clear_glyph_cache();

 private:
  friend struct detail::FontAccess;
  std::unique_ptr<detail::FontImpl> impl_;
};

}  // namespace eng
