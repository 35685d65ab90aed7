#pragma once
// Small physics worlds in a scene tree: a ground box whose top is y = 0, boxes, volumes, and a
// walker shaped like the player (body origin at the soles, the capsule raised by half its height).
#include <gtest/gtest.h>

#include <memory>

#include <glm/vec3.hpp>

#include "engine/physics/bodies.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"

namespace physics_test {

inline constexpr std::uint32_t WORLD = 1, PLAYER = 2, TRIGGER = 8, MIRROR = 16;
inline constexpr float RADIUS = 0.34f, HEIGHT = 1.72f;
inline constexpr float GRAV = 18.0f;

// Moves like the player controller: gravity only in the air, then the slide move.
class Walker : public eng::KinematicBody3D {
 public:
  using eng::KinematicBody3D::KinematicBody3D;
  glm::vec3 velocity{0.0f};
  bool gravity = true;
  int landings = 0;  // steps that ended on the floor after one that did not

 protected:
  void physics_process(double dt) override {
    if (gravity && !is_on_floor()) velocity.y -= GRAV * float(dt);
    const bool before = is_on_floor();
    velocity = move_and_slide(velocity, dt);
    if (!before && is_on_floor()) ++landings;
  }
};

class PhysicsScene : public ::testing::Test {
 protected:
  PhysicsScene() {
    world.attach(tree);
    scene = static_cast<eng::Node3D*>(tree.set_scene(std::make_unique<eng::Node3D>("scene")));
  }

  eng::StaticBody3D* box(const glm::vec3& pos, const glm::vec3& size,
                         const glm::vec3& rotation = {}, eng::Node* parent = nullptr) {
    auto* body = (parent ? parent : scene)->add<eng::StaticBody3D>();
    body->collision_layer = WORLD;
    body->collision_mask = 0;
    body->set_position(pos);
    body->set_rotation(rotation);
    // The shape is filled in after it joined, as the game's builders do.
    body->add<eng::CollisionShape3D>()->shape = eng::Shape::box(size);
    return body;
  }
  eng::StaticBody3D* ground() {
    eng::StaticBody3D* g = box({0, -0.5f, 0}, {300, 1, 300});
    g->set_name("ground");
    return g;
  }

  template <class T = Walker>
  T* walker(const glm::vec3& soles) {
    auto* body = scene->add<T>("Adam");
    body->collision_layer = PLAYER;
    body->collision_mask = WORLD;
    body->set_position(soles);
    auto* shape = body->template add<eng::CollisionShape3D>();
    shape->shape = eng::Shape::capsule(RADIUS, HEIGHT);
    shape->set_position({0, HEIGHT / 2, 0});
    return body;
  }

  eng::Area3D* volume(const glm::vec3& pos, const glm::vec3& size, std::uint32_t layer = TRIGGER,
                      std::uint32_t mask = PLAYER) {
    auto* area = scene->add<eng::Area3D>();
    area->collision_layer = layer;
    area->collision_mask = mask;
    area->set_position(pos);
    area->add<eng::CollisionShape3D>()->shape = eng::Shape::box(size);
    return area;
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) tree.step_physics();
  }

  eng::SceneTree tree;
  eng::PhysicsWorld world;  // dies before the tree: the bodies must survive that
  eng::Node3D* scene = nullptr;
};

}  // namespace physics_test
