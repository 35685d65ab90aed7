// A colour channel as a byte: rounded to the nearest, and whatever lies outside 0..1 (NaN too)
// clamped into it rather than wrapped or left undefined.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/color_byte.h"

namespace {

TEST(ColorByte, RoundsToTheNearestAndClampsWhatLiesOutside) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<float, int> cases[] = {
      {0.0f, 0},  {1.0f, 255}, {0.5f, 128}, {1.0f / 255.0f, 1}, {0.499f / 255.0f, 0},
      {-0.2f, 0}, {1.7f, 255}, {nan, 0},    {-inf, 0},          {inf, 255},
  };
  for (const auto& [v, want] : cases) EXPECT_EQ(int(eng::to_byte(v)), want) << v;
}

}  // namespace
