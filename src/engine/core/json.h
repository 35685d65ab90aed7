#pragma once
// JSON through nlohmann-json: compact text, keys sorted (std::map), UTF-8 kept as it is.
// Parsing never throws and refuses input that could harm the reader.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

using Json = nlohmann::json;

struct JsonLimits {
  std::size_t max_bytes = 1 << 20;  // larger text is refused unread
  int max_depth = 64;               // deeper nesting is refused before the recursive parser sees it
};

// The parsed value, or nothing for text that is not JSON, invalid UTF-8, too large, too deep,
// or holding a number that is not finite.
[[nodiscard]] std::optional<Json> parse_json(std::string_view text, JsonLimits limits = {});

// Whether text is within the limits that parse_json holds it to (its size and its nesting),
// found by one pass over it without parsing it.
[[nodiscard]] bool within_json_limits(std::string_view text, JsonLimits limits = {});

// Compact, sorted keys, UTF-8 unescaped. Never throws: invalid UTF-8 in a string is replaced.
std::string dump_json(const Json& value);

}  // namespace eng
