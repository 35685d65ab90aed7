#pragma once
// PrimitiveMesh: the description of a generated mesh. Equal descriptions share one GPU mesh.
#include <cstddef>
#include <functional>

#include <glm/vec3.hpp>

namespace eng {

struct PrimitiveMesh {
  enum class Kind { Box, Cylinder, Capsule, Sphere, Torus };

  Kind kind = Kind::Box;
  glm::vec3 size{1.0f};        // box: full extents
  float top_radius = 0.5f;     // cylinder
  float bottom_radius = 0.5f;  // cylinder
  float radius = 0.5f;         // sphere, capsule
  float height = 1.0f;  // cylinder, capsule (whole height), sphere (2 x radius unless squashed)
  float inner_radius = 0.5f;  // torus
  float outer_radius = 1.0f;  // torus
  int radial_segments = 16;   // around the axis (torus: around the ring)
  int rings = 8;              // along the height (torus: around the tube)
  bool hemisphere = false;    // sphere: only the upper half, a dome closed at its base
  // Box: the part of the texture its faces take, per axis of the box. A face's texture coordinate
  // along an axis runs over uv_origin + uv_span x 0..1 of it, so boxes cut from one large surface
  // can carry on its texture where they meet; the whole texture by default.
  glm::vec3 uv_origin{0.0f};
  glm::vec3 uv_span{1.0f};

  static PrimitiveMesh box(const glm::vec3& size);
  // A box taking the part [uv_origin, uv_origin + uv_span] of the texture along each axis.
  static PrimitiveMesh box_part(const glm::vec3& size, const glm::vec3& uv_origin,
                                const glm::vec3& uv_span);
  static PrimitiveMesh cylinder(float top_radius, float bottom_radius, float height, int sides = 16,
                                int rings = 1);
  static PrimitiveMesh capsule(float radius, float height, int radial_segments = 16, int rings = 8);
  static PrimitiveMesh sphere(float radius, float height, int radial_segments = 16, int rings = 8,
                              bool hemisphere = false);
  static PrimitiveMesh torus(float inner_radius, float outer_radius, int rings = 32,
                             int ring_segments = 16);

  bool operator==(const PrimitiveMesh&) const = default;
};

struct PrimitiveMeshHash {
  std::size_t operator()(const PrimitiveMesh& m) const;
};

}  // namespace eng
