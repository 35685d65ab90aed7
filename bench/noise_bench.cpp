#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/noise.h"
#include "game/palette.h"
#include "game/world/util.h"

// The sand's material: a 256 x 256 RGB texture blended between two colours by four-octave noise.
static void BM_NoiseTexture256(benchmark::State& state) {
  for (auto _ : state) {
    const eng::MaterialRef sand = game::Util::noise_material(game::palette::SAND);
    benchmark::DoNotOptimize(sand->albedo_texture->rgb.data());
  }
}
BENCHMARK(BM_NoiseTexture256)->Unit(benchmark::kMillisecond);

static void BM_NoisePointSamples256(benchmark::State& state) {
  const eng::FractalNoise noise(game::Util::NOISE_SEED, game::palette::SAND.freq,
                               game::Util::NOISE_OCTAVES);
  for (auto _ : state) {
    float acc = 0.0f;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) acc += noise.sample(float(x), float(y));
    benchmark::DoNotOptimize(acc);
  }
}
BENCHMARK(BM_NoisePointSamples256)->Unit(benchmark::kMillisecond);
