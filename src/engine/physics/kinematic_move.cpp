// The kinematic moves: the push-out, the collide move and the slide move, written on Bullet's
// convex sweeps and contact tests.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "engine/physics/internal/bullet_world.h"

namespace eng {
namespace {

constexpr int RECOVER_PASSES = 4;
constexpr int MAX_PLANES = 8;

struct Sweep {
  const btCollisionObject* object = nullptr;
  float fraction = 1.0f;
  glm::vec3 normal{0.0f};
  glm::vec3 point{0.0f};
};

// Sums the pushes that take the body out of every solid it overlaps.
struct RecoverCallback : btCollisionWorld::ContactResultCallback {
  explicit RecoverCallback(const ObjectFilter& f) : filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    const btScalar depth = -cp.getDistance();
    if (depth <= CONTACT_TOLERANCE) return 0;
    // The normal points from the second object toward the first.
    btVector3 n = cp.m_normalWorldOnB;
    if (a->getCollisionObject() != filter.self) n = -n;
    const btScalar along = push.dot(n);
    if (along < depth) push += n * (depth - along);
    return 0;
  }

  const ObjectFilter& filter;
  btVector3 push{0, 0, 0};
};

void translate(PhysicsEntry& e, const glm::vec3& d) {
  btTransform t = e.object.getWorldTransform();
  t.setOrigin(t.getOrigin() + to_bt(d));
  e.object.setWorldTransform(t);
}

// The first surface that the entry's shapes meet along `motion`, among the bodies on `mask`.
Sweep sweep_entry(const btCollisionWorld& world, PhysicsEntry& e, const glm::vec3& motion,
                  std::uint32_t mask) {
  Sweep best;
  const ObjectFilter filter{mask, true, false, {}, &e.object};
  const btVector3 m = to_bt(motion);
  const btVector3 dir = m.normalized();
  const btTransform& t = e.object.getWorldTransform();
  for (std::size_t i = 0; i < e.convex.size(); ++i) {
    const btTransform from = t * e.convex_local[i];
    btTransform to = from;
    to.setOrigin(from.getOrigin() + m);
    SweepCallback cb(filter, dir, true);
    cb.m_closestHitFraction = best.fraction;
    world.convexSweepTest(e.convex[i].get(), from, to, cb);
    if (cb.object && cb.m_closestHitFraction < best.fraction) {
      best.object = cb.object;
      best.fraction = cb.m_closestHitFraction;
      best.normal = to_glm(cb.normal);
      best.point = to_glm(cb.point);
    }
  }
  return best;
}

// Pushes the entry out of the bodies on `mask` that it overlaps; returns the displacement.
glm::vec3 recover(btCollisionWorld& world, PhysicsEntry& e, std::uint32_t mask, float margin) {
  glm::vec3 total(0.0f);
  const ObjectFilter filter{mask, true, false, {}, &e.object};
  for (int pass = 0; pass < RECOVER_PASSES; ++pass) {
    RecoverCallback cb(filter);
    world.contactTest(&e.object, cb);
    if (cb.push.length2() == 0) break;
    // Out by the safe margin as well, so the next sweep starts clear.
    glm::vec3 push = to_glm(cb.push);
    push += glm::normalize(push) * margin;
    translate(e, push);
    total += push;
  }
  return total;
}

}  // namespace

void PhysicsWorld::Impl::finish_move(KinematicBody3D& body, PhysicsEntry& e,
                                     const glm::vec3& total) {
  if (total == glm::vec3(0.0f)) return;
  e.origin += total;
  body.set_global_position(e.origin);
  e.chain_sum = e.current_chain_sum();
  update_aabb(e);
}

PhysicsEntry* PhysicsWorld::prepare(KinematicBody3D& body) {
  ensure_synced();
  PhysicsEntry* e = body.entry_;
  if (!e) return nullptr;
  // A teleport since the last sync: take the new place before moving.
  if (e->current_chain_sum() != e->chain_sum || e->shapes_changed()) impl_->refresh(*e);
  return e->in_world ? e : nullptr;
}

bool PhysicsWorld::push_out(KinematicBody3D& body) {
  PhysicsEntry* e = prepare(body);
  if (!e) return false;
  const glm::vec3 total = recover(impl_->world, *e, body.collision_mask, body.safe_margin);
  impl_->finish_move(body, *e, total);
  return total != glm::vec3(0.0f);
}

