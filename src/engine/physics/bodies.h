#pragma once
// Collision objects as scene nodes: static bodies, kinematic bodies and trigger volumes, each with
// shapes (CollisionShape3D children) and collision layer and mask bits that the caller assigns.
//
// An object joins the tree's PhysicsWorld when it enters the tree and leaves it when it exits (or
// dies). Layer and mask are plain fields that may change at any time: queries and moves read them
// live, so a body put on layer 0 stops blocking at once. Transforms and shapes are re-read by the
// world once per physics step (and before the first query after any change of the object list).
// A subclass that overrides enter_tree or exit_tree calls the base's.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/signal.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"

namespace eng {

class PhysicsWorld;
struct PhysicsEntry;
class CollisionObject3D;

struct Shape {
  enum class Kind { Box, Capsule, Sphere };
  Kind kind = Kind::Box;
  glm::vec3 size{1.0f};  // box: full extents
  float radius = 0.5f;   // capsule, sphere
  float height = 2.0f;   // capsule: whole height, caps included; its axis is the shape's y

  static Shape box(const glm::vec3& size) { return {Kind::Box, size, 0.5f, 2.0f}; }
  static Shape capsule(float radius, float height) {
    return {Kind::Capsule, glm::vec3(1.0f), radius, height};
  }
  static Shape sphere(float radius) {
    return {Kind::Sphere, glm::vec3(1.0f), radius, 2.0f * radius};
  }
  bool operator==(const Shape&) const = default;
};

// A shape in its collision object's frame: a direct child of the object.
class CollisionShape3D : public Node3D {
 public:
  using Node3D::Node3D;
  Shape shape;
  bool disabled = false;

 protected:
  void enter_tree() override;
  void exit_tree() override;

 private:
  CollisionObject3D* owner_ = nullptr;
};

class CollisionObject3D : public Node3D {
 public:
  enum class Kind { Static, Kinematic, Area };

  using Node3D::Node3D;
  ~CollisionObject3D() override;

  std::uint32_t collision_layer = 1;  // what this object is
  std::uint32_t collision_mask = 1;   // what it meets or watches
  // A name that a query's hit can be asked for, to tell one object from the others it may meet.
  std::string mark;
  bool has_mark(std::string_view name) const { return !mark.empty() && mark == name; }

  virtual Kind kind() const { return Kind::Static; }
  // The world this object is registered with, or null.
  PhysicsWorld* world() const { return world_; }
  // The shape children now in the tree, in the order they entered, and a count of changes to
  // that list.
  const std::vector<CollisionShape3D*>& shapes() const { return shapes_; }
  std::uint64_t shapes_version() const { return shapes_version_; }

 protected:
  void enter_tree() override;
  void exit_tree() override;

 private:
  friend class PhysicsWorld;
  friend class CollisionShape3D;
  void join_world();
  void attach_shape(CollisionShape3D* shape);
  void detach_shape(CollisionShape3D* shape);

  PhysicsWorld* world_ = nullptr;
  PhysicsEntry* entry_ = nullptr;
  std::vector<CollisionShape3D*> shapes_;
  std::uint64_t shapes_version_ = 0;
};

class StaticBody3D : public CollisionObject3D {
 public:
  using CollisionObject3D::CollisionObject3D;
  Kind kind() const override { return Kind::Static; }
};

// What a collide move ran into.
struct KinematicCollision {
  CollisionObject3D* collider = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};     // of the surface met, pointing toward the mover
  glm::vec3 travel{0.0f};     // the part of the motion made
  glm::vec3 remainder{0.0f};  // the part left
};

// A body moved only by its own moves. Moves sweep its shapes against the bodies on its mask (never
// trigger volumes); before each move a body that starts inside one of them is pushed out, so no
// placement (a teleport, a reset, a restored position) can trap it. Up is +y. The body's origin
// is wherever its shapes are placed from: a standing body's may be at its base, with its capsule
// child raised by half the capsule's height.
class KinematicBody3D : public CollisionObject3D {
 public:
  using CollisionObject3D::CollisionObject3D;
  Kind kind() const override { return Kind::Kinematic; }

  // Moves by velocity * dt, sliding along what it meets, and finds the floor. Returns the velocity
  // to keep: the requested one, with its vertical part zeroed when the move ends on the floor and
  // the velocity did not point up. A wall never shortens the horizontal part.
  glm::vec3 move_and_slide(const glm::vec3& velocity, double dt = SceneTree::PHYSICS_DT);
  // Moves by `motion` up to the first solid. True when it met one.
  bool move_and_collide(const glm::vec3& motion, KinematicCollision* collision = nullptr);
  // Pushes the body out of the solids it overlaps. True when it moved.
  bool push_out();

  bool is_on_floor() const { return on_floor_; }
  bool is_on_wall() const { return on_wall_; }
  bool is_on_ceiling() const { return on_ceiling_; }
  const glm::vec3& get_floor_normal() const { return floor_normal_; }

  float floor_max_angle = 0.8726646259971648f;  // 50 degrees: steeper surfaces are walls
  // How far a body that stood on the floor follows it down (slopes, low steps) when not rising.
  float floor_snap_length = 0.2f;
  int max_slides = 4;
  // The gap a move leaves before what it meets, so the next sweep does not start in contact.
  float safe_margin = 0.001f;

 private:
  friend class PhysicsWorld;
  bool on_floor_ = false;
  bool on_wall_ = false;
  bool on_ceiling_ = false;
  glm::vec3 floor_normal_{0.0f, 1.0f, 0.0f};
};

// A trigger volume: reports the bodies on its mask that enter and leave it, once per physics step
// after every node's step. A body freed while inside raises no leave report.
class Area3D : public CollisionObject3D {
 public:
  using CollisionObject3D::CollisionObject3D;
  Kind kind() const override { return Kind::Area; }

  bool monitoring = true;   // watches bodies
  bool monitorable = true;  // can be found by other volumes and ray queries
  Signal<Node*> body_entered;
  Signal<Node*> body_exited;

  // The bodies found inside at the last overlap pass, in the order they entered.
  const std::vector<CollisionObject3D*>& overlapping_bodies() const { return inside_; }
  bool overlaps_body(const Node* body) const;

 private:
  friend class PhysicsWorld;
  std::vector<CollisionObject3D*> inside_;
};

}  // namespace eng
