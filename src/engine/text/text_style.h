#pragma once
// The attributes text carries into layout: alignment, paragraph direction, and rich-text spans over
// the logical (not yet reordered) UTF-8 text.
#include <cstddef>
#include <cstdint>
#include <glm/vec4.hpp>
#include <optional>

namespace eng {

enum class TextAlign : std::uint8_t { Left, Center, Right };

// Auto takes the direction of the paragraph's first strong character (left to right when it has
// none).
enum class TextDirection : std::uint8_t { Auto, LeftToRight, RightToLeft };

// Attributes over the byte range [begin, end) of the logical text. Where spans overlap, the later
// span's colour wins and bold is on if any span says so.
struct TextSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::optional<glm::vec4> color;  // RGBA in 0..1; unset keeps the style's colour
  bool bold = false;
  std::optional<TextAlign> align;  // every paragraph the span touches takes this alignment
};

}  // namespace eng
