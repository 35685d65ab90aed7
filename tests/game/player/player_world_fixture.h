#pragma once
// The built world in a tree with a physics world, the player `Adam` and the camera rig following
// it, as the session assembles them; a manual clock, a fixed seed, and a sound bank that records
// what it plays. Helpers step the physics and steer the player toward a point.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/audio/recording_device.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/files.h"
#include "engine/scene/scene_tree.h"
#include "game/audio/sfx.h"
#include "game/player/camera_rig.h"
#include "game/state/game.h"
#include "game/player/player.h"
#include "game/world/world.h"

namespace player_world_test {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

inline const glm::vec3 SPAWN{0.0f, 1.3f, 17.0f};

class PlayerWorldFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "qarm-player-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "audio");
    // The recording device only checks that a sound file exists.
    for (std::string_view name : game::Sfx::NAMES)
      std::ofstream(root_ / "audio" / (std::string(name) + ".wav")) << "RIFF";
    eng::platform::set_data_dir(root_ / "data");
    sfx_ = std::make_unique<game::Sfx>(device_, root_ / "audio");
    game_ = std::make_unique<game::Game>(*sfx_);

    tree_.use_manual_clock(true);
    tree_.random().seed(11);
    physics_.attach(tree_);
    scene_ = static_cast<eng::Node3D*>(tree_.set_scene(std::make_unique<eng::Node3D>("Main")));
    world_ = scene_->add<game::World>(*game_, *sfx_);
    world_->build();
    player_ = scene_->add<game::Player>(*sfx_);
    player_->teleport(SPAWN, glm::pi<float>());
    rig_ = scene_->add<game::CameraRig>();
    rig_->set_target(player_);
    player_->set_camera_rig(rig_);
    take_sounds();
  }

  void TearDown() override {
    tree_.set_scene(nullptr);
    game_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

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

  // The sounds played since the last call, as "name pitch gain".
  Strings take_sounds() {
    Strings out;
    for (; seen_ < device_.plays.size(); ++seen_) {
      const auto& p = device_.plays[seen_];
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s %.2f %.1f", eng::RecordingAudioDevice::stem(p).c_str(),
                    double(p.pitch), double(p.gain_db));
      out.emplace_back(buf);
    }
    return out;
  }
  // Only the names.
  Strings take_sound_names() {
    Strings out;
    for (; seen_ < device_.plays.size(); ++seen_)
      out.push_back(eng::RecordingAudioDevice::stem(device_.plays[seen_]));
    return out;
  }
  const std::vector<eng::RecordingAudioDevice::Play>& plays() const { return device_.plays; }

  eng::RecordingAudioDevice device_;
  std::unique_ptr<game::Sfx> sfx_;
  std::unique_ptr<game::Game> game_;
  eng::SceneTree tree_;
  eng::PhysicsWorld physics_;
  eng::Node3D* scene_ = nullptr;
  game::World* world_ = nullptr;
  game::Player* player_ = nullptr;
  game::CameraRig* rig_ = nullptr;

 private:
  fs::path root_;
  std::size_t seen_ = 0;
};

inline ::testing::AssertionResult Near(const glm::vec3& got, const glm::vec3& want,
                                       float eps = 1e-4f) {
  if (glm::distance(got, want) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z
                                       << ") is not (" << want.x << ", " << want.y << ", "
                                       << want.z << ")";
}

}  // namespace player_world_test
