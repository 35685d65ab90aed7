// Frames per second of every named view of the real world (harness/still_world.h) at 1280 x 720
// with the medium quality's settings, on two of llvmpipe's threads (LP_NUM_THREADS=2): a phone's
// couple of fast cores rather than the whole machine. Each round is a fresh process of
// qarmandis-frame-cost, so that the thread count holds whatever else this program has drawn;
// the time is its own, per frame, after its warm-up. QARM_FRAME_COST names another build's tool
// (for a before and after, run each in turn).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "harness/still_world.h"

namespace {

namespace fs = std::filesystem;

constexpr int FRAMES = 120, WARMUP = 10;

std::string frame_cost_program() {
  if (const char* other = std::getenv("QARM_FRAME_COST")) return other;
  std::error_code ec;
  return (fs::read_symlink("/proc/self/exe", ec).parent_path() / "qarmandis-frame-cost").string();
}

// The frames per second of one run; 0 with a reason when it did not say.
double run_once(const char* view, std::string& why) {
  const std::string cmd = "LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                          frame_cost_program() + "' " + view + " --warmup " +
                          std::to_string(WARMUP) + " --frames " + std::to_string(FRAMES) +
                          " 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) {
    why = "cannot start " + frame_cost_program();
    return 0.0;
  }
  double fps = 0.0;
  char line[512];
  while (std::fgets(line, sizeof line, p)) std::sscanf(line, "fps %lf", &fps);
  if (::pclose(p) != 0 || fps <= 0.0) {
    why = frame_cost_program() + " " + view + " told no frame rate";
    return 0.0;
  }
  return fps;
}

void view_frames(benchmark::State& state, const char* view) {
  double sum = 0.0;
  for (auto _ : state) {
    std::string why;
    const double fps = run_once(view, why);
    if (fps <= 0.0) {
      state.SkipWithError(why.c_str());
      return;
    }
    state.SetIterationTime(1.0 / fps);
    sum += fps;
  }
  state.counters["fps"] = sum / double(state.iterations());
}

const bool registered = [] {
  for (const game::StillView& v : game::still_views()) {
    benchmark::RegisterBenchmark((std::string("ViewFrames2Threads/") + v.name).c_str(), view_frames,
                                 v.name)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
  }
  return true;
}();

}  // namespace
