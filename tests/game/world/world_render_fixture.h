#pragma once
// Renders the built world with its services in place, over the game's sandbox: the world's own
// render tests and the ground for the puzzles'. A derived fixture calls SetUp() first, then builds
// what it shows under world_.
#include <memory>

#include <glm/trigonometric.hpp>

#include "engine/physics/physics_world.h"
#include "engine/render_fixture.h"
#include "game/sandbox.h"
#include "game/world/world.h"

class WorldRenderFixture : public RenderFixture, protected GameSandbox {
 protected:
  WorldRenderFixture() : GameSandbox("render-world") {}

  void SetUp() override {
    RenderFixture::SetUp();
    if (IsSkipped()) return;
    tree_.use_manual_clock(true);
    tree_.random().seed(7);
    physics_.attach(tree_);
    tree_.set_service<game::Game>(game_.get());
    tree_.set_service<game::Sfx>(sfx_.get());
    scene_ = static_cast<eng::Node3D*>(tree_.set_scene(std::make_unique<eng::Node3D>("Main")));
    world_ = scene_->add<game::World>(*game_, *sfx_);
    world_->build();
    camera_ = scene_->add<eng::Camera3D>("Camera");
    camera_->fov_deg = 70.0f;  // the follow camera's
    camera_->near_plane = 0.08f;
    camera_->far_plane = 260.0f;
    camera_->current = true;
  }
  void TearDown() override {
    tree_.set_scene(nullptr);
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

  eng::SceneTree tree_;
  eng::PhysicsWorld physics_;
  eng::Node3D* scene_ = nullptr;
  game::World* world_ = nullptr;
  eng::Camera3D* camera_ = nullptr;
};
