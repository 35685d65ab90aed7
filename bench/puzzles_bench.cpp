#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <map>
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
#include "game/puzzles/mirror_beam.h"
#include "game/player/player.h"
#include "game/puzzles/puzzle_kit.h"
#include "game/session/session.h"
#include "game/world/world.h"

namespace {

namespace fs = std::filesystem;


// The world, the player and its rig as the session assembles them, with or without every
// puzzle, stele, chest and secret room, over a data dir of its own and a silent sound bank.
struct Village {
  explicit Village(bool with_puzzles) {
    std::string tmpl = (fs::temp_directory_path() / "qarm-bench-puzzles-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) root = tmpl;
    eng::platform::set_data_dir(root);
    sfx = std::make_unique<game::Sfx>(device, root / "no-audio");
    game = std::make_unique<game::Game>(*sfx);
    tree.use_manual_clock(true);
    tree.random().seed(1);
    physics.attach(tree);
    tree.set_service<game::Game>(game.get());
    tree.set_service<game::Sfx>(sfx.get());
    eng::Node* scene = tree.set_scene(std::make_unique<eng::Node3D>("Main"));
    world = scene->add<game::World>(*game, *sfx);
    world->build();
    world->anchors = game::Session::anchor_table();
    player = scene->add<game::Player>(*sfx);
    player->teleport({0.0f, 0.1f, 6.0f}, glm::pi<float>());
    rig = scene->add<game::CameraRig>();
    rig->set_target(player);
    player->set_camera_rig(rig);
    if (with_puzzles) puzzles = game::PuzzleKit::spawn_all(world, world->anchors, player, nullptr);
    for (int i = 0; i < 120; ++i) tree.step_physics();
  }
  ~Village() {
    tree.set_scene(nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // The player walks a circle of about 6 m across the plaza, touching no puzzle.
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
  std::map<std::string, game::Puzzle*> puzzles;
  float heading = 0.0f;
};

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