bool PhysicsWorld::collide(KinematicBody3D& body, const glm::vec3& motion,
                           KinematicCollision* out) {
  KinematicCollision c;
  PhysicsEntry* e = prepare(body);
  if (!e) {
    body.set_global_position(body.global_position() + motion);
    c.travel = motion;
    if (out) *out = c;
    return false;
  }
  const std::uint32_t mask = body.collision_mask;
  glm::vec3 total = recover(impl_->world, *e, mask, body.safe_margin);
  const float len = glm::length(motion);
  bool hit = false;
  glm::vec3 step = motion;
  if (len > 1e-7f) {
    const Sweep s = sweep_entry(impl_->world, *e, motion, mask);
    if (s.object) {
      step = motion * (std::max(0.0f, s.fraction * len - body.safe_margin) / len);
      c.collider = entry_of(s.object)->node;
      c.normal = s.normal;
      c.point = s.point;
      hit = true;
    }
    translate(*e, step);
    total += step;
  }
  c.travel = step;
  c.remainder = motion - step;
  impl_->finish_move(body, *e, total);
  if (out) *out = c;
  return hit;
}

glm::vec3 PhysicsWorld::slide(KinematicBody3D& body, const glm::vec3& velocity, double dt) {
  const bool was_on_floor = body.on_floor_;
  body.on_floor_ = body.on_wall_ = body.on_ceiling_ = false;
  PhysicsEntry* e = prepare(body);
  if (!e) {
    body.set_global_position(body.global_position() + velocity * float(dt));
    return velocity;
  }
  btCollisionWorld& world = impl_->world;
  const std::uint32_t mask = body.collision_mask;
  const float margin = body.safe_margin;
  // A surface tilted exactly at the limit still counts as floor.
  const float floor_cos = std::cos(body.floor_max_angle) - 1e-4f;

  glm::vec3 total = recover(world, *e, mask, margin);
  glm::vec3 motion = velocity * float(dt);
  glm::vec3 planes[MAX_PLANES];
  int plane_count = 0;
  for (int i = 0; i < body.max_slides; ++i) {
    const float len = glm::length(motion);
    if (len < 1e-7f) break;
    const Sweep hit = sweep_entry(world, *e, motion, mask);
    if (!hit.object) {
      translate(*e, motion);
      total += motion;
      break;
    }
    const glm::vec3 step = motion * (std::max(0.0f, hit.fraction * len - margin) / len);
    translate(*e, step);
    total += step;
    glm::vec3 rest = motion - step;
    glm::vec3 n = hit.normal;
    if (n.y >= floor_cos) {
      body.on_floor_ = true;
      body.floor_normal_ = n;
      // Only the horizontal part goes on, carried along the floor: a body does not slide down a
      // walkable slope, and walks up one at its horizontal speed.
      const glm::vec3 h(rest.x, 0.0f, rest.z);
      rest = glm::vec3(h.x, -glm::dot(h, n) / n.y, h.z);
    } else if (n.y <= -floor_cos) {
      body.on_ceiling_ = true;
      rest -= n * std::min(0.0f, glm::dot(rest, n));
    } else {
      body.on_wall_ = true;
      // From the floor, a steep slope is a wall: slide along it level, never up it.
      if ((was_on_floor || body.on_floor_) && n.y > 0.0f &&
          glm::length(glm::vec2(n.x, n.z)) > 1e-4f)
        n = glm::normalize(glm::vec3(n.x, 0.0f, n.z));
      rest -= n * std::min(0.0f, glm::dot(rest, n));
    }
    // Two surfaces at once (a corner, a wall over a slope): follow the crease between them, or
    // stop when the crease leads into a third.
    for (int p = 0; p < plane_count; ++p) {
      if (glm::dot(rest, planes[p]) >= -1e-6f) continue;
      glm::vec3 crease = glm::cross(planes[p], n);
      const float cl = glm::length(crease);
      rest = cl < 1e-4f ? glm::vec3(0.0f) : (crease / cl) * glm::dot(rest, crease / cl);
      for (int q = 0; q < plane_count; ++q)
        if (glm::dot(rest, planes[q]) < -1e-6f) rest = glm::vec3(0.0f);
      break;
    }
    if (plane_count < MAX_PLANES) planes[plane_count++] = n;
    motion = rest;
  }

  // The floor under a body that is not rising: touching it, or (for a body that stood on it)
  // within the snap length below, which it then follows down.
  if (!body.on_floor_ && velocity.y <= 0.0f) {
    const float reach =
        was_on_floor ? std::max(body.floor_snap_length, 2.0f * margin) : 2.0f * margin;
    const Sweep down = sweep_entry(world, *e, glm::vec3(0.0f, -reach, 0.0f), mask);
    if (down.object && down.normal.y >= floor_cos) {
      body.on_floor_ = true;
      body.floor_normal_ = down.normal;
      const float drop = std::max(0.0f, down.fraction * reach - margin);
      if (was_on_floor && drop > 0.0f) {
        translate(*e, glm::vec3(0.0f, -drop, 0.0f));
        total.y -= drop;
      }
    }
  }
  impl_->finish_move(body, *e, total);

  glm::vec3 out = velocity;
  if (body.on_floor_ && velocity.y <= 0.0f) out.y = 0.0f;
  return out;
}

}  // namespace eng
