/*
 * Turns tagged text into plain text plus styled byte ranges, in one pass from left to right. The
 * main loop offers each closed bracket pair to apply_tag, which opens or closes a span at the
 * current end of the output, so offsets count only text already emitted. What apply_tag refuses is
 * copied character by character.
 */
#include "engine/text/markup.h"

#include <optional>

namespace eng {

namespace {

enum Kind { BOLD, CENTER, COLOR, KIND_COUNT };

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#rrggbb" or "#rrggbbaa".
std::optional<glm::vec4> parse_color(std::string_view s) {
  // Both accepted lengths are odd, so the digits after '#' pair up and s[i + 1] stays in range.
  if (s.size() != 7 && s.size() != 9) return std::nullopt;
  if (s[0] != '#') return std::nullopt;
  float channels[4] = {1, 1, 1, 1};
  for (std::size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
    const int hi = hex_digit(s[i]);
    const int lo = hex_digit(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The digits "80" give 8 * 16 + 0 = 128, stored as about 0.502. With six digits the fourth
    // channel keeps its initial 1, which is opaque.
    channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return glm::vec4(channels[0], channels[1], channels[2], channels[3]);
}

}  // namespace

RichText parse_markup(std::string_view markup) {
  RichText out;
  out.text.reserve(markup.size());
  // One stack per kind lets spans of different kinds overlap without nesting. Indices are stored
  // because growing out.spans can move its elements.
  std::vector<std::size_t> open[KIND_COUNT];  // indices into out.spans

  const auto open_span = [&](Kind kind) -> TextSpan& {
    open[kind].push_back(out.spans.size());
    TextSpan& span = out.spans.emplace_back();
    span.begin = span.end = out.text.size();
    return span;
  };
  const auto close_span = [&](Kind kind) {
    if (open[kind].empty()) return false;
    out.spans[open[kind].back()].end = out.text.size();
    open[kind].pop_back();
    return true;
  };
  const auto depth = [&] { return open[BOLD].size() + open[CENTER].size() + open[COLOR].size(); };
  // True when the tag was understood and consumed.
  const auto apply_tag = [&](std::string_view tag) {
    // Beyond the nesting bound an opening tag is text like any other.
    if (!tag.starts_with('/') && depth() >= MAX_MARKUP_DEPTH) return false;
    if (tag == "b") {
      open_span(BOLD).bold = true;
      return true;
    }
    if (tag == "center") {
      open_span(CENTER).align = TextAlign::Center;
      return true;
    }
    if (tag.starts_with("color=")) {
      const auto color = parse_color(tag.substr(6));
      if (color) open_span(COLOR).color = color;
      return color.has_value();
    }
    if (tag == "/b") return close_span(BOLD);
    if (tag == "/center") return close_span(CENTER);
    if (tag == "/color") return close_span(COLOR);
    return false;
  };

  for (std::size_t i = 0; i < markup.size();) {
    if (markup[i] == '[') {
      // Stopping at either bracket means a second '[' before any ']' leaves the first one literal,
      // and the scan then tries the inner one as a tag.
      const std::size_t close = markup.find_first_of("[]", i + 1);
      if (close != std::string_view::npos && markup[close] == ']' &&
          apply_tag(markup.substr(i + 1, close - i - 1))) {
        i = close + 1;
        continue;
      }
    }
    out.text.push_back(markup[i++]);
  }

  for (auto& stack : open)
    for (std::size_t index : stack) out.spans[index].end = out.text.size();
  // Empty spans go only now: erasing them earlier would shift the indices held in the stacks.
  std::erase_if(out.spans, [](const TextSpan& s) { return s.begin == s.end; });
  return out;
}

}  // namespace eng
