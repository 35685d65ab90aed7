#pragma once
// Exact ray tests against the world's shapes (boxes, spheres, Y-axis capsules, and compounds of
// them). A ray that starts inside a shape does not meet it.
#include <btBulletCollisionCommon.h>

namespace eng {

struct RayShapeHit {
  btScalar fraction = 1;      // along the segment
  btVector3 normal{0, 0, 0};  // in world terms, facing the ray
};

// The entry of the segment from `from` to `to` into `shape` placed at `place`, when it is nearer
// than `hit.fraction`; `hit` is updated then.
bool ray_shape(const btCollisionShape* shape, const btTransform& place, const btVector3& from,
               const btVector3& to, RayShapeHit& hit);

}  // namespace eng
