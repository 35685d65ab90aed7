#pragma once
// The built world in a tree with a physics world, the player `Adam` and the camera rig following
// it, as the session assembles them, over the game's sandbox; a manual clock and a fixed seed.
// Helpers step the physics and steer the player toward a point.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "game/player/camera_rig.h"
#include "game/player/player.h"
#include "game/sandbox.h"
#include "game/world/spawn.h"
#include "game/world/world.h"

namespace player_world_test {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

inline constexpr glm::vec3 SPAWN = game::spawn::DROP;

class PlayerWorldFixture : public ::testing::Test, protected GameSandbox {
 protected:
  PlayerWorldFixture() : GameSandbox("player") {}

  void SetUp() override {
    tree_.use_manual_clock(true);
    tree_.random().seed(11);
    physics_.attach(tree_);
    scene_ = static_cast<eng::Node3D*>(tree_.set_scene(std::make_unique<eng::Node3D>("Main")));
    world_ = scene_->add<game::World>(*game_, *sfx_);
    world_->build();
    player_ = scene_->add<game::Player>(*sfx_);
    player_->teleport(SPAWN, game::spawn::YAW);
    rig_ = scene_->add<game::CameraRig>();
    rig_->set_target(player_);
    player_->set_camera_rig(rig_);
    take_sounds();
  }

  void TearDown() override { tree_.set_scene(nullptr); }

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) tree_.step_physics();
  }

  // Puts the player at pos and lets it come to rest on what is below.
  void stand_at(const glm::vec3& pos, float yaw = 0.0f) {
    player_->teleport(pos, yaw);
    step();  // the floor contact of the old place goes with the first move
    for (int i = 0; i < 240; ++i) {
      if (player_->is_on_floor() && player_->velocity == glm::vec3(0.0f)) break;
      step();
    }
    step(2);
    ASSERT_TRUE(player_->is_on_floor());
  }

  // The stick that moves the player along world direction `dir` under the rig's applied yaw.
  glm::vec2 stick_toward(const glm::vec3& dir) const {
    const float phi = rig_->rotation().y;
    const float c = std::cos(phi), s = std::sin(phi);
    return {c * dir.x - s * dir.z, s * dir.x + c * dir.z};
  }

  // Steers toward `goal` (x and z) for at most `max_steps`, stopping within `reach` of it.
  // Returns whether it got there.
  bool walk_to(const glm::vec3& goal, int max_steps, float reach = 0.25f) {
    for (int i = 0; i < max_steps; ++i) {
      glm::vec3 to = goal - player_->global_position();
      to.y = 0.0f;
      if (glm::length(to) <= reach) {
        player_->input_dir = glm::vec2(0.0f);
        return true;
      }
      player_->input_dir = stick_toward(glm::normalize(to));
      step();
    }
    player_->input_dir = glm::vec2(0.0f);
    return false;
  }

  glm::vec3 pos() const { return player_->global_position(); }

  const std::vector<eng::RecordingAudioDevice::Play>& plays() const { return device_.plays; }

  eng::SceneTree tree_;
  eng::PhysicsWorld physics_;
  eng::Node3D* scene_ = nullptr;
  game::World* world_ = nullptr;
  game::Player* player_ = nullptr;
  game::CameraRig* rig_ = nullptr;
};

inline ::testing::AssertionResult Near(const glm::vec3& got, const glm::vec3& want,
                                       float eps = 1e-4f) {
  if (glm::distance(got, want) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << want.x << ", "
         << want.y << ", " << want.z << ")";
}

}  // namespace player_world_test
