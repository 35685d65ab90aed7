// The session: its whole start-up headless, the same with the renderer's first frame (the GPU
// upload of every mesh, texture and text sign), and one steady running frame of logic, physics
// and HUD. Game and Sfx exist before, as in the program.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <GLES3/gl3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_world.h"
#include "engine/render/renderer.h"
#include "game/player/camera_rig.h"
#include "game/player/player.h"
#include "game/session/session.h"
#include "harness/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int W = 1280, H = 720;

std::unique_ptr<game::Harness> make_harness(const fs::path& dir, bool render) {
  game::HarnessOptions o;
  o.data_dir = dir;
  o.seed = 1;
  if (render) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    o.render_width = W;
    o.render_height = H;
  }
  return std::make_unique<game::Harness>(o);
}

// A fresh session in place of the current one, as after a return to the main menu.
void rebuild(game::Harness& h) {
  h.tree().set_scene(std::make_unique<game::Session>(h.game(), h.sfx(), game::SessionOptions{1}));
  h.session();
}

void BM_SessionStartup(benchmark::State& state) {
  bench::TempDir dir;
  auto h = make_harness(dir.path(), false);
  for (auto _ : state) {
    state.PauseTiming();
    h->tree().set_scene(nullptr);
    state.ResumeTiming();
    rebuild(*h);
    benchmark::DoNotOptimize(&h->session().world());
  }
}
BENCHMARK(BM_SessionStartup)->Unit(benchmark::kMillisecond)->UseRealTime();

// The renderer is made once; each start-up then draws its first frame and waits for the GPU.
void BM_SessionStartupWithRenderer(benchmark::State& state) {
  bench::TempDir dir;
  auto h = make_harness(dir.path(), true);
  if (!h->rendering()) {
    state.SkipWithError(h->error().c_str());
    return;
  }
  double first_ms = 0.0, second_ms = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    h->tree().set_scene(nullptr);
    // A renderer of its own per round, so every mesh, texture and sign is uploaded anew.
    auto renderer = std::make_unique<eng::Renderer>();
    if (!renderer->init()) {
      state.SkipWithError(renderer->error());
      break;
    }
    glFinish();
    state.ResumeTiming();
    rebuild(*h);
    renderer->render(h->tree().root(), W, H, 0);
    glFinish();
    state.PauseTiming();
    first_ms += renderer->stats().wall_ms;
    state.counters["meshes"] = renderer->stats().meshes;
    state.counters["materials"] = renderer->stats().materials;
    state.counters["labels"] = renderer->stats().labels;
    // The same frame again, with nothing left to upload: what drawing alone costs here.
    renderer->render(h->tree().root(), W, H, 0);
    glFinish();
    second_ms += renderer->stats().wall_ms;
    renderer.reset();
    state.ResumeTiming();
  }
  state.counters["first_frame_ms"] = first_ms / double(state.iterations());
  state.counters["next_frame_ms"] = second_ms / double(state.iterations());
}
BENCHMARK(BM_SessionStartupWithRenderer)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

// New game with the intro closed, then frames with the player standing or walking a circle.
void BM_SessionFrame(benchmark::State& state) {
  const bool walking = state.range(0) != 0;
  bench::TempDir dir;
  auto h = make_harness(dir.path(), false);
  h->press("لعبة جديدة");
  h->press("تم");
  h->frames(120);
  if (walking) h->stick({0.0f, -1.0f});
  game::Session& s = h->session();
  for (auto _ : state) {
    if (walking) s.camera().yaw += 0.02f;  // turns the walk into a circle about 3.5 m across
    h->tree().advance(game::Harness::FRAME_DT);
  }
  state.counters["x"] = s.player().global_position().x;
}
BENCHMARK(BM_SessionFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A frame standing before the symbol dials: three dials and no wall between, so the targeting
// looks along a sight line to each point in reach every step.
void BM_SessionFrameBeforeTheDials(benchmark::State& state) {
  bench::TempDir dir;
  auto h = make_harness(dir.path(), false);
  h->press("لعبة جديدة");
  h->press("تم");
  h->frames(60);
  h->teleport({2.0f, 0.0f, 8.8f}, 3.14159265f);
  h->frames(20);
  h->face(2.0f, 10.45f);
  game::Session& s = h->session();
  for (auto _ : state) h->tree().advance(game::Harness::FRAME_DT);
  state.counters["target"] = s.player().interact_target.get() ? 1 : 0;
}
BENCHMARK(BM_SessionFrameBeforeTheDials)->Unit(benchmark::kMicrosecond);

// The whole frame of a running session as the player sees it at 1280 x 720: logic, physics, the
// HUD, the 3D and the HUD drawn, the pixels read back (the driver's screenshot path), walking.
void BM_SessionFrameRendered(benchmark::State& state) {
  bench::TempDir dir;
  auto h = make_harness(dir.path(), true);
  if (!h->rendering()) {
    state.SkipWithError(h->error().c_str());
    return;
  }
  h->press("لعبة جديدة");
  h->press("تم");
  h->frames(60);
  h->stick({0.0f, -1.0f});
  game::Session& s = h->session();
  std::vector<std::uint8_t> rgba;
  for (auto _ : state) {
    s.camera().yaw += 0.02f;
    h->tree().advance(game::Harness::FRAME_DT);
    if (!h->render_frame(rgba)) {
      state.SkipWithError("no frame");
      break;
    }
  }
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SessionFrameRendered)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

}  // namespace
