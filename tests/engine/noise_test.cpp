/*
 * Checks a seeded noise field, read point by point or filled as a grid, for range, repeatability,
 * wrapping and smoothness. Where a tile size is used, it is set before the field is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/noise.h"

namespace {

TEST(FractalNoise, SamplesStayInRangeAndUseIt) {
  for (int octaves : {1, 4}) {
    eng::FractalNoise noise(1337, 0.03f, octaves);
    // The extremes start at the opposite ends of the range, so samples inside it pull both
    // inwards.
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
    // Walks a grid 37 points wide: i = 40 gives column 3 of row 1, so x = 9.3 and y = 2.7.
    const float x = float(i % 37) * 3.1f, y = float(i / 37) * 2.7f;
    EXPECT_EQ(a.sample(x, y), b.sample(x, y));
    differ += a.sample(x, y) != c.sample(x, y);
  }
  EXPECT_GT(differ, 450);
}

TEST(FractalNoise, FillGivesThePointSamples) {
  for (int tile : {0, 64}) {
    for (float freq : {0.02f, 0.12f}) {
      eng::FractalNoise noise(1337, freq, 4);
      noise.set_tile(tile);
      std::vector<float> grid(64 * 48);
      noise.fill(64, 48, grid.data());
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
          ASSERT_NEAR(grid[std::size_t(y * 64 + x)], noise.sample(float(x), float(y)), 1e-6f)
              << x << "," << y << " tile " << tile;
      // A band of rows alone is those rows of the whole.
      std::vector<float> band(64 * 5);
      // Takes the width, the first row and the number of rows. The band is written from index 0
      // and must equal the grid from index 17 * 64 = 1088 exactly, with no tolerance.
      noise.fill_rows(64, 17, 5, band.data());
      EXPECT_TRUE(std::equal(band.begin(), band.end(), grid.begin() + 17 * 64)) << "tile " << tile;
    }
  }
}

TEST(FractalNoise, TiledFieldRepeatsAtItsSize) {
  // 0.02 over 256 pixels is 5.12 cells: rounded to 5. Far below one cell it is still one.
  struct Case {
    float freq;
    int tile;
    float effective;
  };
  // 0.12 over 256 pixels is 30.72 cells, rounded to 31; 0.001 over 64 is 0.064, raised to 1.
  for (const Case& c : {Case{0.02f, 256, 5.0f / 256.0f}, Case{0.12f, 256, 31.0f / 256.0f},
                        Case{0.001f, 64, 1.0f / 64.0f}}) {
    eng::FractalNoise noise(1337, c.freq, 4);
    noise.set_tile(c.tile);
    EXPECT_FLOAT_EQ(noise.effective_frequency(), c.effective);
    const float t = float(c.tile);
    bool varied = false;
    for (int i = 0; i < 40; ++i) {
      // 7 and 13 share no factor with 64 or 256, so the 40 points fall in distinct columns and
      // rows.
      const float x = float(i * 7 % c.tile) + 0.37f, y = float(i * 13 % c.tile) + 0.61f;
      ASSERT_NEAR(noise.sample(x + t, y), noise.sample(x, y), 1e-5f) << x << "," << y;
      ASSERT_NEAR(noise.sample(x, y - t), noise.sample(x, y), 1e-5f) << x << "," << y;
      ASSERT_NEAR(noise.sample(x + 3.0f * t, y + t), noise.sample(x, y), 1e-5f);
      // A constant field would pass every repeat check, so some point must differ clearly from a
      // fixed one.
      varied |= std::fabs(noise.sample(x, y) - noise.sample(0.5f, 0.5f)) > 0.05f;
    }
    EXPECT_TRUE(varied);
  }
  // Without a tile the field goes on without repeating.
  eng::FractalNoise open(1337, 5.0f / 256.0f, 4);
  // 266.5 is 10.5 + 256, the distance at which a tiled field of this frequency would repeat.
  EXPECT_GT(std::fabs(open.sample(10.5f, 20.5f) - open.sample(266.5f, 20.5f)), 1e-3f);
}

TEST(FractalNoise, IsSmoothAtItsFrequency) {
  // Neighbouring pixels of a texture differ little: the field blends, it does not speckle.
  eng::FractalNoise noise(1337, 0.02f, 4);
  float worst = 0.0f;
  for (int x = 0; x < 255; ++x)
    worst = std::max(worst,
                     std::fabs(noise.sample(float(x + 1), 40.0f) - noise.sample(float(x), 40.0f)));
  EXPECT_LT(worst, 0.25f);
}

}  // namespace
