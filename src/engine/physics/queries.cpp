// Ray and sphere queries, and the filter that every query and move applies.
#include <glm/geometric.hpp>

#include "engine/physics/internal/bullet_world.h"
#include "engine/physics/internal/ray_shapes.h"

namespace eng {
namespace {

// A hit whose normal is this close to square with the motion is one the mover slides along.
constexpr btScalar GRAZING = 1e-3f;

// Meets each object whose box the ray crosses with the exact ray test.
struct RayCallback : btBroadphaseRayCallback {
  // The inverse direction, signs and length set here drive Bullet's box test, so from and to must
  // differ, or there is no direction. A segment of (0, 3, 4) gives direction (0, 0.6, 0.8) and
  // length 5.
  RayCallback(const ObjectFilter& f, const btVector3& a, const btVector3& b)
      : filter(f), from(a), to(b) {
    const btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      // A zero component would divide by zero; the huge value stands in for an infinite inverse.
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // One hit is shared by all the tests, and object changes with each true result, so ray_shape
    // must return true only when it has replaced hit.
    if (filter.accepts(o) &&
        ray_shape(o->getCollisionShape(), o->getWorldTransform(), from, to, hit))
      object = o;
    // The search goes on after a hit, because boxes do not come in order of distance.
    return true;
  }

  // Held by reference, so the filter must outlive the callback.
  const ObjectFilter& filter;
  btVector3 from, to;
  RayShapeHit hit;
  const btCollisionObject* object = nullptr;
};

}  // namespace

bool ObjectFilter::accepts(const btCollisionObject* o) const {
  if (o == self) return false;
  const PhysicsEntry* e = entry_of(o);
  const CollisionObject3D* n = e->node;
  // Only the object's layer counts here, not its own mask: layer 4 passes mask 6, layer 1 does
  // not.
  if ((n->collision_layer & mask) == 0) return false;
  if (e->kind == CollisionObject3D::Kind::Area) {
    if (!areas || !static_cast<const Area3D*>(n)->monitorable) return false;
  } else if (!bodies) {
    return false;
  }
  for (const CollisionObject3D* x : exclude)
    if (x == n) return false;
  return true;
}

btScalar SweepCallback::addSingleResult(btCollisionWorld::LocalConvexResult& r,
                                        bool normal_in_world) {
  btVector3 n = normal_in_world
                    ? r.m_hitNormalLocal
                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  if (n.length2() > 0) n.normalize();
  // Moving along (1, 0, 0), a floor normal (0, 1, 0) gives 0 and is skipped, while a wall normal
  // (-1, 0, 0) gives -1 and counts. Returning the old fraction leaves farther hits in play.
  if (skip && n.dot(direction) > -GRAZING) return m_closestHitFraction;
  m_closestHitFraction = r.m_hitFraction;
  object = r.m_hitCollisionObject;
  normal = n;
  point = r.m_hitPointLocal;  // Bullet gives the point of a sweep in world space
  return r.m_hitFraction;
}

RayHit PhysicsWorld::intersect_ray(const glm::vec3& from, const glm::vec3& to,
                                   const QueryFilter& filter) {
  ensure_synced();
  RayHit hit;
  if (glm::length(to - from) < 1e-7f) return hit;
  const ObjectFilter f{filter.mask, filter.bodies, filter.areas, filter.exclude, nullptr};
  RayCallback cb(f, to_bt(from), to_bt(to));
  impl_->broadphase.rayTest(cb.from, cb.to, cb);
  if (!cb.object) return hit;
  hit.collider = entry_of(cb.object)->node;
  hit.fraction = cb.hit.fraction;
  hit.point = from + (to - from) * hit.fraction;
  hit.normal = glm::normalize(to_glm(cb.hit.normal));
  return hit;
}

float PhysicsWorld::cast_sphere(const glm::vec3& from, const glm::vec3& to, float radius,
                                const QueryFilter& filter) {
  ensure_synced();
  if (glm::length(to - from) < 1e-7f) return 1.0f;
  const ObjectFilter f{filter.mask, filter.bodies, filter.areas, filter.exclude, nullptr};
  btSphereShape sphere(radius);
  SweepCallback cb(f, to_bt(glm::normalize(to - from)), false);
  // A sphere looks the same however it is turned, so only the origins differ.
  btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
  a.setOrigin(to_bt(from));
  b.setOrigin(to_bt(to));
  impl_->world.convexSweepTest(&sphere, a, b, cb);
  // A fraction of 0.25 over 8 units lets the centre travel 2.
  return cb.object ? float(cb.m_closestHitFraction) : 1.0f;
}

}  // namespace eng
