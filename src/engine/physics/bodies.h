#pragma once
// Collision objects as scene nodes: static bodies, kinematic bodies and trigger volumes, each with
// shapes (CollisionShape3D children) and the game's collision layer and mask bits.
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/signal.h"
#include "engine/scene/node3d.h"

namespace eng {

struct Shape {
  enum class Kind { Box, Capsule, Sphere };
  Kind kind = Kind::Box;
  glm::vec3 size{1.0f};  // box: full extents
  float radius = 0.5f;   // capsule, sphere
  float height = 2.0f;   // capsule: whole height, caps included

  static Shape box(const glm::vec3& size) { return {Kind::Box, size, 0.5f, 2.0f}; }
  static Shape capsule(float radius, float height) { return {Kind::Capsule, glm::vec3(1.0f), radius, height}; }
  static Shape sphere(float radius) { return {Kind::Sphere, glm::vec3(1.0f), radius, 2.0f * radius}; }
  bool operator==(const Shape&) const = default;
};

// A shape in its collision object's frame.
class CollisionShape3D : public Node3D {
 public:
  using Node3D::Node3D;
  Shape shape;
  bool disabled = false;
};

class CollisionObject3D : public Node3D {
 public:
  using Node3D::Node3D;
  std::uint32_t collision_layer = 1;  // what this object is
  std::uint32_t collision_mask = 1;   // what it meets or watches
};

class StaticBody3D : public CollisionObject3D {
 public:
  using CollisionObject3D::CollisionObject3D;
};

class KinematicBody3D : public CollisionObject3D {
 public:
  using CollisionObject3D::CollisionObject3D;
};

// A trigger volume: reports the bodies on its mask that enter and leave it.
class Area3D : public CollisionObject3D {
 public:
  using CollisionObject3D::CollisionObject3D;
  bool monitoring = true;   // watches bodies
  bool monitorable = true;  // can be found by other volumes and ray queries
  Signal<Node*> body_entered;
  Signal<Node*> body_exited;
};

}  // namespace eng
