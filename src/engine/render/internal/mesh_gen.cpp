#include "engine/render/internal/mesh_gen.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>

namespace eng {
namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;
constexpr float HALF_PI = 0.5f * std::numbers::pi_v<float>;

class Builder {
 public:
  explicit Builder(MeshData& out) : out_(out) {}

  std::uint32_t vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    out_.vertices.push_back({p, n, uv});
    return std::uint32_t(out_.vertices.size() - 1);
  }
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    out_.indices.insert(out_.indices.end(), {a, b, c});
  }

  // A grid of (rows + 1) x (cols + 1) vertices starting at `first`, row by row, where seen from
  // outside the columns run to the right and the rows run down. Where the top (or bottom) row
  // collapses to a pole, the triangle that would have two corners there is left out.
  void grid(std::uint32_t first, int rows, int cols, bool top_pole = false,
            bool bottom_pole = false) {
    const std::uint32_t stride = std::uint32_t(cols + 1);
    for (int j = 0; j < rows; ++j) {
      for (int i = 0; i < cols; ++i) {
        const std::uint32_t a = first + std::uint32_t(j) * stride + std::uint32_t(i);  // top left
        const std::uint32_t b = a + stride;  // bottom left
        const std::uint32_t c = b + 1;       // bottom right
        const std::uint32_t d = a + 1;       // top right
        if (!(bottom_pole && j == rows - 1)) triangle(a, b, c);
        if (!(top_pole && j == 0)) triangle(a, c, d);
      }
    }
  }

  // A flat disc of `sides` rim points at height y, facing up or down, its texture coordinates
  // a planar projection of x and z.
  void disc(float y, float radius, int sides, bool up) {
    const glm::vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
    const std::uint32_t centre = vertex({0.0f, y, 0.0f}, n, {0.5f, 0.5f});
    for (int i = 0; i < sides; ++i) {
      const float t = TAU * float(i) / float(sides);
      const float s = std::sin(t), c = std::cos(t);
      vertex({radius * s, y, radius * c}, n, {0.5f + 0.5f * s, 0.5f + 0.5f * (up ? -c : c)});
    }
    for (int i = 0; i < sides; ++i) {
      const std::uint32_t p = centre + 1 + std::uint32_t(i);
      const std::uint32_t q = centre + 1 + std::uint32_t((i + 1) % sides);
      if (up)
        triangle(centre, p, q);
      else
        triangle(centre, q, p);
    }
  }

  std::uint32_t next() const { return std::uint32_t(out_.vertices.size()); }

 private:
  MeshData& out_;
};

// A point on the side of a body of revolution: angle t around the y axis, 0 at +z, growing
// toward +x.
glm::vec3 around(float t, float radius, float y) {
  return {radius * std::sin(t), y, radius * std::cos(t)};
}

void make_box(const PrimitiveMesh& m, Builder& b) {
  struct Face {
    glm::vec3 n, right, up;
    int right_axis, up_axis;  // the box axes that the face's u and v run along
  };
  static constexpr Face FACES[6] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 0, 1},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, 0, 1},
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 2, 1}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 2, 1},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 0, 2}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 0, 2},
  };
  const glm::vec3 h = 0.5f * m.size;
  for (const Face& f : FACES) {
    const glm::vec3 c = f.n * h, r = f.right * h, u = f.up * h;
    const float u0 = m.uv_origin[f.right_axis], du = m.uv_span[f.right_axis];
    const float v0 = m.uv_origin[f.up_axis], dv = m.uv_span[f.up_axis];
    const std::uint32_t first = b.next();
    b.vertex(c - r + u, f.n, {u0, v0});
    b.vertex(c + r + u, f.n, {u0 + du, v0});
    b.vertex(c - r - u, f.n, {u0, v0 + dv});
    b.vertex(c + r - u, f.n, {u0 + du, v0 + dv});
    b.grid(first, 1, 1);
  }
}

void make_cylinder(const PrimitiveMesh& m, Builder& b) {
  const int sides = std::max(3, m.radial_segments);
  const int bands = std::max(1, m.rings);
  const float h = m.height;
  const float rt = m.top_radius, rb = m.bottom_radius;
  const std::uint32_t first = b.next();
  for (int j = 0; j <= bands; ++j) {
    const float v = float(j) / float(bands);
    const float y = 0.5f * h - v * h;
    const float r = rt + (rb - rt) * v;
    for (int i = 0; i <= sides; ++i) {
      const float t = TAU * float(i) / float(sides);
      // The side leans by the difference of the radii over the height.
      const glm::vec3 n = glm::normalize(glm::vec3(h * std::sin(t), rb - rt, h * std::cos(t)));
      b.vertex(around(t, r, y), n, {float(i) / float(sides), v});
    }
  }
  b.grid(first, bands, sides, rt <= 0.0f, rb <= 0.0f);  // a cone's apex is a pole
  if (rt > 0.0f) b.disc(0.5f * h, rt, sides, true);
  if (rb > 0.0f) b.disc(-0.5f * h, rb, sides, false);
}

