#pragma once
// Line layout: shaped paragraphs are broken into lines at spaces (on the logical text), each line's
// runs are reordered into visual order, and lines are aligned within a box. Positions are pixels
// from the layout's top-left corner, y downwards.
#include <cstdint>
#include <glm/vec4.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "engine/text/font.h"
#include "engine/text/shaped_text.h"
#include "engine/text/text_style.h"

namespace eng {

struct TextBox {
  float max_width = 0;                // wrap width in pixels; zero or less: break only at '\n'
  TextAlign align = TextAlign::Left;  // paragraphs with an aligning span use the span's
};

struct LaidGlyph {
  std::uint32_t id = 0;       // glyph index in its face
  std::uint8_t face = 0;      // 0: the font's own face; 1..: its fallbacks, as GlyphKey::face
  float x = 0;                // where the glyph's origin is drawn (shaping offsets included)...
  float y = 0;                // ...and its baseline
  float advance = 0;          // how far it moves the pen
  std::uint32_t cluster = 0;  // byte offset in the logical text of the first character it shows
  glm::vec4 color{1, 1, 1, 1};
  bool bold = false;      // marked bold by a span
  bool embolden = false;  // to be drawn with synthetic bold
};

struct TextLine {
  std::uint32_t first_glyph = 0, glyph_count = 0;  // into TextLayout::glyphs, left to right
  std::uint32_t begin = 0, end = 0;  // logical byte range shown, without break spaces or '\n'
  float x = 0;         // left edge after alignment (negative when a lone word overflows)
  float width = 0;     // sum of the advances on the line
  float baseline = 0;  // from the layout's top
  bool rtl = false;    // direction of the line's paragraph
  TextAlign align = TextAlign::Left;
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;  // line by line, each line left to right
  std::vector<TextLine> lines;    // at least one
  float size = 0;
  float ascent = 0, descent = 0, line_height = 0;  // font metrics at the size
  float width = 0;                                 // widest line
  float height = 0;                                // lines × line_height
  float box_width = 0;  // what lines were aligned in: the wrap width, else the widest line

  std::span<const LaidGlyph> line_glyphs(std::size_t line) const {
    return {glyphs.data() + lines[line].first_glyph, lines[line].glyph_count};
  }
};

// Fills `out`, reusing its storage; re-wrapping a shaped text to a new width needs no shaping.
void layout_lines(const ShapedText& shaped, const TextBox& box, TextLayout& out);
TextLayout layout_lines(const ShapedText& shaped, const TextBox& box);

// Shapes and lays out in one call.
TextLayout layout_text(Font& font, std::string_view text, const TextStyle& style = {},
                       const TextBox& box = {}, std::span<const TextSpan> spans = {});

}  // namespace eng
