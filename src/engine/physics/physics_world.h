#pragma once
// PhysicsWorld: the collision world of one scene tree, over Bullet's collision module (no
// dynamics). It holds the tree's static bodies, kinematic bodies and trigger volumes, moves the
// kinematic ones on request, answers ray and sphere queries, and runs the trigger volumes' overlap
// pass after every physics step. Whoever owns the tree makes one and calls attach(tree).
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include <glm/vec3.hpp>

namespace eng {

class SceneTree;
class CollisionObject3D;
class KinematicBody3D;
struct KinematicCollision;
struct PhysicsEntry;

// What a query sees.
struct QueryFilter {
  std::uint32_t mask = 0xffffffffu;  // the collision layers it looks for
  bool bodies = true;                // static and kinematic bodies
  bool areas = false;                // trigger volumes that are monitorable
  std::span<const CollisionObject3D* const> exclude{};
};

struct RayHit {
  CollisionObject3D* collider = nullptr;  // null when the ray met nothing
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // unit, facing the ray's start
  float fraction = 1.0f;   // along the segment

  explicit operator bool() const { return collider != nullptr; }
  bool has_mark(std::string_view name) const;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Registers as the tree's physics service, runs the trigger pass after each of its physics
  // steps, and takes in the collision objects already in the tree. One tree per world; the world
  // may die before the tree or after it.
  void attach(SceneTree& tree);

  // The first shape the segment from `from` to `to` meets. A shape the ray starts inside is not
  // reported (the ray looks past it).
  RayHit intersect_ray(const glm::vec3& from, const glm::vec3& to, const QueryFilter& filter = {});
  // How far along the segment a sphere can travel before it touches something: 1 when nothing is
  // in the way, 0 when it starts inside a solid that it does not leave.
  float cast_sphere(const glm::vec3& from, const glm::vec3& to, float radius,
                    const QueryFilter& filter = {});

  // Brings the Bullet side up to date with the nodes now. Queries and moves do this by themselves
  // once per physics step and frame; call it to see a transform changed since.
  void sync();
  // The trigger volumes' overlap pass: first every volume's new set of bodies, then the reports,
  // so a handler that moves, disables or frees a body never changes a set while it is read. The
  // attached tree runs it after every physics step.
  void run_triggers();

  std::size_t object_count() const;

 private:
  friend class CollisionObject3D;
  friend class KinematicBody3D;
  struct Impl;

  void add(CollisionObject3D* object);
  // `dying`: called from the object's destructor, when its subclass parts are gone already.
  void remove(CollisionObject3D* object, bool dying = false);
  // A shape joined or left an object: the next query re-reads everything.
  void shapes_changed();
  void ensure_synced();

  // The mover's entry brought up to date, or null when it has nothing to collide with.
  PhysicsEntry* prepare(KinematicBody3D& body);
  glm::vec3 slide(KinematicBody3D& body, const glm::vec3& velocity, double dt);
  bool collide(KinematicBody3D& body, const glm::vec3& motion, KinematicCollision* collision);
  bool push_out(KinematicBody3D& body);

  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
