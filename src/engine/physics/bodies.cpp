/*
 * Ties collision nodes to the tree's PhysicsWorld and hands kinematic moves over to it. A shape
 * entering the tree attaches itself to its parent object, which raises its version count, notifies
 * a world it already has and otherwise tries to join one. A shape that leaves is detached, but its
 * object stays registered.
 */
#include "engine/physics/bodies.h"

#include <algorithm>

#include "engine/physics/physics_world.h"

namespace eng {

void CollisionShape3D::enter_tree() {
  // Under any other kind of parent the cast gives null, and the shape attaches to nothing.
  owner_ = dynamic_cast<CollisionObject3D*>(parent());
  if (owner_) owner_->attach_shape(this);
}

void CollisionShape3D::exit_tree() {
  if (owner_) owner_->detach_shape(this);
  owner_ = nullptr;
}

CollisionObject3D::~CollisionObject3D() {
  // Only when a subclass's exit_tree skipped the base's.
  if (world_) world_->remove(this, true);
}

void CollisionObject3D::enter_tree() { join_world(); }

void CollisionObject3D::exit_tree() {
  if (world_) world_->remove(this);
}

void CollisionObject3D::join_world() {
  // Both enter_tree and attach_shape come here, so an object that already has a world must not be
  // added again.
  if (world_ || !tree()) return;
  if (PhysicsWorld* w = tree()->service<PhysicsWorld>()) w->add(this);
}

void CollisionObject3D::attach_shape(CollisionShape3D* shape) {
  shapes_.push_back(shape);
  ++shapes_version_;
  if (world_) world_->shapes_changed();
  // Also registers an object whose subclass overrode enter_tree without calling the base.
  join_world();
}

void CollisionObject3D::detach_shape(CollisionShape3D* shape) {
  std::erase(shapes_, shape);
  ++shapes_version_;
  if (world_) world_->shapes_changed();
}

glm::vec3 KinematicBody3D::move_and_slide(const glm::vec3& velocity, double dt) {
  if (!world()) {
    // Outside a physics world nothing stops the body.
    set_global_position(global_position() + velocity * float(dt));
    on_floor_ = on_wall_ = on_ceiling_ = false;
    return velocity;
  }
  return world()->slide(*this, velocity, dt);
}

bool KinematicBody3D::move_and_collide(const glm::vec3& motion, KinematicCollision* collision) {
  if (!world()) {
    set_global_position(global_position() + motion);
    // With nothing met, the whole motion counts as travel and the remainder is zero.
    if (collision) *collision = KinematicCollision{nullptr, {}, {}, motion, {}};
    return false;
  }
  return world()->collide(*this, motion, collision);
}

bool KinematicBody3D::push_out() { return world() && world()->push_out(*this); }

bool Area3D::overlaps_body(const Node* body) const {
  return std::find(inside_.begin(), inside_.end(), body) != inside_.end();
}

}  // namespace eng
