// The frame-rate governor on the game's own frames: New game's first view drawn for eight
// seconds of wall time (each frame a step of play and the draw, waited for) at a window size,
// with the governor setting the 3D picture's scale and without it (every frame at full scale).
// Counters: the frames per second over the last three seconds, the scale in effect at the end
// and the governor's own, and when its last step came. llvmpipe takes its thread count from
// LP_NUM_THREADS as the program starts, so run each window size with the threads it is for:
//   LP_NUM_THREADS=2 qarmandis_bench --benchmark_filter='Governor/w:240'
//   qarmandis_bench --benchmark_filter='Governor/w:1280'
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>

#include "bench_world.h"
#include "harness/harness.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double RUN_SECONDS = 8;
constexpr double TAIL_SECONDS = 3;

// Arguments: width, height, governed (0 or 1), device pixels per CSS pixel × 1000 (0: desktop).
void BM_Governor(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  for (auto _ : state) {
    bench::TempDir dir;
    game::HarnessOptions o;
    o.data_dir = dir.path();
    o.seed = 1;
    o.render_width = int(state.range(0));
    o.render_height = int(state.range(1));
    o.govern = state.range(2) != 0;
    o.pixel_ratio = float(state.range(3)) / 1000.0f;
    game::Harness h(o);
    if (!h.ok()) {
      state.SkipWithError(h.error().c_str());
      return;
    }
    if (!h.press("لعبة جديدة") || !h.press("تم")) {
      state.SkipWithError("no new game");
      return;
    }
    h.frames(30);
    (void)h.draw_frame();  // the first frame builds what later ones reuse
    const Clock::time_point start = Clock::now();
    double t = 0, last_step = 0;
    int tail_frames = 0;
    float scale = h.governor().scale();
    while (t < RUN_SECONDS) {
      h.frames(1);
      (void)h.draw_frame();
      t = std::chrono::duration<double>(Clock::now() - start).count();
      if (t > RUN_SECONDS - TAIL_SECONDS) ++tail_frames;
      if (h.governor().scale() != scale) {
        scale = h.governor().scale();
        last_step = t;
      }
    }
    const eng::Json st = h.state();
    state.counters["fps"] = tail_frames / TAIL_SECONDS;
    state.counters["render_scale"] = st["render"]["scale"].get<double>();
    state.counters["governor_scale"] = h.governor().scale();
    state.counters["last_step_s"] = last_step;
    state.counters["target_hz"] = h.governor().target_hz();
  }
}
BENCHMARK(BM_Governor)
    ->ArgNames({"w", "h", "governed", "ratio_x1000"})
    ->Args({2400, 1080, 1, 0})
    ->Args({2400, 1080, 0, 0})
    ->Args({2402, 1082, 1, 2625})
    ->Args({2402, 1082, 0, 2625})
    ->Args({1280, 720, 1, 0})
    ->Args({1280, 720, 0, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
