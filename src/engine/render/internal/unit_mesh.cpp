/*
 * Splits a mesh description into a unit-sized one and the scale that restores its size, so that
 * descriptions differing only in size can come out equal.
 */
#include "engine/render/internal/unit_mesh.h"

#include <algorithm>

namespace eng {

UnitMesh unit_mesh(const PrimitiveMesh& m) {
  constexpr float TINY = 1e-6f;
  switch (m.kind) {
    case PrimitiveMesh::Kind::Box:
      if (m.size.x > TINY && m.size.y > TINY && m.size.z > TINY)
        return {PrimitiveMesh::box_part(glm::vec3(1.0f), m.uv_origin, m.uv_span), m.size};
      break;
    case PrimitiveMesh::Kind::Cylinder: {
      // Dividing by the wider end keeps the taper and allows a cone's zero end: radii 0.5 and 2 at
      // height 3 become 0.25 and 1, scaled by (2, 3, 2).
      const float r = std::max(m.top_radius, m.bottom_radius);
      if (r > TINY && m.height > TINY)
        return {PrimitiveMesh::cylinder(m.top_radius / r, m.bottom_radius / r, 1.0f,
                                        m.radial_segments, m.rings),
                {r, m.height, r}};
      break;
    }
    case PrimitiveMesh::Kind::Sphere:
      // The unit sphere is 2 high, hence half the height.
      if (m.radius > TINY && m.height > TINY)
        return {PrimitiveMesh::sphere(1.0f, 2.0f, m.radial_segments, m.rings, m.hemisphere),
                {m.radius, 0.5f * m.height, m.radius}};
      break;
    case PrimitiveMesh::Kind::Capsule:
    case PrimitiveMesh::Kind::Torus:
      break;
  }
  return {m, glm::vec3(1.0f)};
}

}  // namespace eng
