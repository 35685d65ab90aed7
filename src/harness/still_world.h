#pragma once
// Still frames of the real world, for the frame-cost tool and the render tests alike: named
// camera places, and the world as a session assembles it (the world, the player come to rest on
// the plaza, his camera rig, every puzzle, stele, chest and secret room), with a still camera of
// its own that stands at one of those places. No HUD and no session: only what the 3D pass draws.
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/audio/silent_device.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"

namespace eng {
class Camera3D;
}

namespace game {

class CameraRig;
class Game;
class Player;
class Puzzle;
class Sfx;
class World;

// A camera place: where the eye stands and how it is turned (pitch, then yaw, in degrees; yaw 0
// looks north, along -z).
struct StillView {
  const char* name;
  glm::vec3 pos;
  float pitch_deg, yaw_deg;
};

// spawn, across (the village from its east side), cave (the key's chamber from its door), plaza
// (the square from the south), disc (the plaza under the light disc's spot), beam (the mirrors
// and the beam across the plaza), key (the key on its pedestal), hedge (the maze's hedges, their
// shaded side), sky (up toward the sun over the south-east, the clouds and the sky's top), levers
// (the levers' wall from where the player pulls them), maze (up a corridor deep in the maze).
std::span<const StillView> still_views();
// The view of that name; null when there is none.
const StillView* find_still_view(std::string_view name);

class StillWorld {
 public:
  // The camera's lens: the follow camera's.
  static constexpr float FOV_DEG = 70.0f;
  static constexpr float NEAR_PLANE = 0.08f;
  static constexpr float FAR_PLANE = 260.0f;
  static constexpr double FRAME_DT = 1.0 / 60.0;

  // Game and a silent sound bank over `data_dir` (made when missing; the platform is pointed at
  // it), then the world built, the puzzles placed and the player let fall to rest.
  explicit StillWorld(const std::filesystem::path& data_dir);
  ~StillWorld();
  StillWorld(const StillWorld&) = delete;
  StillWorld& operator=(const StillWorld&) = delete;

  // Puts the still camera at the view's place; it is the current camera.
  void look_from(const StillView& view);
  // One frame of 1/60 s: the physics step, the frame update (torch flicker), tweens.
  void advance() { tree_.advance(FRAME_DT); }

  eng::SceneTree& tree() { return tree_; }
  eng::Node& root() { return tree_.root(); }
  eng::Camera3D& camera() { return *camera_; }
  eng::PhysicsWorld& physics() { return physics_; }
  World& world() { return *world_; }
  Game& game() { return *game_; }
  Sfx& sfx() { return *sfx_; }
  Player& player() { return *player_; }
  // The puzzles by their roster name ("disc", "mirror", "maze", "cave_key", ...); null for none.
  Puzzle* puzzle(const std::string& name) const;

 private:
  eng::SilentAudioDevice device_;
  std::unique_ptr<Sfx> sfx_;
  std::unique_ptr<Game> game_;
  eng::SceneTree tree_;
  eng::PhysicsWorld physics_;
  World* world_ = nullptr;
  Player* player_ = nullptr;
  CameraRig* rig_ = nullptr;
  eng::Camera3D* camera_ = nullptr;
  std::map<std::string, Puzzle*> puzzles_;
};

}  // namespace game
