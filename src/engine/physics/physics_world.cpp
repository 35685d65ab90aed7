/*
 * Keeps a Bullet collision world in step with the scene's collision nodes. attach and add register
 * nodes as entries, and sync refreshes those whose placement or shapes differ from what was last
 * read. refresh either just moves the Bullet object or has rebuild_shapes make its shapes anew.
 * Registration and shape changes only set a dirty flag; ensure_synced does the work when that flag
 * is set or the tree's step or frame counter has moved on. Entries own the Bullet objects, while
 * nodes hold plain pointers back that remove and the destructor clear.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "engine/physics/internal/bullet_world.h"
#include "engine/scene/scene_tree.h"

namespace eng {
namespace {

// Column lengths carry no sign, so a mirrored axis reads as a positive scale.
glm::vec3 scale_of(const glm::mat4& m) {
  return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

// The rotation and translation of a node transform; Bullet takes no scale in transforms.
btTransform rigid(const glm::mat4& m) {
  // x keeps its direction, y loses its part along x, and z is their cross product, which drops
  // scale, shear and mirroring. The length checks avoid normalizing a collapsed column.
  // btMatrix3x3 takes its values row by row, hence x.x, y.x, z.x first.
  const glm::vec3 c0(m[0]), c1(m[1]);
  glm::vec3 x = glm::length(c0) > 1e-12f ? glm::normalize(c0) : glm::vec3(1, 0, 0);
  glm::vec3 y = c1 - x * glm::dot(x, c1);
  y = glm::length(y) > 1e-12f ? glm::normalize(y) : glm::vec3(0, 1, 0);
  const glm::vec3 z = glm::cross(x, y);
  const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
  return btTransform(basis, btVector3(m[3].x, m[3].y, m[3].z));
}

std::unique_ptr<btConvexShape> make_convex(const Shape& s, const glm::vec3& scale) {
  switch (s.kind) {
    case Shape::Kind::Box: {
      // The floor of 1e-4 keeps a flat or zero-sized box from having no thickness at all.
      const glm::vec3 half = glm::max(glm::abs(s.size * scale) * 0.5f, glm::vec3(1e-4f));
      auto box = std::make_unique<btBoxShape>(to_bt(half));
      // Bullet keeps the margin inside the box; a thin box needs a thinner one.
      box->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
      return box;
    }
    case Shape::Kind::Capsule: {
      // The cross-section stays round, so under uneven scale the larger of x and z sets the
      // radius.
      const float r = std::max(1e-4f, s.radius * std::max(scale.x, scale.z));
      // This is the full height, caps included: 2 with a radius of 0.5 leaves 1 for the straight
      // part, and anything up to two radii leaves 0, in effect a sphere.
      const float h = s.height * scale.y;
      // Bullet's capsule height leaves out the caps.
      return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2.0f * r));
    }
    case Shape::Kind::Sphere:
      return std::make_unique<btSphereShape>(
          std::max(1e-4f, s.radius * std::max({scale.x, scale.y, scale.z})));
  }
  return nullptr;
}

}  // namespace

PhysicsEntry::PhysicsEntry(CollisionObject3D* n, btCollisionWorld* w)
    : node(n), kind(n->kind()), world(w) {
  // entry_of reads this back from a Bullet object, so an entry must keep its address;
  // Impl::entries holds pointers for that reason.
  object.setUserPointer(this);
  switch (kind) {
    case CollisionObject3D::Kind::Static:
      object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      break;
    case CollisionObject3D::Kind::Kinematic:
      object.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
      break;
    case CollisionObject3D::Kind::Area:
      object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
      break;
  }
  // Ancestors that are not Node3D are stepped over, not treated as the end. The chain is read
  // once, so it describes the parents the node had when it was registered.
  for (const Node* at = n; at; at = at->parent())
    if (auto* n3 = dynamic_cast<const Node3D*>(at)) chain.push_back(n3);
}

PhysicsEntry::~PhysicsEntry() {
  // This runs before the members are destroyed, so Bullet lets go of the object while its shapes
  // still exist.
  if (in_world) world->removeCollisionObject(&object);
}

std::uint64_t PhysicsEntry::current_chain_sum() const {
  std::uint64_t sum = 0;
  for (const Node3D* n : chain) sum += n->transform_version();
  return sum;
}

bool PhysicsEntry::shapes_changed() const {
  // This test has to come first: the loop indexes records by the node's list, and records is empty
  // until the first rebuild.
  if (node->shapes_version() != shapes_version) return true;
  const auto& list = node->shapes();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ShapeRecord& r = records[i];
    const CollisionShape3D* s = list[i];
    if (r.shape != s->shape || r.disabled != s->disabled || r.version != s->transform_version())
      return true;
  }
  return false;
}

void PhysicsWorld::Impl::refresh(PhysicsEntry& e) {
  const glm::mat4 g = e.node->global_transform();
  e.origin = glm::vec3(g[3]);
  e.chain_sum = e.current_chain_sum();
  const auto& list = e.node->shapes();
  shape_globals.clear();
  // Filled for disabled shapes too, since rebuild_shapes reads this scratch list by the same
  // indices as the node's list.
  for (const CollisionShape3D* s : list) shape_globals.push_back(g * s->transform());

  bool rebuild = e.shapes_changed();
  // Scale is baked into the Bullet shapes, and scaling an ancestor leaves a shape's own version as
  // it was, so it is compared separately.
  for (std::size_t i = 0; !rebuild && i < list.size(); ++i)
    rebuild = glm::length(scale_of(shape_globals[i]) - e.records[i].scale) > 1e-6f;
  if (rebuild) {
    rebuild_shapes(e, g);
    return;
  }
  // With no enabled shape the search below would run off the end of the list.
  if (e.convex.empty()) return;
  std::size_t first = 0;
  while (list[first]->disabled) ++first;
  // Must match the frames chosen in rebuild_shapes: a lone shape's own placement, or the node's
  // when there is a compound.
  e.object.setWorldTransform(e.convex.size() == 1 ? rigid(shape_globals[first]) : rigid(g));
  update_aabb(e);
}

void PhysicsWorld::Impl::rebuild_shapes(PhysicsEntry& e, const glm::mat4& g) {
  // The Bullet object only points at its shapes, so it leaves the world before they are freed, and
  // the compound goes before its children.
  if (e.in_world) world.removeCollisionObject(&e.object);
  e.in_world = false;
  e.object.setCollisionShape(nullptr);
  e.compound.reset();
  e.convex.clear();
  e.convex_local.clear();
  e.records.clear();

  const auto& list = e.node->shapes();
  std::size_t first = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const CollisionShape3D* s = list[i];
    const glm::vec3 scale = scale_of(shape_globals[i]);
    // Disabled shapes are recorded as well, which keeps records aligned with the node's list and
    // lets shapes_changed notice one being enabled.
    e.records.push_back({s, s->shape, s->disabled, s->transform_version(), scale});
    if (s->disabled) continue;
    if (e.convex.empty()) first = i;
    e.convex.push_back(make_convex(s->shape, scale));
  }
  e.shapes_version = e.node->shapes_version();
  if (e.convex.empty()) return;  // no enabled shape: nothing to meet

  if (e.convex.size() == 1) {
    // One shape: its own placement is the object's, so Bullet needs no compound.
    e.convex_local.push_back(btTransform::getIdentity());
    e.object.setCollisionShape(e.convex[0].get());
    e.object.setWorldTransform(rigid(shape_globals[first]));
  } else {
    const btTransform frame = rigid(g);
    const btTransform inv = frame.inverse();
    e.compound = std::make_unique<btCompoundShape>(false, int(e.convex.size()));
    // k counts enabled shapes while i counts them all. Each child is placed relative to the node:
    // with an unrotated node at x = 5 and a shape at x = 6, its local x is 1.
    std::size_t k = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i]->disabled) continue;
      e.convex_local.push_back(inv * rigid(shape_globals[i]));
      e.compound->addChildShape(e.convex_local.back(), e.convex[k++].get());
    }
    e.object.setCollisionShape(e.compound.get());
    e.object.setWorldTransform(frame);
  }
  // Added last, because Bullet computes the broadphase box from the shape and transform at this
  // moment.
  world.addCollisionObject(&e.object);
  e.in_world = true;
}

void PhysicsWorld::Impl::update_aabb(PhysicsEntry& e) {
  if (e.in_world) world.updateSingleAabb(&e.object);
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  // Dynamic and static proxies are never paired (no dynamics), so skip the broadphase's pairing.
  impl_->broadphase.m_deferedcollide = true;
}

PhysicsWorld::~PhysicsWorld() {
  Impl& im = *impl_;
  for (auto& e : im.entries) {
    e->node->world_ = nullptr;
    e->node->entry_ = nullptr;
    if (e->kind == CollisionObject3D::Kind::Area) static_cast<Area3D*>(e->node)->inside_.clear();
  }
  // tree_root is tested before the tree is used, since im.tree dangles once the tree is gone. A
  // service set by another world is left in place.
  if (im.tree && im.tree_root && im.tree->service<PhysicsWorld>() == this)
    im.tree->set_service<PhysicsWorld>(nullptr);
}

void PhysicsWorld::attach(SceneTree& tree) {
  Impl& im = *impl_;
  if (im.tree == &tree) return;
  im.tree = &tree;
  im.tree_root = tree.root().handle();
  tree.set_service<PhysicsWorld>(this);
  // The hook can outlive this world. The token dies with Impl, so once it has expired `this` must
  // not be touched.
  std::weak_ptr<char> alive = im.alive;
  tree.add_post_physics_hook([this, alive] {
    if (!alive.expired()) run_triggers();
  });
  // Objects that entered before the world existed.
  std::vector<Node*> stack{&tree.root()};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (auto* o = dynamic_cast<CollisionObject3D*>(n); o && !o->world_) add(o);
    // Pushed in reverse so the first child is popped first; areas are then registered, and
    // reported, in tree order.
    for (std::size_t i = n->child_count(); i-- > 0;) stack.push_back(n->child(i));
  }
}

void PhysicsWorld::add(CollisionObject3D* object) {
  Impl& im = *impl_;
  auto e = std::make_unique<PhysicsEntry>(object, &im.world);
  e->index = im.entries.size();
  object->world_ = this;
  object->entry_ = e.get();
  if (e->kind == CollisionObject3D::Kind::Area) im.areas.push_back(e.get());
  im.entries.push_back(std::move(e));
  // The entry has no Bullet shapes yet; the next sync builds them.
  im.dirty = true;
}

void PhysicsWorld::remove(CollisionObject3D* object, bool dying) {
  Impl& im = *impl_;
  PhysicsEntry* e = object->entry_;
  object->world_ = nullptr;
  object->entry_ = nullptr;
  if (!e) return;
  if (e->kind == CollisionObject3D::Kind::Area) {
    std::erase(im.areas, e);
    if (!dying) static_cast<Area3D*>(object)->inside_.clear();
  } else {
    // Gone without a leave report: its volumes simply forget it.
    for (PhysicsEntry* a : im.areas) std::erase(static_cast<Area3D*>(a->node)->inside_, object);
  }
  // The last entry fills the gap, so nothing else shifts: removing index 1 of 4 moves entry 3 to
  // slot 1 and updates its index. The order of entries therefore means nothing, unlike that of
  // areas.
  const std::size_t i = e->index;
  if (i + 1 != im.entries.size()) {
    std::swap(im.entries[i], im.entries.back());
    im.entries[i]->index = i;
  }
  im.entries.pop_back();  // leaves the Bullet world here
  im.dirty = true;
}

void PhysicsWorld::shapes_changed() { impl_->dirty = true; }

void PhysicsWorld::sync() {
  Impl& im = *impl_;
  // A new entry's stored versions start at ~0, so the comparison fails and its first sync
  // refreshes it.
  for (auto& e : im.entries)
    if (e->current_chain_sum() != e->chain_sum || e->shapes_changed()) im.refresh(*e);
  im.dirty = false;
  if (im.tree && im.tree_root) {
    im.synced_step = im.tree->physics_steps();
    im.synced_frame = im.tree->frames();
  }
}

void PhysicsWorld::ensure_synced() {
  Impl& im = *impl_;
  // Without a live tree there are no counters to compare, so each call syncs. The counters do not
  // show a node moved within the same step and frame; prepare checks its own body for that.
  if (!im.dirty && im.tree && im.tree_root && im.synced_step == im.tree->physics_steps() &&
      im.synced_frame == im.tree->frames())
    return;
  sync();
}

std::size_t PhysicsWorld::object_count() const { return impl_->entries.size(); }

bool RayHit::has_mark(std::string_view name) const { return collider && collider->has_mark(name); }

}  // namespace eng
