/*
 * Builds mesh descriptions and hashes them by value; no vertices are made here. Each factory
 * starts from the struct's defaults and sets only fields its kind uses, so the untouched ones
 * agree between two descriptions of a kind and cannot set them apart.
 */
#include "engine/render/mesh.h"

#include <cstdint>

#include "engine/core/value_hash.h"

namespace eng {

PrimitiveMesh PrimitiveMesh::box(const glm::vec3& size) {
  PrimitiveMesh m;
  m.kind = Kind::Box;
  m.size = size;
  return m;
}

PrimitiveMesh PrimitiveMesh::box_part(const glm::vec3& size, const glm::vec3& uv_origin,
                                      const glm::vec3& uv_span) {
  PrimitiveMesh m = box(size);
  m.uv_origin = uv_origin;
  m.uv_span = uv_span;
  return m;
}

PrimitiveMesh PrimitiveMesh::cylinder(float top, float bottom, float height, int sides, int rings) {
  PrimitiveMesh m;
  m.kind = Kind::Cylinder;
  m.top_radius = top;
  m.bottom_radius = bottom;
  m.height = height;
  m.radial_segments = sides;
  m.rings = rings;
  return m;
}

PrimitiveMesh PrimitiveMesh::capsule(float radius, float height, int radial, int rings) {
  PrimitiveMesh m;
  m.kind = Kind::Capsule;
  m.radius = radius;
  m.height = height;
  m.radial_segments = radial;
  m.rings = rings;
  return m;
}

PrimitiveMesh PrimitiveMesh::sphere(float radius, float height, int radial, int rings,
                                    bool hemisphere) {
  PrimitiveMesh m;
  m.kind = Kind::Sphere;
  m.radius = radius;
  m.height = height;
  m.radial_segments = radial;
  m.rings = rings;
  m.hemisphere = hemisphere;
  return m;
}

// The torus borrows the shared counts: `rings`, the steps around the ring, goes to
// radial_segments, and `ring_segments`, around the tube, goes to rings.
PrimitiveMesh PrimitiveMesh::torus(float inner, float outer, int rings, int ring_segments) {
  PrimitiveMesh m;
  m.kind = Kind::Torus;
  m.inner_radius = inner;
  m.outer_radius = outer;
  m.radial_segments = rings;
  m.rings = ring_segments;
  return m;
}

// Mixes the fields of every kind, as the defaulted operator== compares them all. A field added to
// the struct joins the comparison by itself but the hash only if added here; left out, it costs
// collisions, not wrong matches.
std::size_t PrimitiveMeshHash::operator()(const PrimitiveMesh& m) const {
  ValueHash h;
  h.mix(std::uint64_t(m.kind));
  for (float f : {m.size.x, m.size.y, m.size.z, m.top_radius, m.bottom_radius, m.radius, m.height,
                  m.inner_radius, m.outer_radius, m.uv_origin.x, m.uv_origin.y, m.uv_origin.z,
                  m.uv_span.x, m.uv_span.y, m.uv_span.z})
    h.mix_float(f);
  h.mix(std::uint64_t(m.radial_segments));
  h.mix(std::uint64_t(m.rings));
  h.mix(m.hemisphere ? 1u : 0u);
  return h.value();
}

}  // namespace eng
