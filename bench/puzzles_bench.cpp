#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "game/puzzles/mirror_beam.h"

namespace {

using bench::Village;

// One fixed step of the whole scene: the puzzles' steps (the beam's trace with its ray queries,
// the push check, the disc check), the player's and the rig's, then every trigger volume.
// Arg 0: without the puzzles, the baseline their share is read against.
void BM_PuzzleWorldPhysicsStep(benchmark::State& state) {
  Village v(state.range(0) != 0);
  for (auto _ : state) v.walk_step();
  benchmark::DoNotOptimize(v.player->global_position());
}
BENCHMARK(BM_PuzzleWorldPhysicsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The beam's trace alone, as it runs every step until solved.
void BM_MirrorBeamTrace(benchmark::State& state) {
  Village v(true);
  auto* beam = dynamic_cast<game::MirrorBeam*>(v.puzzles["mirror"]);
  if (!beam) {
    state.SkipWithError("no mirror beam");
    return;
  }
  for (auto _ : state) {
    beam->trace();
    benchmark::DoNotOptimize(beam->visible_legs());
  }
}
BENCHMARK(BM_MirrorBeamTrace)->Unit(benchmark::kMicrosecond);

}  // namespace
