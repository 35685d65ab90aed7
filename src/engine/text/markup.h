#pragma once
// Rich-text markup: [b]…[/b] bold, [center]…[/center] centred paragraphs, [color=#rrggbb]…[/color]
// (or #rrggbbaa) text colour. Tags nest; a closing tag ends the latest open tag of its kind; a tag
// left open runs to the end. Anything else in brackets, and a closing tag with nothing open, is
// kept as literal text, as is an opening tag beyond MAX_MARKUP_DEPTH open tags.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/text_style.h"

namespace eng {

inline constexpr std::size_t MAX_MARKUP_DEPTH = 16;

struct RichText {
  std::string text;             // the plain text, tags removed
  std::vector<TextSpan> spans;  // over `text`, in the order their tags opened; none empty
};

RichText parse_markup(std::string_view markup);

}  // namespace eng
