#include "engine/text/shaped_text.h"

#include <fribidi.h>

#include <algorithm>

#include "engine/text/internal/font_impl.h"
#include "engine/text/utf8.h"

namespace eng {

namespace {

struct ShapeContext {
  detail::FontImpl& font;
  detail::FontImpl::Sized* sized;  // null: no glyphs
  std::string_view text;
  const TextStyle& style;
  std::span<const TextSpan> spans;
  float bold_strength;
  ShapedText& out;
};

bool neutral_script(std::uint32_t s) {
  return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// Digits, punctuation, spaces and marks take the script of the text around them, so that they
// shape with their neighbours rather than splitting runs.
void resolve_scripts(std::vector<std::uint32_t>& scripts) {
  std::uint32_t last = HB_SCRIPT_INVALID;
  for (auto& s : scripts) {
    if (!neutral_script(s))
      last = s;
    else if (last != HB_SCRIPT_INVALID)
      s = last;
  }
  const auto first_real = std::find_if(scripts.begin(), scripts.end(),
                                       [](std::uint32_t s) { return !neutral_script(s); });
  if (first_real == scripts.end()) return;
  std::fill(scripts.begin(), first_real, *first_real);
}

void apply_spans(ShapedGlyph& g, const ShapeContext& c) {
  g.color = c.style.color;
  for (const TextSpan& span : c.spans) {
    if (g.cluster < span.begin || g.cluster >= span.end) continue;
    if (span.color) g.color = *span.color;
    if (span.bold) g.bold = true;
  }
  if (g.bold && c.style.synthetic_bold && g.face != c.font.bold_face) {
    g.embolden = true;
    if (g.advance > 0) g.advance += c.bold_strength;
  }
}

// Characters that stay with the font's own face even when it lacks them: they have no ink of their
// own (spaces, controls, joiners, bidi marks and other default-ignorables) or they sit on the
// letter before them (marks).
bool stays_with_own_face(hb_unicode_funcs_t* unicode, std::uint32_t cp) {
  switch (hb_unicode_general_category(unicode, cp)) {
    case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR:
    case HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR:
    case HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR:
      return true;
    default:
      break;
  }
  // The default-ignorables that are letters or unassigned rather than formats or marks.
  return cp == 0x115F || cp == 0x1160 || cp == 0x3164 || cp == 0xFFA0 ||
         (cp >= 0x2060 && cp <= 0x206F) || (cp >= 0xFFF0 && cp <= 0xFFF8) ||
         (cp >= 0xE0000 && cp <= 0xE0FFF);
}

bool in_bold_span(const ShapeContext& c, std::uint32_t byte) {
  for (const TextSpan& span : c.spans)
    if (span.bold && byte >= span.begin && byte < span.end) return true;
  return false;
}

// The face each code point of the paragraph is shaped with, in FontImpl::code_faces; left empty
// when the font has no other face, so that a font without them pays nothing. Bold code points
// take the bold face where it has them.
void choose_faces(const ShapeContext& c) {
  detail::FontImpl& m = c.font;
  m.code_faces.clear();
  if (m.faces.size() < 2 || !c.sized) return;
  m.code_faces.resize(m.codepoints.size(), 0);
  hb_font_t* own = c.sized->hb.get();
  detail::Face::Sized* bold =
      m.bold_face >= 0 ? m.faces[std::size_t(m.bold_face)]->sized(c.style.size) : nullptr;
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  for (std::size_t i = 0; i < m.codepoints.size(); ++i) {
    const std::uint32_t cp = m.codepoints[i];
    hb_codepoint_t glyph = 0;
    if (bold && in_bold_span(c, m.codepoint_bytes[i]) &&
        (hb_font_get_nominal_glyph(bold->hb.get(), cp, &glyph) ||
         stays_with_own_face(unicode, cp))) {
      m.code_faces[i] = static_cast<std::uint8_t>(m.bold_face);
      continue;
    }
    // The own face first: the fallbacks are looked at only for what it lacks.
    if (hb_font_get_nominal_glyph(own, cp, &glyph) || stays_with_own_face(unicode, cp)) continue;
    for (std::size_t f = 1; f < m.faces.size(); ++f) {
      if (static_cast<int>(f) == m.bold_face) continue;
      detail::Face::Sized* s = m.faces[f]->sized(c.style.size);
      if (s && hb_font_get_nominal_glyph(s->hb.get(), cp, &glyph)) {
        m.code_faces[i] = static_cast<std::uint8_t>(f);
        break;
      }
    }
  }
}

// Shapes the bytes [begin, end) of the paragraph with one face and appends their glyphs.
void shape_piece(const ShapeContext& c, std::uint8_t face, std::size_t para_begin,
                 std::size_t para_end, std::uint32_t begin, std::uint32_t end, std::uint8_t level,
                 std::uint32_t script) {
  detail::Face::Sized* sized = face == 0 ? c.sized : c.font.faces[face]->sized(c.style.size);
  if (!sized) return;
  hb_buffer_t* buf = c.font.buffer.get();
  hb_buffer_clear_contents(buf);
  unsigned flags = HB_BUFFER_FLAG_DEFAULT;
  if (begin == para_begin) flags |= HB_BUFFER_FLAG_BOT;
  if (end == para_end) flags |= HB_BUFFER_FLAG_EOT;
  hb_buffer_set_flags(buf, static_cast<hb_buffer_flags_t>(flags));
  // The whole paragraph goes in as context: letters on either side of the piece still join.
  hb_buffer_add_utf8(buf, c.text.data() + para_begin, static_cast<int>(para_end - para_begin),
                     begin - static_cast<unsigned>(para_begin), static_cast<int>(end - begin));
  hb_buffer_set_direction(buf, (level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buf, static_cast<hb_script_t>(script));
  if (!hb_buffer_allocation_successful(buf)) return;
  hb_shape(sized->hb.get(), buf, nullptr, 0);

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buf, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
  for (unsigned i = 0; i < count; ++i) {
    ShapedGlyph g;
    g.id = infos[i].codepoint;
    g.cluster = static_cast<std::uint32_t>(para_begin) + infos[i].cluster;
    g.face = face;
    g.advance = static_cast<float>(pos[i].x_advance) / 64.0f;
    g.x_offset = static_cast<float>(pos[i].x_offset) / 64.0f;
    g.y_offset = static_cast<float>(pos[i].y_offset) / 64.0f;
    apply_spans(g, c);
    c.out.advance_before[g.cluster] += g.advance;
    c.out.glyphs.push_back(g);
  }
}

// The run is the code points [first, last) of the paragraph. Stretches of one face are shaped on
// their own and appended in visual order, so the run's glyphs stay left to right.
void shape_run(const ShapeContext& c, std::size_t para_begin, std::size_t para_end, ShapedRun& run,
               std::uint32_t script, std::size_t first, std::size_t last) {
  run.first_glyph = static_cast<std::uint32_t>(c.out.glyphs.size());
  if (!c.sized) return;
  const detail::FontImpl& m = c.font;
  if (m.code_faces.empty()) {
    shape_piece(c, 0, para_begin, para_end, run.begin, run.end, run.level, script);
  } else {
    const auto byte_at = [&](std::size_t i) {
      return i < m.codepoints.size() ? m.codepoint_bytes[i] : static_cast<std::uint32_t>(para_end);
    };
    const auto same_face = [&](std::size_t a, std::size_t b) {
      return m.code_faces[a] == m.code_faces[b];
    };
    if (run.level & 1) {
      // Right to left: the last stretch is the leftmost.
      for (std::size_t e = last; e > first;) {
        std::size_t b = e - 1;
        while (b > first && same_face(b - 1, e - 1)) --b;
        shape_piece(c, m.code_faces[b], para_begin, para_end, byte_at(b), byte_at(e), run.level,
                    script);
        e = b;
      }
    } else {
      for (std::size_t b = first; b < last;) {
        std::size_t e = b + 1;
        while (e < last && same_face(e, b)) ++e;
        shape_piece(c, m.code_faces[b], para_begin, para_end, byte_at(b), byte_at(e), run.level,
                    script);
        b = e;
      }
    }
  }
  run.glyph_count = static_cast<std::uint32_t>(c.out.glyphs.size()) - run.first_glyph;
}

void shape_paragraph(const ShapeContext& c, std::size_t begin, std::size_t end) {
  ShapedParagraph para;
  para.begin = static_cast<std::uint32_t>(begin);
  para.end = static_cast<std::uint32_t>(end);
  para.first_run = static_cast<std::uint32_t>(c.out.runs.size());
  for (const TextSpan& span : c.spans)
    if (span.align && span.begin < end && span.end > begin) para.align = span.align;
  para.rtl = c.style.direction == TextDirection::RightToLeft;
  if (begin == end) {
    c.out.paragraphs.push_back(para);
    return;
  }

  detail::FontImpl& m = c.font;
  const std::string_view text = c.text.substr(0, end);
  m.codepoints.clear();
  m.codepoint_bytes.clear();
  for (std::size_t pos = begin; pos < end;) {
    m.codepoint_bytes.push_back(static_cast<std::uint32_t>(pos));
    m.codepoints.push_back(decode_utf8(text, pos));
  }
  const auto n = static_cast<FriBidiStrIndex>(m.codepoints.size());
  m.bidi_types.resize(m.codepoints.size());
  m.bracket_types.resize(m.codepoints.size());
  m.levels.resize(m.codepoints.size());
  fribidi_get_bidi_types(m.codepoints.data(), n, m.bidi_types.data());
  fribidi_get_bracket_types(m.codepoints.data(), n, m.bidi_types.data(), m.bracket_types.data());
  FriBidiParType base = c.style.direction == TextDirection::RightToLeft   ? FRIBIDI_PAR_RTL
                        : c.style.direction == TextDirection::LeftToRight ? FRIBIDI_PAR_LTR
                                                                          : FRIBIDI_PAR_ON;
  const FriBidiLevel max_level = fribidi_get_par_embedding_levels_ex(
      m.bidi_types.data(), m.bracket_types.data(), n, &base, m.levels.data());
  para.rtl = base == FRIBIDI_PAR_RTL;
  if (max_level == 0) std::fill(m.levels.begin(), m.levels.end(), para.rtl ? 1 : 0);

  m.scripts.resize(m.codepoints.size());
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  for (std::size_t i = 0; i < m.codepoints.size(); ++i)
    m.scripts[i] = hb_unicode_script(unicode, m.codepoints[i]);
  resolve_scripts(m.scripts);
  choose_faces(c);

  for (std::size_t i = 0; i < m.codepoints.size();) {
    std::size_t j = i + 1;
    while (j < m.codepoints.size() && m.levels[j] == m.levels[i] && m.scripts[j] == m.scripts[i])
      ++j;
    ShapedRun run;
    run.begin = m.codepoint_bytes[i];
    run.end = j < m.codepoints.size() ? m.codepoint_bytes[j] : static_cast<std::uint32_t>(end);
    run.level = static_cast<std::uint8_t>(m.levels[i]);
    shape_run(c, begin, end, run, m.scripts[i], i, j);
    c.out.runs.push_back(run);
    ++para.run_count;
    i = j;
  }
  c.out.paragraphs.push_back(para);
}

}  // namespace

void shape_text(Font& font, std::string_view text, const TextStyle& style,
                std::span<const TextSpan> spans, ShapedText& out) {
  out.text.assign(text);
  out.size = style.size;
  out.paragraphs.clear();
  out.runs.clear();
  out.glyphs.clear();
  out.advance_before.assign(text.size() + 1, 0.0f);
  detail::FontImpl* impl = detail::FontAccess::impl(font);
  detail::FontImpl::Sized* sized = impl ? impl->sized(style.size) : nullptr;
  out.metrics = sized ? sized->metrics : FontMetrics{};

  if (!impl) {
    // A moved-from font: nothing to resolve directions with, so one empty paragraph per line.
    for (std::size_t begin = 0;;) {
      const std::size_t nl = text.find('\n', begin);
      ShapedParagraph& para = out.paragraphs.emplace_back();
      para.begin = static_cast<std::uint32_t>(begin);
      para.end = static_cast<std::uint32_t>(nl == std::string_view::npos ? text.size() : nl);
      if (nl == std::string_view::npos) return;
      begin = nl + 1;
    }
  }

  const ShapeContext c{*impl, sized, text, style, spans, font.bold_strength(style.size), out};
  for (std::size_t begin = 0;;) {
    const std::size_t nl = text.find('\n', begin);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    if (end > begin && text[end - 1] == '\r') --end;
    shape_paragraph(c, begin, end);
    if (nl == std::string_view::npos) break;
    begin = nl + 1;
  }

  float sum = 0;
  for (float& a : out.advance_before) {
    const float own = a;
    a = sum;
    sum += own;
  }
}

ShapedText shape_text(Font& font, std::string_view text, const TextStyle& style,
                      std::span<const TextSpan> spans) {
  ShapedText out;
  shape_text(font, text, style, spans, out);
  return out;
}

}  // namespace eng
