#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/noise.h"
#include "engine/core/parallel.h"
#include "game/palette.h"
#include "game/world/util.h"

// The sand's image made: a 256 x 256 RGB texture blended between two colours by four-octave
// noise, as the first session of a process makes it.
static void BM_NoiseImageMade256(benchmark::State& state) {
  const auto& sand = game::palette::SAND;
  for (auto _ : state) {
    const auto tex = game::Util::make_noise_image(sand.base, sand.variation, sand.freq);
    benchmark::DoNotOptimize(tex->rgb.data());
  }
}
BENCHMARK(BM_NoiseImageMade256)->Unit(benchmark::kMillisecond);

// The world's six images, made at once on the cores (the first session's share of start-up).
static void BM_NoiseImagesOfTheWorldMade(benchmark::State& state) {
  namespace p = game::palette;
  const p::NoiseColours all[] = {p::SAND, p::STONE, p::WALL, p::ROCK, p::HEDGE, p::MAZE_HEDGE};
  for (auto _ : state) {
    eng::run_parallel(6, [&all](std::size_t i) {
      const auto tex = game::Util::make_noise_image(all[i].base, all[i].variation, all[i].freq);
      benchmark::DoNotOptimize(tex->rgb.data());
    });
  }
}
BENCHMARK(BM_NoiseImagesOfTheWorldMade)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sand's material as every session after the first gets it: the image is shared.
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
