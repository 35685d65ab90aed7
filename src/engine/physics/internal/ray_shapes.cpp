/*
 * Solves for the point where a segment first enters a box, sphere, capsule or compound, without
 * Bullet's iterative casts. ray_shape moves the segment into the shape's frame, picks a test by
 * shape type and turns the normal back to world terms. Compounds recurse into their children with
 * the same hit, whose fraction only shrinks, so one hit can also be carried across several objects
 * to keep the nearest.
 */
#include "engine/physics/internal/ray_shapes.h"

#include <cmath>

namespace eng {
namespace {

// Each test works in the shape's own frame with the ray o + t d, t in [0, 1], and gives the entry
// t and the outward normal there.

bool ray_box(const btVector3& o, const btVector3& d, const btVector3& half, btScalar& t,
             btVector3& n) {
  // Clips the ray against three pairs of faces: it enters at the latest near crossing and leaves
  // at the earliest far one. With half extents of 1, o = (-3, 0, 0) and d = (4, 0, 0), x gives t1
  // = 0.5 and t2 = 1, so the hit is t = 0.5 with normal -x.
  btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces: there is no crossing to divide out, so the ray is either
    // between them throughout or misses the box.
    if (std::abs(d[i]) < btScalar(1e-12)) {
      if (std::abs(o[i]) > half[i]) return false;
      continue;
    }
    btScalar t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > enter) {
      enter = t1;
      axis = i;
    }
    leave = std::min(leave, t2);
  }
  // enter < 0: the ray starts inside, or the box lies behind it.
  if (axis < 0 || enter > leave || enter < 0 || enter > 1) return false;
  t = enter;
  n.setZero();
  n[axis] = d[axis] > 0 ? -1 : 1;
  return true;
}

bool ray_sphere(const btVector3& o, const btVector3& d, btScalar r, btScalar& t, btVector3& n) {
  // The smaller root of a t^2 + 2 b t + c = 0 is the entry. For r = 1, o = (0, 0, -3), d = (0, 0,
  // 4): a = 16, b = -12, c = 8, disc = 16, root = 0.5.
  const btScalar c = o.length2() - r * r;
  if (c < 0) return false;  // starts inside
  const btScalar a = d.length2(), b = o.dot(d);
  const btScalar disc = b * b - a * c;
  if (a <= 0 || disc < 0) return false;
  const btScalar root = (-b - std::sqrt(disc)) / a;
  if (root < 0 || root > 1) return false;
  t = root;
  n = (o + d * root) / r;
  return true;
}

bool ray_capsule(const btVector3& o, const btVector3& d, btScalar r, btScalar h, btScalar& t,
                 btVector3& n) {
  // The nearest point of the inner segment, so one distance test covers both the side and the
  // caps.
  const btVector3 axis_point(0, btClamped(o.y(), -h, h), 0);
  if ((o - axis_point).length2() < r * r) return false;  // starts inside
  bool found = false;
  // The side: x^2 + z^2 = r^2 between the caps.
  const btScalar a = d.x() * d.x() + d.z() * d.z();
  if (a > btScalar(1e-12)) {
    const btScalar b = o.x() * d.x() + o.z() * d.z();
    const btScalar c = o.x() * o.x() + o.z() * o.z() - r * r;
    const btScalar disc = b * b - a * c;
    if (disc >= 0) {
      const btScalar root = (-b - std::sqrt(disc)) / a;
      const btScalar y = o.y() + d.y() * root;
      if (root >= 0 && root <= 1 && std::abs(y) <= h) {
        t = root;
        n = btVector3(o.x() + d.x() * root, 0, o.z() + d.z() * root) / r;
        found = true;
      }
    }
  }
  // The caps, each only beyond its end of the axis.
  for (const btScalar end : {h, -h}) {
    btScalar tc;
    btVector3 nc;
    const btVector3 centre(0, end, 0);
    if (!ray_sphere(o - centre, d, r, tc, nc)) continue;
    const btScalar y = o.y() + d.y() * tc;
    // The half of an end sphere that faces the middle lies inside the capsule, so an entry there
    // is not on its surface.
    if ((end > 0 ? y < end : y > end) || (found && tc >= t)) continue;
    t = tc;
    n = nc;
    found = true;
  }
  return found;
}

}  // namespace

bool ray_shape(const btCollisionShape* shape, const btTransform& place, const btVector3& from,
               const btVector3& to, RayShapeHit& hit) {
  if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    bool any = false;
    // The recursive call stands left of ||, so later children are still tested after one has hit.
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      any = ray_shape(compound->getChildShape(i), place * compound->getChildTransform(i), from, to,
                      hit) ||
            any;
    return any;
  }
  const btVector3 o = place.invXform(from);
  // The transpose undoes the rotation because the basis has no scale; lengths are kept, so t is
  // the same fraction in both frames.
  const btVector3 d = place.getBasis().transpose() * (to - from);
  btScalar t = 1;
  btVector3 n(0, 0, 0);
  bool met = false;
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      met = ray_box(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), t, n);
      break;
    case SPHERE_SHAPE_PROXYTYPE:
      met = ray_sphere(o, d, static_cast<const btSphereShape*>(shape)->getRadius(), t, n);
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* capsule = static_cast<const btCapsuleShape*>(shape);
      met = ray_capsule(o, d, capsule->getRadius(), capsule->getHalfHeight(), t, n);
      break;
    }
    default:
      break;
  }
  if (!met || t >= hit.fraction) return false;
  hit.fraction = t;
  hit.normal = place.getBasis() * n;
  return true;
}

}  // namespace eng
