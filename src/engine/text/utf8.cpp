/*
 * Decodes one UTF-8 code point per call, taking its length and first bits from the lead byte and
 * stepping over a single byte when the sequence is malformed, so a caller's loop moves forward.
 */
#include "engine/text/utf8.h"

namespace eng {

char32_t decode_utf8(std::string_view s, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return REPLACEMENT_CHAR;
  }
  // The last continuation byte must lie inside the text: a three-byte form at 4 in a text of 6
  // bytes gives 4 + 2 >= 6 and is cut short.
  if (pos + static_cast<std::size_t>(extra) >= s.size()) {
    ++pos;
    return REPLACEMENT_CHAR;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char b = byte(pos + static_cast<std::size_t>(i));
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return REPLACEMENT_CHAR;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not characters.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return REPLACEMENT_CHAR;
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return cp;
}

}  // namespace eng
