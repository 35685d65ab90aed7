// The 3D renderer at 1280 x 720 on whatever GLES 3 the machine has (Mesa's llvmpipe here, through
// SDL's offscreen driver): draw calls, triangles, attributes pointed and stores written per
// frame, the CPU time of walking the tree and submitting it, and frames per second. Two scenes: a
// synthetic village (600 boxes, 45 point lights, the sun) and the game's own world; and the world's
// build with its upload to the GPU.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <glm/trigonometric.hpp>
#include <memory>
#include <string>

#include "bench_world.h"
#include "engine/render/gl_window.h"
#include "engine/render/nodes.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "game/palette.h"
#include "game/world/dusk.h"
#include "game/world/spawn.h"
#include "game/world/util.h"
#include "game/world/world.h"

// Counts the C++ allocations of the whole program, so that a frame's share can be reported.
namespace {
std::atomic<std::uint64_t> g_allocations{0};
}  // namespace

// GCC cannot tell that these are the replacements themselves, so it warns that they mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  void* p = std::malloc(n ? n : 1);
  if (!p) std::abort();
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int W = 1280, H = 720;
constexpr int FRAMES = 300;

// One hidden window for the whole run; null when no GLES 3 context can be had.
eng::GlWindow* window() {
  static std::unique_ptr<eng::GlWindow> w = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto win = std::make_unique<eng::GlWindow>();
    const eng::WindowOptions small{
        .width = 64, .height = 64, .hidden = true, .resizable = false, .vsync = false};
    if (!win->open("render bench", small)) win.reset();
    return win;
  }();
  return w.get();
}

eng::Camera3D* spawn_camera(eng::Node& parent) {
  auto* cam = parent.add<eng::Camera3D>("Camera");
  cam->set_position(game::spawn::GROUND + glm::vec3(0, 1.6f, 0));
  cam->set_rotation({glm::radians(-4.0f), 0, 0});
  cam->fov_deg = 70;
  cam->near_plane = 0.08f;
  cam->far_plane = 260;
  cam->current = true;
  return cam;
}

// About 600 boxes in 12 house-like clusters and rings, 45 point lights, the sun, a sky.
void synthetic_village(eng::Node& root) {
  root.add<eng::WorldEnvironment>()->environment = game::dusk_environment();
  game::add_dusk_sun(root);
  auto box = [&root](const glm::vec3& p, const glm::vec3& s, const eng::MaterialRef& m, float yaw) {
    auto* b = root.add<eng::MeshInstance3D>();
    b->mesh = eng::PrimitiveMesh::box(s);
    b->material = m;
    b->set_position(p);
    b->set_rotation({0, yaw, 0});
  };
  const auto sand = game::Util::noise_material(game::palette::SAND);
  const auto wall = game::Util::noise_material(game::palette::WALL);
  const auto stone = game::Util::noise_material(game::palette::STONE);
  const auto roof = game::Util::mat(game::palette::ROOF, 0.9f);
  const auto wood = game::Util::mat(game::palette::WOOD);
  box({0, -0.5f, -10}, {300, 1, 300}, sand, 0);
  int boxes = 1;
  for (int k = 0; k < 12; ++k) {  // houses: a body and trim, 12 boxes each
    const float a = glm::radians(15.0f + 30.0f * float(k));
    const glm::vec3 c(27 * std::cos(a), 0, 27 * std::sin(a));
    const float yaw = glm::radians(90.0f) - a;
    box(c + glm::vec3(0, 1.9f, 0), {6.5f, 3.8f, 5.4f}, wall, yaw);
    for (int t = 0; t < 11; ++t)
      box(c + glm::vec3(std::sin(float(t)) * 2.5f, 3.9f + 0.1f * float(t % 3),
                        std::cos(float(t)) * 2.5f),
          {1.0f + 0.2f * float(t % 4), 0.3f, 0.6f}, t % 2 ? roof : wood, yaw);
    boxes += 12;
    for (int l = 0; l < 2; ++l) {  // window lights
      auto* light = root.add<eng::OmniLight3D>();
      light->set_position(c * 0.9f + glm::vec3(l ? 1.5f : -1.5f, 2.0f, 0));
      light->color = {1.0f, 0.7f, 0.35f};
      light->energy = 0.7f;
      light->range = 5;
    }
  }
  while (boxes < 600) {  // the boundary wall, paths, rocks, crates
    const float a = float(boxes) * 0.37f;
    const float r = 14.0f + float(boxes % 25);
    box({r * std::cos(a), 0.4f, r * std::sin(a)}, {0.8f, 0.8f, 0.8f}, boxes % 3 ? stone : wall, a);
    ++boxes;
  }
  for (int i = 0; i < 21; ++i) {  // torches, in the village and down the cave
    auto* light = root.add<eng::OmniLight3D>();
    const float a = float(i) * 0.785f;
    light->set_position(i < 8
                            ? glm::vec3(12.2f * std::cos(a), 2, 12.2f * std::sin(a))
                            : glm::vec3(i % 2 ? 3.0f : -3.0f, 2.6f, -20.0f - 3.0f * float(i - 8)));
    light->color = {1.0f, 0.66f, 0.28f};
    light->energy = 1.6f;
    light->range = 9;
  }
  spawn_camera(root);
}

