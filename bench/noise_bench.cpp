#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/noise.h"

// A 256 x 256 RGB texture blended between two colours by four-octave noise, as the sand is made.
static void BM_NoiseTexture256(benchmark::State& state) {
  const float base[3] = {0.66f, 0.56f, 0.4f};
  const float variation[3] = {0.84f, 0.75f, 0.56f};
  std::vector<float> samples(256 * 256);
  std::vector<std::uint8_t> pixels(256 * 256 * 3);
  for (auto _ : state) {
    eng::FractalNoise noise(1337, 0.02f, 4);
    noise.fill(256, 256, samples.data());
    std::size_t i = 0;
    for (float s : samples) {
      const float n = (s + 1.0f) * 0.5f;
      for (int c = 0; c < 3; ++c)
        pixels[i++] = std::uint8_t((base[c] + (variation[c] - base[c]) * n) * 255.0f + 0.5f);
    }
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_NoiseTexture256)->Unit(benchmark::kMillisecond);

static void BM_NoisePointSamples256(benchmark::State& state) {
  eng::FractalNoise noise(1337, 0.02f, 4);
  for (auto _ : state) {
    float acc = 0.0f;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) acc += noise.sample(float(x), float(y));
    benchmark::DoNotOptimize(acc);
  }
}
BENCHMARK(BM_NoisePointSamples256)->Unit(benchmark::kMillisecond);
