#include "engine/core/json.h"

#include <cmath>

namespace eng {
namespace {

// Nesting depth of the text, counting brackets outside strings. Cheap, and it runs before the
// recursive parser so that hostile nesting never reaches the stack.
bool depth_within(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        if (++depth > max_depth) return false;
        break;
      case ']':
      case '}': --depth; break;
      default: break;
    }
  }
  return true;
}

bool all_finite(const Json& v) {
  switch (v.type()) {
    case Json::value_t::number_float: return std::isfinite(v.get<double>());
    case Json::value_t::array:
    case Json::value_t::object:
      for (const auto& item : v)
        if (!all_finite(item)) return false;
      return true;
    default: return true;
  }
}

}  // namespace

std::optional<Json> parse_json(std::string_view text, JsonLimits limits) {
  if (text.size() > limits.max_bytes) return std::nullopt;
  if (!depth_within(text, limits.max_depth)) return std::nullopt;
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  if (!all_finite(value)) return std::nullopt;
  return value;
}

std::string dump_json(const Json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

}  // namespace eng
