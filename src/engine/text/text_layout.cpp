/*
 * Breaks shaped paragraphs into lines and gives each glyph a position, without shaping anything
 * again. break_paragraph picks byte ranges in logical order and hands each to emit, which cuts the
 * runs to that range, puts the pieces in visual order and lays their glyphs from a pen at zero.
 * Positions are therefore relative to their line until the last loop of layout_lines adds the
 * alignment offset and baseline. That loop has to come last, since without a maximum width the box
 * is as wide as the widest line.
 */
#include "engine/text/text_layout.h"

#include <algorithm>

namespace eng {

namespace {

// A run's share of one line.
struct Piece {
  // Points into the shaped text's runs, which must stay unchanged while lines are built.
  const ShapedRun* run;
  std::uint32_t begin, end;
};

// Widths are sums of floats; a line exactly as wide as the box must still fit.
constexpr float FIT_SLACK = 1e-3f;

// Pieces A B C D at levels 0 1 2 1: level 2 reverses C alone, level 1 reverses B C D, giving A D C
// B. The lower bound min_level | 1 is the lowest odd level, so a line wholly at level 0 or 2 is
// left as it is.
void reorder_visually(std::vector<Piece>& pieces) {
  if (pieces.empty()) return;
  int max_level = 0;
  int min_level = 255;
  for (const Piece& p : pieces) {
    max_level = std::max<int>(max_level, p.run->level);
    min_level = std::min<int>(min_level, p.run->level);
  }
  // From the highest level down to the lowest odd one, reverse every stretch at that level or
  // above.
  for (int level = max_level; level >= (min_level | 1); --level) {
    for (std::size_t i = 0; i < pieces.size();) {
      if (pieces[i].run->level < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < pieces.size() && pieces[j].run->level >= level) ++j;
      std::reverse(pieces.begin() + static_cast<std::ptrdiff_t>(i),
                   pieces.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
}

// The glyphs of a run whose clusters fall in [begin, end). Clusters ascend along a left-to-right
// run and descend along a right-to-left one, so the glyphs form one contiguous stretch.
std::span<const ShapedGlyph> run_glyphs(const ShapedText& s, const Piece& p) {
  const ShapedGlyph* first = s.glyphs.data() + p.run->first_glyph;
  const ShapedGlyph* last = first + p.run->glyph_count;
  // For clusters 9 8 7 6 5 and the range 6 to 8, the first search skips 9 and 8 and the second
  // stops before 5, leaving 7 6. Both are binary searches, so they rely on the cluster order.
  if (p.run->level & 1) {
    first =
        std::partition_point(first, last, [&](const ShapedGlyph& g) { return g.cluster >= p.end; });
    last = std::partition_point(first, last,
                                [&](const ShapedGlyph& g) { return g.cluster >= p.begin; });
  } else {
    first = std::partition_point(first, last,
                                 [&](const ShapedGlyph& g) { return g.cluster < p.begin; });
    last =
        std::partition_point(first, last, [&](const ShapedGlyph& g) { return g.cluster < p.end; });
  }
  return {first, last};
}

struct LineBuilder {
  const ShapedText& shaped;
  TextLayout& out;
  std::vector<Piece> pieces;

  void emit(const ShapedParagraph& para, std::uint32_t begin, std::uint32_t end, TextAlign align) {
    TextLine line;
    line.begin = begin;
    line.end = end;
    line.rtl = para.rtl;
    line.align = align;
    line.first_glyph = static_cast<std::uint32_t>(out.glyphs.size());

    pieces.clear();
    for (std::uint32_t r = para.first_run; r < para.first_run + para.run_count; ++r) {
      const ShapedRun& run = shaped.runs[r];
      const std::uint32_t b = std::max(run.begin, begin);
      const std::uint32_t e = std::min(run.end, end);
      // Runs outside the line are dropped. An empty range leaves no pieces but still adds a line,
      // which is how blank paragraphs keep their height.
      if (b < e) pieces.push_back({&run, b, e});
    }
    reorder_visually(pieces);

    float pen = 0;
    for (const Piece& piece : pieces) {
      for (const ShapedGlyph& g : run_glyphs(shaped, piece)) {
        LaidGlyph& lg = out.glyphs.emplace_back();
        lg.id = g.id;
        lg.face = g.face;
        lg.x = pen + g.x_offset;
        // Shaped offsets point up from the baseline while layout y grows downwards, hence the sign
        // change.
        lg.y = -g.y_offset;
        lg.advance = g.advance;
        lg.cluster = g.cluster;
        lg.color = g.color;
        lg.bold = g.bold;
        lg.embolden = g.embolden;
        pen += g.advance;
      }
    }
    line.width = pen;
    line.glyph_count = static_cast<std::uint32_t>(out.glyphs.size()) - line.first_glyph;
    out.lines.push_back(line);
  }

  // Greedy: as many whole words per line as fit; a word wider than the box gets a line of its own.
  // Spaces at a break, and at the end of a paragraph, are not shown.
  void break_paragraph(const ShapedParagraph& para, float max_width, TextAlign align) {
    const std::string& t = shaped.text;
    std::uint32_t content_end = para.end;
    while (content_end > para.begin && t[content_end - 1] == ' ') --content_end;
    // No maximum width means no wrapping: the paragraph becomes one line.
    if (max_width <= 0) {
      emit(para, para.begin, content_end, align);
      return;
    }
    // With letters 10 wide, spaces 5 and a box of 50, "aa bb cc" measures 20, then 45, then 70, so
    // bytes 0 to 5 are emitted and the next line starts at byte 6. Widths run from line_start, so
    // spaces leading the paragraph count, while those at a break are skipped.
    std::uint32_t line_start = para.begin;
    std::uint32_t fit_end = line_start;
    bool has_word = false;
    for (std::uint32_t cursor = para.begin;;) {
      std::uint32_t word = cursor;
      while (word < content_end && t[word] == ' ') ++word;
      if (word >= content_end) break;
      std::uint32_t word_end = word;
      while (word_end < content_end && t[word_end] != ' ') ++word_end;
      // Taking the first word unmeasured guarantees progress; otherwise a word wider than the box
      // would be retried forever.
      if (!has_word || shaped.width_of(line_start, word_end) <= max_width + FIT_SLACK) {
        fit_end = cursor = word_end;
        has_word = true;
        continue;
      }
      emit(para, line_start, fit_end, align);
      line_start = fit_end = cursor = word;
      has_word = false;
    }
    // The last line is still pending here. A paragraph without words reaches this with an empty
    // range.
    emit(para, line_start, has_word ? fit_end : content_end, align);
  }
};

}  // namespace

void layout_lines(const ShapedText& shaped, const TextBox& box, TextLayout& out) {
  out.glyphs.clear();
  out.lines.clear();
  out.size = shaped.size;
  out.ascent = shaped.metrics.ascent;
  out.descent = shaped.metrics.descent;
  out.line_height = shaped.metrics.line_height;

  LineBuilder builder{shaped, out, {}};
  for (const ShapedParagraph& para : shaped.paragraphs)
    builder.break_paragraph(para, box.max_width, para.align.value_or(box.align));

  out.width = 0;
  for (const TextLine& line : out.lines) out.width = std::max(out.width, line.width);
  out.box_width = box.max_width > 0 ? box.max_width : out.width;
  out.height = static_cast<float>(out.lines.size()) * out.line_height;

  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    TextLine& line = out.lines[i];
    line.baseline = out.ascent + static_cast<float>(i) * out.line_height;
    // Negative when a single word is wider than the box: a line of 120 in a box of 100 starts at
    // -20 when right-aligned and at -10 when centred.
    const float spare = out.box_width - line.width;
    line.x = line.align == TextAlign::Left ? 0 : line.align == TextAlign::Right ? spare : spare / 2;
    for (std::uint32_t g = line.first_glyph; g < line.first_glyph + line.glyph_count; ++g) {
      out.glyphs[g].x += line.x;
      out.glyphs[g].y += line.baseline;
    }
  }
}

TextLayout layout_lines(const ShapedText& shaped, const TextBox& box) {
  TextLayout out;
  layout_lines(shaped, box, out);
  return out;
}

// The shaped text is discarded after this call, so to lay the same text out at several widths,
// keep a ShapedText and call layout_lines instead.
TextLayout layout_text(Font& font, std::string_view text, const TextStyle& style,
                       const TextBox& box, std::span<const TextSpan> spans) {
  return layout_lines(shape_text(font, text, style, spans), box);
}

}  // namespace eng
