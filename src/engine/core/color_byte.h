#pragma once
// A colour channel in 0..1 as a byte, rounded to the nearest: what lies outside the range (NaN
// too) is clamped into it.
#include <cmath>
#include <cstdint>

namespace eng {

inline std::uint8_t to_byte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

}  // namespace eng
