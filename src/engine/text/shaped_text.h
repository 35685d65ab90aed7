#pragma once
// Shaping: a text is split into paragraphs at '\n', each paragraph's direction and embedding levels
// are resolved (FriBidi), and each run of one level and one script is shaped with its own
// direction and script (HarfBuzz), with the whole paragraph as context so letters join across
// span boundaries. Characters the font's own face lacks and a fallback face has are shaped, within
// their run, with that fallback. The result is shaped once per text change and can be laid out at
// any width.
#include <cstdint>
#include <glm/vec4.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/font.h"
#include "engine/text/text_style.h"

namespace eng {

struct TextStyle {
  float size = 20;  // pixels
  TextDirection direction = TextDirection::Auto;
  glm::vec4 color{1, 1, 1, 1};  // glyphs outside any colour span
  // Bold spans are emboldened and widened by Font::bold_strength; false draws them in the
  // regular face without changing any position (the glyphs still say they are bold).
  bool synthetic_bold = true;
};

struct ShapedGlyph {
  std::uint32_t id = 0;       // glyph index in its face
  std::uint32_t cluster = 0;  // byte offset of the first character it shows, in the logical text
  std::uint8_t face = 0;      // 0: the font's own face; 1..: its fallbacks, as GlyphKey::face
  float advance = 0;          // pixels, including synthetic bold
  float x_offset = 0;         // pixels right of the pen
  float y_offset = 0;         // pixels above the baseline
  glm::vec4 color{1, 1, 1, 1};
  bool bold = false;      // marked bold by a span
  bool embolden = false;  // to be drawn with synthetic bold
};

// A run of one embedding level and one script. Its glyphs are in visual order, left to right,
// whichever faces they come from.
struct ShapedRun {
  std::uint32_t begin = 0, end = 0;  // logical byte range
  std::uint8_t level = 0;            // odd: right to left
  std::uint32_t first_glyph = 0, glyph_count = 0;
};

struct ShapedParagraph {
  std::uint32_t begin = 0, end = 0;            // logical byte range, without its '\n'
  bool rtl = false;                            // the resolved paragraph direction
  std::optional<TextAlign> align;              // from a span that touches the paragraph
  std::uint32_t first_run = 0, run_count = 0;  // runs in logical order
};

struct ShapedText {
  std::string text;
  float size = 0;
  FontMetrics metrics;
  std::vector<ShapedParagraph> paragraphs;  // at least one, also for an empty text
  std::vector<ShapedRun> runs;
  std::vector<ShapedGlyph> glyphs;
  // advance_before[b]: summed advances of the glyphs whose cluster starts before byte b. The width
  // of a byte range that starts and ends on cluster boundaries is a difference of two entries.
  std::vector<float> advance_before;

  float width_of(std::uint32_t begin, std::uint32_t end) const {
    return advance_before[end] - advance_before[begin];
  }
};

// Fills `out`, reusing its storage. An empty font or a size of zero or less gives paragraphs and
// runs without glyphs. Span ranges past the text are clipped.
void shape_text(Font& font, std::string_view text, const TextStyle& style,
                std::span<const TextSpan> spans, ShapedText& out);
ShapedText shape_text(Font& font, std::string_view text, const TextStyle& style = {},
                      std::span<const TextSpan> spans = {});

}  // namespace eng
