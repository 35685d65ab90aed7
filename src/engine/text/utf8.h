#pragma once
// UTF-8 decoding as the text module reads it: a malformed byte decodes to U+FFFD and counts as one
// byte.
#include <cstddef>
#include <string_view>

namespace eng {

inline constexpr char32_t REPLACEMENT_CHAR = 0xFFFD;

// Decodes the code point at `pos` and moves `pos` past it. `pos` must be before the end.
char32_t decode_utf8(std::string_view s, std::size_t& pos);

}  // namespace eng
