#pragma once
// What the benches build the game on: a temporary folder, the game's services over a data dir of
// their own with a silent sound bank, and the village (world, player and camera rig) as the session
// assembles it, with or without the puzzles.
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include <glm/gtc/constants.hpp>

#include "engine/audio/silent_device.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/files.h"
#include "engine/scene/scene_tree.h"
#include "game/audio/sfx.h"
#include "game/player/camera_rig.h"
#include "game/player/player.h"
#include "game/puzzles/puzzle_kit.h"
#include "game/session/session.h"
#include "game/state/game.h"
#include "game/world/util.h"
#include "game/world/world.h"

namespace bench {

// A fresh folder under `base` (the system's temporary directory unless named), removed with all it
// holds when the object goes.
class TempDir {
 public:
  explicit TempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string tmpl = (base / "qarm-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();  // a bench without its folder measures nothing
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Game and a sound bank without sounds, over a data dir of their own, made before anything else as
// in the program; no real settings file is read.
struct GameServices {
  explicit GameServices(const std::filesystem::path& base = std::filesystem::temp_directory_path())
      : dir(base) {
    eng::platform::set_data_dir(dir.path());
    sfx = std::make_unique<game::Sfx>(device, dir.path() / "no-audio");
    game = std::make_unique<game::Game>(*sfx);
  }
  ~GameServices() {
    game.reset();
    sfx.reset();
  }

  TempDir dir;
  eng::SilentAudioDevice device;
  std::unique_ptr<game::Sfx> sfx;
  std::unique_ptr<game::Game> game;
};

// The world, the player and its rig as the session assembles them, with the services registered
// with the tree; with the puzzles, every puzzle, stele, chest and secret room too. The player
// stands on the plaza, come to rest.
struct Village : GameServices {
  explicit Village(bool with_puzzles = false, int extra_triggers = 0) {
    tree.use_manual_clock(true);
    tree.random().seed(1);
    physics.attach(tree);
    tree.set_service<game::Game>(game.get());
    tree.set_service<game::Sfx>(sfx.get());
    eng::Node* scene = tree.set_scene(std::make_unique<eng::Node3D>("Main"));
    world = scene->add<game::World>(*game, *sfx);
    world->build();
    world->anchors = game::Session::anchor_table();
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
    if (with_puzzles) puzzles = game::PuzzleKit::spawn_all(world, world->anchors, player, nullptr);
    for (int i = 0; i < 120; ++i) tree.step_physics();
  }
  ~Village() { tree.set_scene(nullptr); }

  // The player walks a circle of about 6 m across the plaza, touching no puzzle.
  void walk_step() {
    heading += 0.012f;
    player->input_dir = {std::cos(heading), std::sin(heading)};
    tree.step_physics();
  }

  eng::SceneTree tree;
  eng::PhysicsWorld physics;
  game::World* world = nullptr;
  game::Player* player = nullptr;
  game::CameraRig* rig = nullptr;
  std::map<std::string, game::Puzzle*> puzzles;
  float heading = 0.0f;
};

}  // namespace bench
