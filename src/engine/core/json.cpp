#include "engine/core/json.h"

#include <cmath>
#include <cstring>

namespace eng {
namespace {

// Nesting depth of the text, counting brackets outside strings. Cheap, and it runs before the
// recursive parser so that hostile nesting never reaches the stack; the writers of the game's files
// run it over every file they write, so a string (most of a save) is crossed with memchr.
bool depth_within(std::string_view text, int max_depth) {
  int depth = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    switch (*p++) {
      case '"':
        // To the closing quote: the first one after an even run of backslashes.
        for (;;) {
          const char* q = static_cast<const char*>(std::memchr(p, '"', std::size_t(end - p)));
          if (!q) return true;  // an open string, which the parser refuses
          const char* b = q;
          while (b > p && b[-1] == '\\') --b;
          p = q + 1;
          if ((q - b) % 2 == 0) break;
        }
        break;
      case '[':
      case '{':
        if (++depth > max_depth) return false;
        break;
      case ']':
      case '}':
        --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

bool all_finite(const Json& v) {
  switch (v.type()) {
    case Json::value_t::number_float:
      return std::isfinite(v.get<double>());
    case Json::value_t::array:
    case Json::value_t::object:
      for (const auto& item : v)
        if (!all_finite(item)) return false;
      return true;
    default:
      return true;
  }
}

}  // namespace

bool within_json_limits(std::string_view text, JsonLimits limits) {
  return text.size() <= limits.max_bytes && depth_within(text, limits.max_depth);
}

std::optional<Json> parse_json(std::string_view text, JsonLimits limits) {
  if (!within_json_limits(text, limits)) return std::nullopt;
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  if (!all_finite(value)) return std::nullopt;
  return value;
}

std::string dump_json(const Json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

}  // namespace eng
