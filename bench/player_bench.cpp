#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <glm/gtc/constants.hpp>
#include <glm/vec3.hpp>

#include "engine/audio/silent_device.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/files.h"
#include "engine/scene/scene_tree.h"
#include "game/audio/sfx.h"
#include "game/player/camera_rig.h"
#include "game/state/game.h"
#include "game/player/player.h"
#include "game/world/util.h"
#include "game/world/world.h"

namespace {

namespace fs = std::filesystem;

// The built world with the player and its camera rig, as a session assembles them, over a data
// dir of its own and a sound bank without sounds.
struct Village {
  Village(int extra_triggers) {
    std::string tmpl = (fs::temp_directory_path() / "qarm-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) root = tmpl;
    eng::platform::set_data_dir(root);
    sfx = std::make_unique<game::Sfx>(device, root / "no-audio");
    game = std::make_unique<game::Game>(*sfx);
    tree.use_manual_clock(true);
    tree.random().seed(1);
    physics.attach(tree);
    eng::Node* scene = tree.set_scene(std::make_unique<eng::Node3D>("Main"));
    world = scene->add<game::World>(*game, *sfx);
    world->build();
    // Trigger volumes like the puzzles' plates and traps, a ring of them around the plaza.
    for (int i = 0; i < extra_triggers; ++i) {
      const float a = glm::two_pi<float>() * float(i) / float(extra_triggers);
      game::Util::area(world, {6.0f * std::cos(a), 0.5f, 6.0f * std::sin(a)}, {1.6f, 1.0f, 1.6f});
    }
    player = scene->add<game::Player>(*sfx);
    player->teleport({0.0f, 0.1f, 6.0f}, glm::pi<float>());
    rig = scene->add<game::CameraRig>();
    rig->set_target(player);
    player->set_camera_rig(rig);
    for (int i = 0; i < 120; ++i) tree.step_physics();
  }
  ~Village() {
    tree.set_scene(nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // The player walks a circle of about 6 m across the plaza.
  void walk_step() {
    heading += 0.012f;
    player->input_dir = {std::cos(heading), std::sin(heading)};
    tree.step_physics();
  }

  fs::path root;
  eng::SilentAudioDevice device;
  std::unique_ptr<game::Sfx> sfx;
  std::unique_ptr<game::Game> game;
  eng::SceneTree tree;
  eng::PhysicsWorld physics;
  game::World* world = nullptr;
  game::Player* player = nullptr;
  game::CameraRig* rig = nullptr;
  float heading = 0.0f;
};

// One fixed step: every node's step (the player's slide move, gait and targeting, the rig's
// follow and boom sweep) and the trigger pass.
void BM_VillagePhysicsStep(benchmark::State& state) {
  Village v(int(state.range(0)));
  for (auto _ : state) v.walk_step();
  benchmark::DoNotOptimize(v.player->global_position());
}
BENCHMARK(BM_VillagePhysicsStep)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);

// One ray query across the plaza into a house wall, as the beam and line-of-sight checks make.
void BM_VillageRayQuery(benchmark::State& state) {
  Village v(0);
  eng::QueryFilter filter;
  filter.mask = game::LAYER_WORLD;
  const glm::vec3 from{0.0f, 1.2f, 0.0f};
  const glm::vec3 to{40.0f, 1.2f, 10.0f};
  for (auto _ : state) {
    eng::RayHit hit = v.physics.intersect_ray(from, to, filter);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_VillageRayQuery)->Unit(benchmark::kMicrosecond);

// The boom's sweep alone: a 0.28 m sphere along 4.4 m behind the player.
void BM_CameraBoomSweep(benchmark::State& state) {
  Village v(0);
  for (auto _ : state) {
    v.rig->spring->update_length();
    benchmark::DoNotOptimize(v.rig->spring->free_length());
  }
}
BENCHMARK(BM_CameraBoomSweep)->Unit(benchmark::kMicrosecond);

}  // namespace
