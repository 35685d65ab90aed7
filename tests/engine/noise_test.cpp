#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/noise.h"

namespace {

TEST(FractalNoise, SamplesStayInRangeAndUseIt) {
  for (int octaves : {1, 4}) {
    eng::FractalNoise noise(1337, 0.03f, octaves);
    float lo = 1.0f, hi = -1.0f;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const float s = noise.sample(float(x), float(y));
        lo = std::min(lo, s);
        hi = std::max(hi, s);
      }
    EXPECT_GE(lo, -1.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_LT(lo, -0.3f) << octaves;  // a real field, not a flat one
    EXPECT_GT(hi, 0.3f) << octaves;
  }
}

TEST(FractalNoise, SameSeedSameFieldOtherSeedOtherField) {
  eng::FractalNoise a(1337, 0.06f, 4), b(1337, 0.06f, 4), c(7, 0.06f, 4);
  int differ = 0;
  for (int i = 0; i < 500; ++i) {
    const float x = float(i % 37) * 3.1f, y = float(i / 37) * 2.7f;
    EXPECT_EQ(a.sample(x, y), b.sample(x, y));
    differ += a.sample(x, y) != c.sample(x, y);
  }
  EXPECT_GT(differ, 450);
}

TEST(FractalNoise, FillGivesThePointSamples) {
  for (float freq : {0.02f, 0.12f}) {
    eng::FractalNoise noise(1337, freq, 4);
    std::vector<float> grid(64 * 48);
    noise.fill(64, 48, grid.data());
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_NEAR(grid[std::size_t(y * 64 + x)], noise.sample(float(x), float(y)), 1e-6f) << x << "," << y;
    // A band of rows alone is those rows of the whole.
    std::vector<float> band(64 * 5);
    noise.fill_rows(64, 17, 5, band.data());
    EXPECT_TRUE(std::equal(band.begin(), band.end(), grid.begin() + 17 * 64));
  }
}

TEST(FractalNoise, IsSmoothAtItsFrequency) {
  // Neighbouring pixels of a texture differ little: the field blends, it does not speckle.
  eng::FractalNoise noise(1337, 0.02f, 4);
  float worst = 0.0f;
  for (int x = 0; x < 255; ++x)
    worst = std::max(worst, std::fabs(noise.sample(float(x + 1), 40.0f) - noise.sample(float(x), 40.0f)));
  EXPECT_LT(worst, 0.25f);
}

}  // namespace
