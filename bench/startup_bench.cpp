// The program's start, each round a fresh process of the real App (bench/startup/main.cpp):
// headless, main() to the main menu built; with a window on SDL's offscreen driver, main() to
// the first frame drawn and to the first with the scene in it. The times are the program's own
// (its loader and this bench's spawning not counted); resident memory at the end as counters.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "bench_world.h"
#include "engine/core/json.h"

namespace {

namespace fs = std::filesystem;

fs::path startup_program() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path() / "qarmandis-startup";
}

// One run of the program; false with a reason when it did not report.
bool run_once(bool headless, const fs::path& dir, eng::Json& out, std::string& why) {
  const std::string cmd = "SDL_VIDEODRIVER=offscreen '" + startup_program().string() +
                          "' --data-dir '" + dir.string() + "'" + (headless ? " --headless" : "") +
                          " 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) {
    why = "cannot start " + startup_program().string();
    return false;
  }
  std::string text;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) text += buf;
  const int status = ::pclose(p);
  if (status != 0 || text.empty()) {
    why = "qarmandis-startup failed: " + text;
    return false;
  }
  const std::optional<eng::Json> parsed = eng::parse_json(text);
  if (!parsed || !parsed->is_object()) {
    why = "qarmandis-startup said: " + text;
    return false;
  }
  out = *parsed;
  return true;
}

void startup(benchmark::State& state, bool headless) {
  bench::TempDir dir;
  double menu = 0, first = 0, scene = 0, frames = 0, rss = 0, peak = 0;
  for (auto _ : state) {
    eng::Json r;
    std::string why;
    if (!run_once(headless, dir.path(), r, why)) {
      state.SkipWithError(why.c_str());
      return;
    }
    const double ms = headless ? r["menu_ms"].get<double>() : r["scene_ms"].get<double>();
    state.SetIterationTime(ms / 1000.0);
    menu += r["menu_ms"].get<double>();
    if (!headless) {  // a headless start draws no frame and tells none
      first += r["first_frame_ms"].get<double>();
      scene += r["scene_ms"].get<double>();
      frames += r["scene_frames"].get<double>();
    }
    rss = std::max(rss, r["rss_kb"].get<double>() / 1024.0);
    peak = std::max(peak, r["peak_rss_kb"].get<double>() / 1024.0);
  }
  const double n = double(state.iterations());
  state.counters["menu_ms"] = menu / n;
  if (!headless) {
    state.counters["first_frame_ms"] = first / n;
    state.counters["scene_ms"] = scene / n;
    state.counters["scene_frames"] = frames / n;
  }
  state.counters["rss_MB"] = rss;
  state.counters["peak_rss_MB"] = peak;
}

// Headless: main() to the main menu, with its world built behind it.
void BM_StartToMenuHeadless(benchmark::State& state) { startup(state, true); }
BENCHMARK(BM_StartToMenuHeadless)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// A window through SDL's offscreen driver: main() to the first frame with the scene (the time),
// the first frame of all and the menu as counters. Mesa's shader cache is warm after the first.
void BM_StartToFirstFrame(benchmark::State& state) { startup(state, false); }
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
