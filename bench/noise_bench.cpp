#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/noise.h"

// A 256 x 256 RGB texture blended between two colours by four-octave noise, as the sand is made.
static void BM_NoiseTexture256(benchmark::State& state) {
  const float base[3] = {0.66f, 0.56f, 0.4f};
  const float variation[3] = {0.84f, 0.75f, 0.56f};
  std::vector<std::uint8_t> pixels(256 * 256 * 3);
  for (auto _ : state) {
    eng::FractalNoise noise(1337, 0.02f, 4);
    std::size_t i = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const float n = (noise.sample(float(x), float(y)) + 1.0f) * 0.5f;
        for (int c = 0; c < 3; ++c)
          pixels[i++] = std::uint8_t((base[c] + (variation[c] - base[c]) * n) * 255.0f + 0.5f);
      }
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_NoiseTexture256)->Unit(benchmark::kMillisecond);