// The outward normal of the ellipsoid with radius r in x and z and half-height c, at p.
glm::vec3 ellipsoid_normal(const glm::vec3& p, float r, float c) {
  const glm::vec3 g(p.x / (r * r), p.y / (c * c), p.z / (r * r));
  const float len = glm::length(g);
  return len > 0.0f ? g / len : glm::vec3(0, p.y >= 0.0f ? 1.0f : -1.0f, 0);
}

void make_sphere(const PrimitiveMesh& m, Builder& b) {
  const int sides = std::max(3, m.radial_segments);
  const float r = m.radius, c = 0.5f * m.height;
  const bool dome = m.hemisphere;
  const int bands = dome ? std::max(1, m.rings) : std::max(2, m.rings);
  const float reach = dome ? HALF_PI : std::numbers::pi_v<float>;  // polar angle of the last row
  const std::uint32_t first = b.next();
  for (int j = 0; j <= bands; ++j) {
    const float v = float(j) / float(bands);
    const float phi = reach * v;
    const float ring = r * std::sin(phi);
    const float y = c * std::cos(phi);
    for (int i = 0; i <= sides; ++i) {
      const float t = TAU * float(i) / float(sides);
      const glm::vec3 p = around(t, ring, y);
      // At the poles the ring collapses: take the normal straight up or down.
      const glm::vec3 n = (j == 0 || (!dome && j == bands)) ? glm::vec3(0, j == 0 ? 1.0f : -1.0f, 0)
                                                            : ellipsoid_normal(p, r, c);
      b.vertex(p, n, {float(i) / float(sides), v});
    }
  }
  b.grid(first, bands, sides, true, !dome);
  if (dome) b.disc(0.0f, r, sides, false);
}

void make_capsule(const PrimitiveMesh& m, Builder& b) {
  const int sides = std::max(3, m.radial_segments);
  const int cap_bands = std::max(1, m.rings);
  const float r = m.radius;
  const float straight = std::max(0.0f, m.height - 2.0f * r);
  const float top = 0.5f * straight;  // centre of the upper cap; the lower one is at -top
  // Texture v runs along the profile's length: two quarter circles and the straight part.
  const float profile = std::numbers::pi_v<float> * r + straight;
  const std::uint32_t first = b.next();
  const int rows = 2 * cap_bands + 1;
  for (int j = 0; j <= rows; ++j) {
    const bool upper = j <= cap_bands;
    const float phi = upper ? HALF_PI * float(j) / float(cap_bands)
                            : HALF_PI + HALF_PI * float(j - cap_bands - 1) / float(cap_bands);
    const float centre = upper ? top : -top;
    const float along = (upper ? 0.0f : straight) + phi * r;
    const float v = profile > 0.0f ? along / profile : 0.0f;
    for (int i = 0; i <= sides; ++i) {
      const float t = TAU * float(i) / float(sides);
      const glm::vec3 n = around(t, std::sin(phi), std::cos(phi));
      b.vertex(glm::vec3(0, centre, 0) + r * n, n, {float(i) / float(sides), v});
    }
  }
  b.grid(first, rows, sides, true, true);
}

void make_torus(const PrimitiveMesh& m, Builder& b) {
  const int around_axis = std::max(3, m.radial_segments);
  const int around_tube = std::max(3, m.rings);
  const float centre = 0.5f * (m.inner_radius + m.outer_radius);
  const float tube = 0.5f * (m.outer_radius - m.inner_radius);
  const std::uint32_t first = b.next();
  // Rows go round the tube starting at its outer equator and heading down, columns round the axis.
  for (int j = 0; j <= around_tube; ++j) {
    const float beta = -TAU * float(j) / float(around_tube);
    for (int i = 0; i <= around_axis; ++i) {
      const float t = TAU * float(i) / float(around_axis);
      const glm::vec3 n = around(t, std::cos(beta), std::sin(beta));
      const glm::vec3 p = around(t, centre, 0.0f) + tube * n;
      b.vertex(p, n, {float(i) / float(around_axis), float(j) / float(around_tube)});
    }
  }
  b.grid(first, around_tube, around_axis);
}

}  // namespace

MeshData generate_mesh(const PrimitiveMesh& mesh) {
  MeshData out;
  Builder b(out);
  switch (mesh.kind) {
    case PrimitiveMesh::Kind::Box:
      make_box(mesh, b);
      break;
    case PrimitiveMesh::Kind::Cylinder:
      make_cylinder(mesh, b);
      break;
    case PrimitiveMesh::Kind::Sphere:
      make_sphere(mesh, b);
      break;
    case PrimitiveMesh::Kind::Capsule:
      make_capsule(mesh, b);
      break;
    case PrimitiveMesh::Kind::Torus:
      make_torus(mesh, b);
      break;
  }
  if (!out.vertices.empty()) {
    out.min = out.max = out.vertices.front().position;
    for (const MeshVertex& v : out.vertices) {
      out.min = glm::min(out.min, v.position);
      out.max = glm::max(out.max, v.position);
    }
  }
  return out;
}

}  // namespace eng
