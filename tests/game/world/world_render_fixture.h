#pragma once
// Renders the built world with its services in place: the ground for the puzzles' render tests.
// A derived fixture calls SetUp() first, then builds what it shows under world_.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <glm/trigonometric.hpp>

#include "engine/audio/recording_device.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/files.h"
#include "engine/render_fixture.h"
#include "game/audio/sfx.h"
#include "game/state/game.h"
#include "game/world/world.h"

class WorldRenderFixture : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    if (IsSkipped()) return;
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "qarm-render-puzzles-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    eng::platform::set_data_dir(dir_);
    sfx_ = std::make_unique<game::Sfx>(device_, dir_ / "audio");
    game_ = std::make_unique<game::Game>(*sfx_);
    tree_.use_manual_clock(true);
    tree_.random().seed(7);
    physics_.attach(tree_);
    tree_.set_service<game::Game>(game_.get());
    tree_.set_service<game::Sfx>(sfx_.get());
    scene_ = static_cast<eng::Node3D*>(tree_.set_scene(std::make_unique<eng::Node3D>("Main")));
    world_ = scene_->add<game::World>(*game_, *sfx_);
    world_->build();
    camera_ = scene_->add<eng::Camera3D>("Camera");
    camera_->fov_deg = 70.0f;
    camera_->near_plane = 0.08f;
    camera_->far_plane = 260.0f;
    camera_->current = true;
  }
  void TearDown() override {
    tree_.set_scene(nullptr);
    game_.reset();
    sfx_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    RenderFixture::TearDown();
  }

  // The camera at `pos`, turned by a pitch and a yaw in degrees.
  void look(const glm::vec3& pos, float pitch_deg, float yaw_deg) {
    camera_->set_position(pos);
    camera_->set_rotation({glm::radians(pitch_deg), glm::radians(yaw_deg), 0.0f});
  }
  glm::vec3 world_of(const eng::Node3D& frame, const glm::vec3& local) const {
    return glm::vec3(frame.global_transform() * glm::vec4(local, 1.0f));
  }

  std::filesystem::path dir_;
  eng::RecordingAudioDevice device_;
  std::unique_ptr<game::Sfx> sfx_;
  std::unique_ptr<game::Game> game_;
  eng::SceneTree tree_;
  eng::PhysicsWorld physics_;
  eng::Node3D* scene_ = nullptr;
  game::World* world_ = nullptr;
  eng::Camera3D* camera_ = nullptr;
};