// The game's world, built as the session builds it.
struct WorldScene : bench::GameServices {
  eng::SceneTree tree;

  WorldScene() {
    tree.use_manual_clock(true);
    auto* scene = tree.set_scene(std::make_unique<eng::Node3D>("Main"));
    auto* world = scene->add<game::World>(*game, *sfx);
    world->build();
    spawn_camera(*scene);
  }
  ~WorldScene() { tree.set_scene(nullptr); }
};

// The process's resident memory, megabytes (Linux; 0 where /proc is not there).
double resident_mb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0.0;
  char line[256];
  double kb = 0.0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmRSS: %lf kB", &kb) == 1) break;
  std::fclose(f);
  return kb / 1024.0;
}

void report(benchmark::State& state, const eng::Renderer& r, double cpu_ms, double walk_ms,
            std::uint64_t allocations) {
  const eng::RenderStats& s = r.stats();
  const double n = double(state.iterations());
  state.counters["draw_calls"] = s.draw_calls;
  state.counters["shadow_draws"] = s.shadow_draw_calls;  // of the last frame: 0 when still
  state.counters["shadow_texels"] = double(s.shadow_texels);
  state.counters["material_switches"] = s.material_switches;
  state.counters["rss_mb"] = resident_mb();
  state.counters["batches"] = s.batches;
  state.counters["triangles"] = double(s.triangles);
  state.counters["lights"] = s.lights;
  state.counters["attribute_specs"] = s.attribute_specs;  // of the last frame: 0 when steady
  state.counters["uploads"] = s.uploads;
  state.counters["cpu_ms"] = cpu_ms / n;    // walk, grouping and GL submission, this thread
  state.counters["walk_ms"] = walk_ms / n;  // of that, the walk and grouping alone
  state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] = double(allocations) / n;  // ours, not the driver's
}

void render_frames(benchmark::State& state, eng::Node& root) {
  if (!window()) {
    state.SkipWithError("no GLES 3 context");
    return;
  }
  eng::Renderer r;
  if (!r.init()) {
    state.SkipWithError(r.error());
    return;
  }
  eng::CaptureTarget target;
  if (!target.resize(W, H)) {
    state.SkipWithError("no capture target");
    return;
  }
  for (int i = 0; i < 3; ++i)
    r.render(root, W, H, target.framebuffer());  // uploads, shader variants
  glFinish();
  double cpu = 0, walk = 0;
  const std::uint64_t allocs_before = g_allocations.load();
  for (auto _ : state) {
    r.render(root, W, H, target.framebuffer());
    glFinish();  // the frame's whole cost, GPU included, in the iteration's time
    cpu += r.stats().cpu_ms;
    walk += r.stats().walk_ms;
  }
  report(state, r, cpu, walk, g_allocations.load() - allocs_before);
}

void BM_RenderSyntheticVillage(benchmark::State& state) {
  eng::SceneTree tree;
  synthetic_village(tree.root());
  render_frames(state, tree.root());
}
BENCHMARK(BM_RenderSyntheticVillage)
    ->Iterations(FRAMES)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RenderWorldSpawnView(benchmark::State& state) {
  WorldScene scene;
  render_frames(state, scene.tree.root());
}
BENCHMARK(BM_RenderWorldSpawnView)
    ->Iterations(FRAMES)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The real world with the player and every puzzle, as the session assembles it, seen still from
// the spawn point, across the village and in the cave's key chamber (the views of
// bench/callgrind_frames.sh).
void BM_RenderGameView(benchmark::State& state) {
  struct View {
    glm::vec3 pos;
    float pitch, yaw;
  };
  const View views[] = {{game::spawn::GROUND + glm::vec3(0, 1.6f, 0), -4.0f, 0.0f},
                        {{13.0f, 2.0f, 13.0f}, -5.0f, 45.0f},
                        {{0.0f, 2.4f, -47.0f}, -4.0f, 0.0f}};
  const View& v = views[state.range(0)];
  bench::Village village(true);
  auto* cam = village.tree.scene()->add<eng::Camera3D>("BenchCamera");
  cam->fov_deg = 70;
  cam->near_plane = 0.08f;
  cam->far_plane = 260;
  cam->current = true;
  cam->set_position(v.pos);
  cam->set_rotation({glm::radians(v.pitch), glm::radians(v.yaw), 0.0f});
  render_frames(state, village.tree.root());
}
BENCHMARK(BM_RenderGameView)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("view")
    ->Iterations(FRAMES)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Building the world and drawing its first frame: the meshes, textures and text signs go up.
void BM_WorldBuildAndUpload(benchmark::State& state) {
  if (!window()) {
    state.SkipWithError("no GLES 3 context");
    return;
  }
  eng::CaptureTarget target;
  if (!target.resize(W, H)) {
    state.SkipWithError("no capture target");
    return;
  }
  double build_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    eng::Renderer r;
    if (!r.init()) {
      state.SkipWithError(r.error());
      break;
    }
    glFinish();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    WorldScene scene;
    build_ms +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    r.render(scene.tree.root(), W, H, target.framebuffer());
    glFinish();
  }
  state.counters["build_ms"] = build_ms / double(state.iterations());
}
BENCHMARK(BM_WorldBuildAndUpload)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
