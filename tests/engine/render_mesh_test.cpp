/*
 * Checks the CPU-side generation of primitive shapes and their reduction to shared unit shapes.
 * One table of shapes with expected counts and bounds feeds three tests: the first compares
 * generated data with those numbers, the second checks normals and winding against a point inside
 * each body, and the third rebuilds each shape from its unit mesh and scale. A last test compares
 * unit descriptions directly, to pin down which shapes may share one mesh and which may not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>
#include <string>
#include <vector>

#include "engine/render/internal/mesh_gen.h"
#include "engine/render/internal/unit_mesh.h"

namespace {

using eng::PrimitiveMesh;

// The expected numbers are worked out from the shape's parameters, independently of the generator.
// A change in tessellation therefore means working them out again.
struct Case {
  std::string name;
  PrimitiveMesh mesh;
  std::size_t vertices;
  std::size_t triangles;
  glm::vec3 min, max;
};

PrimitiveMesh dome(float r, float h, int seg, int rings) {
  return PrimitiveMesh::sphere(r, h, seg, rings, true);
}

// A row added here enters three tests at once. If the new shape does not hold the origin inside
// it, inside() needs a branch for it too.
std::vector<Case> cases() {
  const float c08 = 0.8f;
  // Side counts that miss the +-x directions reach less far there.
  const float hex_x = 0.5f * std::sin(glm::radians(60.0f));
  // 18 segments step by 20 degrees, so the rim vertices nearest +x lie at 80 and 100 degrees and
  // reach 0.152 * 0.985, about 0.150.
  const float dome_x = 0.152f * std::sin(glm::radians(80.0f));
  // One side is raised to three, 120 degrees apart starting at +z: x reaches 0.8 * 0.866, about
  // 0.693, while z runs from -0.4 to 0.8. Zero bands likewise become one.
  const float tri_x = c08 * std::sin(glm::radians(120.0f));
  return {
      {"box", PrimitiveMesh::box({2, 1, 4}), 24, 12, {-1, -0.5f, -2}, {1, 0.5f, 2}},
      // Side (s+1)(b+1) vertices and 2sb triangles; each cap a centre, s rim vertices, s triangles.
      {"hexagonal prism",
       PrimitiveMesh::cylinder(0.5f, 0.5f, 2, 6, 1),
       14 + 14,
       12 + 12,
       {-hex_x, -1, -0.5f},
       {hex_x, 1, 0.5f}},
      // The apex is a pole: no cap, and the top band loses one triangle per side.
      {"cone",
       PrimitiveMesh::cylinder(0, 1, 1, 8, 3),
       36 + 9,
       40 + 8,
       {-1, -0.5f, -1},
       {1, 0.5f, 1}},
      // Poles lose one triangle per segment: s (2 rings - 2).
      {"sphere", PrimitiveMesh::sphere(1, 2, 16, 8), 17 * 9, 16 * 14, {-1, -1, -1}, {1, 1, 1}},
      {"squashed sphere",
       PrimitiveMesh::sphere(0.145f, 0.31f, 20, 12),
       21 * 13,
       20 * 22,
       {-0.145f, -0.155f, -0.145f},
       {0.145f, 0.155f, 0.145f}},
      // The hair: the upper half of a sphere of height 0.24, standing on its base.
      {"dome",
       dome(0.152f, 0.24f, 18, 8),
       19 * 9 + 19,
       18 * 15 + 18,
       {-dome_x, 0, -0.152f},
       {dome_x, 0.12f, 0.152f}},
      {"capsule",
       PrimitiveMesh::capsule(0.23f, 0.78f, 16, 6),
       17 * 14,
       16 * (2 * 13 - 2),
       {-0.23f, -0.39f, -0.23f},
       {0.23f, 0.39f, 0.23f}},
      {"torus",
       PrimitiveMesh::torus(0.16f, 0.28f, 16, 8),
       17 * 9,
       2 * 16 * 8,
       {-0.28f, -0.06f, -0.28f},
       {0.28f, 0.06f, 0.28f}},
      {"segments below the minimum",
       PrimitiveMesh::cylinder(c08, c08, 1, 1, 0),
       8 + 8,
       6 + 6,
       {-tri_x, -0.5f, -0.4f},
       {tri_x, 0.5f, c08}},
  };
}

// A point inside the body near v, from which the outward normal at v must point away.
glm::vec3 inside(const PrimitiveMesh& m, const glm::vec3& v) {
  // The origin lies in the torus's hole, so take the nearest point on the circle through the
  // middle of the tube. Radii 0.16 and 0.28 put that circle at 0.22.
  if (m.kind == PrimitiveMesh::Kind::Torus) {
    const glm::vec2 flat(v.x, v.z);
    const float centre = 0.5f * (m.inner_radius + m.outer_radius);
    const glm::vec2 c = glm::normalize(flat) * centre;
    return {c.x, 0, c.y};
  }
  // The dome's base lies in the plane y = 0, where the origin would give its downward normals a
  // dot product of zero. A point slightly above the base keeps it positive.
  if (m.kind == PrimitiveMesh::Kind::Sphere && m.hemisphere) return {0, 0.05f * m.height, 0};
  // The nearest point on the segment joining the two cap centres. For radius 0.23 and height 0.78
  // it spans y from -0.16 to 0.16.
  if (m.kind == PrimitiveMesh::Kind::Capsule) {
    const float top = 0.5f * m.height - m.radius;
    return {0, glm::clamp(v.y, -top, top), 0};
  }
  return glm::vec3(0);
}

TEST(RenderMesh, CountsAndBoundsFollowTheDescription) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const eng::MeshData d = eng::generate_mesh(c.mesh);
    EXPECT_EQ(d.vertices.size(), c.vertices);
    EXPECT_EQ(d.triangle_count(), c.triangles);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(d.min[k], c.min[k], 1e-5f) << "axis " << k;
      EXPECT_NEAR(d.max[k], c.max[k], 1e-5f) << "axis " << k;
    }
    // An index past the end would read outside the vertex array in the tests that follow indices.
    for (std::uint32_t i : d.indices) ASSERT_LT(i, d.vertices.size());
  }
}

TEST(RenderMesh, NormalsPointOutwardAndFrontFacesWindCounterClockwise) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const eng::MeshData d = eng::generate_mesh(c.mesh);
    for (const eng::MeshVertex& v : d.vertices) {
      ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      ASSERT_GT(glm::dot(v.normal, v.position - inside(c.mesh, v.position)), 0.0f)
          << "vertex at " << v.position.x << ", " << v.position.y << ", " << v.position.z;
    }
    for (std::size_t t = 0; t < d.indices.size(); t += 3) {
      const eng::MeshVertex& a = d.vertices[d.indices[t]];
      const eng::MeshVertex& b = d.vertices[d.indices[t + 1]];
      const eng::MeshVertex& e = d.vertices[d.indices[t + 2]];
      // The cross product follows the index order, so swapping two indices of a triangle flips its
      // sign.
      const glm::vec3 face = glm::cross(b.position - a.position, e.position - a.position);
      ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << t / 3;
      // Counter-clockwise seen from outside: the winding's normal agrees with the surface's.
      ASSERT_GT(glm::dot(face, a.normal + b.normal + e.normal), 0.0f) << "triangle " << t / 3;
    }
  }
}

TEST(RenderMesh, UnitMeshStretchedBackIsTheSameSurface) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const eng::UnitMesh u = eng::unit_mesh(c.mesh);
    const eng::MeshData want = eng::generate_mesh(c.mesh);
    const eng::MeshData got = eng::generate_mesh(u.mesh);
    ASSERT_EQ(got.vertices.size(), want.vertices.size());
    ASSERT_EQ(got.indices, want.indices);
    // Normals take the inverse transpose: for a scale of (2, 1, 4) that is (0.5, 1, 0.25),
    // followed by normalizing. A scale with a zero component has no inverse, so the table must
    // hold no such shape.
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(
        glm::vec3(u.scale.x, 0, 0), glm::vec3(0, u.scale.y, 0), glm::vec3(0, 0, u.scale.z))));
    for (std::size_t i = 0; i < got.vertices.size(); ++i) {
      const glm::vec3 p = got.vertices[i].position * u.scale;
      const glm::vec3 n = glm::normalize(normal_matrix * got.vertices[i].normal);
      ASSERT_LT(glm::length(p - want.vertices[i].position), 1e-5f) << "vertex " << i;
      ASSERT_LT(glm::length(n - want.vertices[i].normal), 1e-4f) << "normal " << i;
      // Compared exactly: texture coordinates must not depend on the stretch.
      ASSERT_EQ(got.vertices[i].uv, want.vertices[i].uv);
    }
  }
}

TEST(RenderMesh, ShapesOfOneKindShareTheirUnitMesh) {
  using eng::unit_mesh;
  EXPECT_EQ(unit_mesh(PrimitiveMesh::box({300, 1, 300})).mesh,
            unit_mesh(PrimitiveMesh::box({0.42f, 0.14f, 0.28f})).mesh);
  EXPECT_EQ(unit_mesh(PrimitiveMesh::cylinder(13, 13, 0.12f, 40)).mesh,
            unit_mesh(PrimitiveMesh::cylinder(0.2f, 0.2f, 3, 40)).mesh);
  // The height need not be twice the radius; a squashed sphere is still an axis-scaled unit
  // sphere.
  EXPECT_EQ(unit_mesh(PrimitiveMesh::sphere(0.3f, 0.6f)).mesh,
            unit_mesh(PrimitiveMesh::sphere(2, 1)).mesh);
  // Different side counts, tapers or a dome are different surfaces.
  EXPECT_NE(unit_mesh(PrimitiveMesh::cylinder(1, 1, 1, 40)).mesh,
            unit_mesh(PrimitiveMesh::cylinder(1, 1, 1, 16)).mesh);
  // Scaling along the axes keeps the ratio of top to bottom radius, so 0.075 to 0.09 cannot come
  // from a straight cylinder.
  EXPECT_NE(unit_mesh(PrimitiveMesh::cylinder(0.075f, 0.09f, 0.1f)).mesh,
            unit_mesh(PrimitiveMesh::cylinder(1, 1, 1)).mesh);
  EXPECT_NE(unit_mesh(PrimitiveMesh::sphere(1, 2, 16, 8, true)).mesh,
            unit_mesh(PrimitiveMesh::sphere(1, 2, 16, 8)).mesh);
  // A flat box cannot be stretched back from a unit one: it keeps its own description.
  EXPECT_EQ(unit_mesh(PrimitiveMesh::box({1, 0, 1})).scale, glm::vec3(1.0f));
}

}  // namespace
