/*
 * Assembles the game's scene without a session and stands a fixed camera in it, so that the same
 * view can be drawn repeatedly. The constructor sets up data folder, sound, game state and
 * services, then builds the world, player, rig and puzzles, and lets physics settle. After that
 * look_from() only moves the camera, while time passes through the tree's manual clock.
 */
#include "harness/still_world.h"

#include <system_error>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "engine/platform/files.h"
#include "engine/render/nodes.h"
#include "game/audio/sfx.h"
#include "game/player/camera_rig.h"
#include "game/player/player.h"
#include "game/puzzles/puzzle_kit.h"
#include "game/session/session.h"
#include "game/state/game.h"
#include "game/world/spawn.h"
#include "game/world/world.h"

namespace game {

namespace {

// The first entry is where the camera starts. In "across", yaw 45 at (13, 13) looks along (-0.71,
// -0.71) in x and z, straight over the plaza's centre.
constexpr StillView VIEWS[] = {
    {"spawn", spawn::GROUND + glm::vec3(0, 1.6f, 0), -4.0f, 0.0f},
    {"across", {13.0f, 2.0f, 13.0f}, -5.0f, 45.0f},
    {"cave", {0.0f, 2.4f, -47.0f}, -4.0f, 0.0f},
    {"plaza", {0.0f, 1.7f, 9.0f}, -6.0f, 0.0f},
    {"disc", {2.0f, 2.5f, 0.0f}, -12.0f, 0.0f},
    {"beam", {-2.0f, 2.2f, 6.0f}, -8.0f, 60.0f},
    {"key", {0.0f, 1.8f, -49.5f}, -15.0f, 0.0f},
    {"hedge", {10.0f, 1.8f, -6.0f}, -8.0f, -40.0f},
    {"sky", {-4.0f, 1.7f, 4.0f}, 28.0f, -142.0f},
    {"levers", {-13.0f, 1.7f, 3.9f}, -8.0f, 180.0f},
    {"maze", {16.0f, 1.9f, -7.4f}, -10.0f, 0.0f},
};

// The data dir is in place before Game looks for its files.
const std::filesystem::path& prepared(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  eng::platform::set_data_dir(dir);
  return dir;
}

}  // namespace

std::span<const StillView> still_views() { return VIEWS; }

// The pointer is into the static table, so it stays valid for the whole run.
const StillView* find_still_view(std::string_view name) {
  for (const StillView& v : VIEWS)
    if (name == v.name) return &v;
  return nullptr;
}

StillWorld::StillWorld(const std::filesystem::path& data_dir) {
  // No sound files there: the bank stays silent.
  sfx_ = std::make_unique<Sfx>(device_, prepared(data_dir) / "no-audio");
  game_ = std::make_unique<Game>(*sfx_);
  tree_.use_manual_clock(true);
  // Seeded before the world is built, so that draws from the tree's generator repeat from run to
  // run.
  tree_.random().seed(1);
  physics_.attach(tree_);
  // Registered before any node joins the scene, so nodes can look them up from the start.
  tree_.set_service<Game>(game_.get());
  tree_.set_service<Sfx>(sfx_.get());
  eng::Node* scene = tree_.set_scene(std::make_unique<eng::Node3D>("Main"));
  world_ = scene->add<World>(*game_, *sfx_);
  world_->build();
  world_->anchors = Session::anchor_table();
  player_ = scene->add<Player>(*sfx_);
  player_->teleport({0.0f, 0.1f, 6.0f}, glm::pi<float>());
  rig_ = scene->add<CameraRig>();
  rig_->set_target(player_);
  player_->set_camera_rig(rig_);
  puzzles_ = PuzzleKit::spawn_all(world_, world_->anchors, player_, nullptr);
  // Physics steps alone, enough for the player to drop from y 0.1 and come to rest.
  for (int i = 0; i < 120; ++i) tree_.step_physics();

  camera_ = scene->add<eng::Camera3D>("StillCamera");
  camera_->fov_deg = FOV_DEG;
  camera_->near_plane = NEAR_PLANE;
  camera_->far_plane = FAR_PLANE;
  camera_->current = true;
  look_from(VIEWS[0]);
}

StillWorld::~StillWorld() {
  tree_.set_scene(nullptr);  // the nodes go before the physics world and the services
  // Game was built on a reference to the sound bank, so it goes first.
  game_.reset();
  sfx_.reset();
}

void StillWorld::look_from(const StillView& view) {
  camera_->set_position(view.pos);
  camera_->set_rotation({glm::radians(view.pitch_deg), glm::radians(view.yaw_deg), 0.0f});
}

Puzzle* StillWorld::puzzle(const std::string& name) const {
  const auto it = puzzles_.find(name);
  return it == puzzles_.end() ? nullptr : it->second;
}

}  // namespace game
