#pragma once
// The Bullet side of PhysicsWorld, shared by its source files: one entry per registered collision
// object, the filter every query and move applies, and the world's own Bullet objects.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/bodies.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/node.h"

namespace eng {

// Overlaps shallower than this are contact, not overlap: a box resting on the ground, a body at
// rest against a wall.
inline constexpr btScalar CONTACT_TOLERANCE = 1e-4f;

inline btVector3 to_bt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 to_glm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }

// What an entry's Bullet shapes were built from; a difference means a rebuild.
struct ShapeRecord {
  const CollisionShape3D* node = nullptr;
  Shape shape;
  bool disabled = false;
  std::uint64_t version = 0;
  glm::vec3 scale{1.0f};  // of the shape in world terms
};

struct PhysicsEntry {
  PhysicsEntry(CollisionObject3D* node, btCollisionWorld* world);
  ~PhysicsEntry();  // leaves the Bullet world
  PhysicsEntry(const PhysicsEntry&) = delete;
  PhysicsEntry& operator=(const PhysicsEntry&) = delete;

  CollisionObject3D* node;
  CollisionObject3D::Kind kind;
  btCollisionWorld* world;
  btCollisionObject object;
  std::vector<std::unique_ptr<btConvexShape>> convex;  // one per enabled shape
  std::vector<btTransform> convex_local;               // each in the object's Bullet frame
  std::unique_ptr<btCompoundShape> compound;           // only for several shapes
  std::vector<ShapeRecord> records;
  std::uint64_t shapes_version = ~0ull;
  // The object and its Node3D ancestors: the sum of their versions tells that it moved.
  std::vector<const Node3D*> chain;
  std::uint64_t chain_sum = ~0ull;
  glm::vec3 origin{0.0f};  // the node's world position when last read
  bool in_world = false;   // only with at least one enabled shape
  std::size_t index = 0;   // in Impl::entries

  std::uint64_t current_chain_sum() const;
  bool shapes_changed() const;
};

inline PhysicsEntry* entry_of(const btCollisionObject* o) {
  return static_cast<PhysicsEntry*>(o->getUserPointer());
}

// Decides which objects a query or a move sees; layers are read live from the nodes.
struct ObjectFilter {
  std::uint32_t mask = 0xffffffffu;
  bool bodies = true;
  bool areas = false;
  std::span<const CollisionObject3D* const> exclude{};
  const btCollisionObject* self = nullptr;

  bool accepts(const btCollisionObject* o) const;
};

// Collects the first hit of a sweep. A move skips surfaces it slides along or leaves (grazing).
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  SweepCallback(const ObjectFilter& f, const btVector3& dir, bool skip_grazing)
      : filter(f), direction(dir), skip(skip_grazing) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override;

  const ObjectFilter& filter;
  btVector3 direction;
  bool skip;
  const btCollisionObject* object = nullptr;
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};
};

struct TriggerEvent {
  Handle<Node> area;
  Handle<Node> body;
  bool entered = false;
};

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btNullPairCache pairs;  // no dynamics: nothing reads a pair cache
  btDbvtBroadphase broadphase{&pairs};
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  // After the Bullet world, so entries leave it before it dies.
  std::vector<std::unique_ptr<PhysicsEntry>> entries;
  std::vector<PhysicsEntry*> areas;  // in registration order: the order of reports
  SceneTree* tree = nullptr;
  std::shared_ptr<char> alive = std::make_shared<char>(0);  // the tree's hook checks it
  Handle<Node> tree_root;                                   // expires with the tree
  bool dirty = true;
  std::uint64_t synced_step = ~0ull;
  std::uint64_t synced_frame = ~0ull;
  bool reporting = false;
  std::vector<TriggerEvent> events;
  std::vector<PhysicsEntry*> watched;          // scratch of the trigger pass
  std::vector<CollisionObject3D*> now_inside;  // scratch of the trigger pass
  std::vector<CollisionObject3D*> kept;        // scratch of the trigger pass
  std::vector<glm::mat4> shape_globals;        // scratch of refresh

  // Re-reads the node's placement and shapes.
  void refresh(PhysicsEntry& e);
  void rebuild_shapes(PhysicsEntry& e, const glm::mat4& node_global);
  void update_aabb(PhysicsEntry& e);
  // Writes a move of `total` back to the node and to the broadphase.
  void finish_move(KinematicBody3D& body, PhysicsEntry& e, const glm::vec3& total);
};

}  // namespace eng
