#pragma once
// Vertices and triangles of the primitive meshes, made on the CPU (no GL: usable headless).
// Every triangle is counter-clockwise seen from outside; normals point outward.
//
//   box       centred on the origin, full extents `size`; each face has its own four vertices and
//             texture coordinates 0..1 across it (v down).
//   cylinder  axis y, from -height/2 to +height/2, bottom and top radius; max(3, radial_segments)
//             sides and max(1, rings) bands along the height; a flat cap at each end whose radius
//             is above 0.
//   sphere    radius in x and z, `height` in y (an ellipsoid when height != 2 radius);
//             max(3, radial_segments) around, max(2, rings) bands from pole to pole.
//   dome      (sphere with `hemisphere`) the upper half of that sphere, standing on its flat base:
//             y from 0 to height/2, max(1, rings) bands from the top to the rim, closed by a disc
//             at y = 0 facing down.
//   capsule   axis y, whole height `height` (at least 2 radius), caps of `radius` with max(1,
//   rings)
//             bands each and one straight band between them.
//   torus     lying in the x-z plane around the y axis: the tube's centre runs at
//             (inner + outer) / 2 and its radius is (outer - inner) / 2; max(3, radial_segments)
//             steps around the axis, max(3, rings) around the tube.
#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/render/mesh.h"

namespace eng {

struct MeshVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
  glm::vec3 min{0.0f};                 // bounds of the vertices
  glm::vec3 max{0.0f};

  std::size_t triangle_count() const { return indices.size() / 3; }
};

MeshData generate_mesh(const PrimitiveMesh& mesh);

}  // namespace eng
