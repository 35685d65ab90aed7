#include "engine/render/internal/screen_bounds.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/matrix.hpp>

#include "engine/render/nodes.h"

namespace eng::gl {

bool screen_bounds(const glm::vec3* points, std::size_t n, const glm::mat4& view_proj,
                   glm::vec4& screen) {
  std::vector<glm::vec4> clip(n);
  for (std::size_t i = 0; i < n; ++i) clip[i] = view_proj * glm::vec4(points[i], 1.0f);
  // Wholly beyond one of the view's planes, it shows nowhere.
  for (int axis = 0; axis < 3; ++axis)
    for (const float sign : {-1.0f, 1.0f}) {
      bool beyond = true;
      for (std::size_t i = 0; i < n && beyond; ++i) beyond = sign * clip[i][axis] > clip[i].w;
      if (beyond) return false;
    }
  // The bounds of the part in front of the near plane: the points there, and where the lines
  // between those and the points behind cross it (the hull's edges among them).
  screen = glm::vec4(1.0f, 1.0f, -1.0f, -1.0f);
  auto take = [&screen](const glm::vec4& c) {
    const glm::vec2 p = glm::vec2(c) / std::max(c.w, 1e-6f);
    screen = glm::vec4(glm::min(glm::vec2(screen), p), glm::max(glm::vec2(screen.z, screen.w), p));
  };
  for (std::size_t i = 0; i < n; ++i) {
    const float di = clip[i].z + clip[i].w;  // from the near plane, in front when positive
    if (di < 0.0f) continue;
    take(clip[i]);
    for (std::size_t j = 0; j < n; ++j) {
      const float dj = clip[j].z + clip[j].w;
      if (dj < 0.0f) take(glm::mix(clip[i], clip[j], di / (di - dj)));
    }
  }
  screen = glm::clamp(screen, -1.0f, 1.0f);
  return screen.x < screen.z && screen.y < screen.w;
}

bool sky_on_screen(const std::vector<ShelterItem>& shelters, const glm::vec3& eye,
                   const glm::mat4& view_proj, glm::vec4& screen) {
  screen = glm::vec4(-1.0f, -1.0f, 1.0f, 1.0f);
  for (const ShelterItem& item : shelters) {
    const SkyShelter3D& s = *item.shelter;
    const glm::vec3 local = glm::vec3(glm::inverse(item.world) * glm::vec4(eye, 1.0f));
    if (glm::any(glm::greaterThanEqual(glm::abs(local), s.half))) continue;
    // Standing in it: the sky shows only through its openings.
    glm::vec4 through(1.0f, 1.0f, -1.0f, -1.0f);
    for (const SkyShelter3D::Box& b : s.openings) {
      std::array<glm::vec3, 8> corners;
      for (int i = 0; i < 8; ++i)
        corners[std::size_t(i)] = glm::vec3(
            item.world *
            glm::vec4(b.centre + b.half * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1),
                      1.0f));
      glm::vec4 part;
      if (!screen_bounds(corners.data(), corners.size(), view_proj, part)) continue;
      through = glm::vec4(glm::min(glm::vec2(through), glm::vec2(part)),
                          glm::max(glm::vec2(through.z, through.w), glm::vec2(part.z, part.w)));
    }
    screen = glm::vec4(glm::max(glm::vec2(screen), glm::vec2(through)),
                       glm::min(glm::vec2(screen.z, screen.w), glm::vec2(through.z, through.w)));
    if (!(screen.x < screen.z && screen.y < screen.w)) return false;
  }
  return true;
}

namespace {

// The face (corners in clip space, in order round it) cut to the part between the near and the
// far plane and put on the screen; false where nothing of it is left.
bool face_outline(const std::array<glm::vec4, 4>& corners, SkyHidingFace& face) {
  std::vector<glm::vec4> poly(corners.begin(), corners.end()), next;
  for (const float side : {1.0f, -1.0f}) {  // z + w >= 0, then w - z >= 0
    next.clear();
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const glm::vec4& a = poly[i];
      const glm::vec4& b = poly[(i + 1) % poly.size()];
      const float da = a.w + side * a.z, db = b.w + side * b.z;
      if (da >= 0.0f) next.push_back(a);
      if ((da >= 0.0f) != (db >= 0.0f)) next.push_back(glm::mix(a, b, da / (da - db)));
    }
    poly.swap(next);
    if (poly.size() < 3) return false;
  }
  face.n = 0;
  for (const glm::vec4& c : poly) {
    if (c.w <= 1e-6f) return false;
    face.p[face.n++] = glm::vec2(c) / c.w;  // a quad cut by two planes keeps at most six
  }
  // Convex: which way it turns decides which side of each edge is inside.
  float turn = 0.0f;
  for (std::size_t i = 0; i < face.n; ++i) {
    const glm::vec2 e = face.p[(i + 1) % face.n] - face.p[i];
    const glm::vec2 f = face.p[(i + 2) % face.n] - face.p[(i + 1) % face.n];
    turn += e.x * f.y - e.y * f.x;
  }
  if (std::abs(turn) < 1e-9f) return false;
  face.sign = turn > 0.0f ? 1.0f : -1.0f;
  return true;
}

// The rows y (lo, hi) in which the face holds the whole row from column x0 to x1; lo > hi where
// none. A row's stretch is inside where both its ends lie on the inner side of every edge; each
// edge bounds y from one side at each end.
glm::vec2 face_rows(const SkyHidingFace& face, float x0, float x1) {
  const glm::vec2 none(1.0f, -1.0f);
  glm::vec2 rows(-1.0f, 1.0f);
  for (std::size_t i = 0; i < face.n; ++i) {
    const glm::vec2 a = face.p[i], e = face.p[(i + 1) % face.n] - a;
    for (const float x : {x0, x1}) {
      // sign (e.x (y - a.y) - e.y (x - a.x)) >= 0
      const float slope = face.sign * e.x, at = -face.sign * e.y * (x - a.x);
      if (slope > 0.0f)
        rows.x = std::max(rows.x, a.y - at / slope);
      else if (slope < 0.0f)
        rows.y = std::min(rows.y, a.y - at / slope);
      else if (at < 0.0f)
        return none;
    }
  }
  return rows;
}

}  // namespace

std::vector<SkyHidingFace> sky_hiding_faces(const std::vector<DrawItem>& draws,
                                            const std::vector<RegisteredMesh>& meshes,
                                            const std::vector<Material>& materials,
                                            const glm::vec3& eye, const glm::mat4& view_proj,
                                            float least_radius) {
  std::vector<SkyHidingFace> faces;
  for (const DrawItem& d : draws) {
    if (d.radius < least_radius || d.transparent || d.fade < 1.0f) continue;
    if (meshes[d.mesh].mesh.kind != PrimitiveMesh::Kind::Box) continue;
    if (materials[d.material].transparent) continue;
    const glm::vec3 half = 0.5f * meshes[d.mesh].mesh.size, mid = meshes[d.mesh].centre;
    const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(d.model)));
    for (int axis = 0; axis < 3; ++axis)
      for (const float out : {-1.0f, 1.0f}) {
        // The face, if the eye sees its front (the side it faces).
        glm::vec3 n(0.0f);
        n[axis] = out;
        const glm::vec3 centre = glm::vec3(d.model * glm::vec4(mid + n * half, 1.0f));
        if (glm::dot(eye - centre, normals * n) <= 0.0f) continue;
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        std::array<glm::vec4, 4> corners;
        for (std::size_t k = 0; k < 4; ++k) {
          glm::vec3 local = n * half;
          local[u] = su[k] * half[u];
          local[v] = sv[k] * half[v];
          corners[k] = view_proj * (d.model * glm::vec4(mid + local, 1.0f));
        }
        SkyHidingFace face;
        if (face_outline(corners, face)) faces.push_back(face);
      }
  }
  return faces;
}

float rows_hidden_below(const std::vector<SkyHidingFace>& faces, float x0, float x1) {
  std::vector<glm::vec2> spans;
  for (const SkyHidingFace& face : faces) {
    const glm::vec2 rows = face_rows(face, x0, x1);
    if (rows.x < rows.y) spans.push_back(rows);
  }
  // From the bottom up, as far as the faces' spans reach one after the other.
  std::sort(spans.begin(), spans.end(),
            [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
  float top = -1.0f;
  for (const glm::vec2& s : spans) {
    if (s.x > top) break;
    top = std::max(top, s.y);
  }
  return top;
}

float rows_hidden_below(const std::vector<DrawItem>& draws,
                        const std::vector<RegisteredMesh>& meshes,
                        const std::vector<Material>& materials, const glm::vec3& eye,
                        const glm::mat4& view_proj, float least_radius, float x0, float x1) {
  return rows_hidden_below(sky_hiding_faces(draws, meshes, materials, eye, view_proj, least_radius),
                           x0, x1);
}

std::array<int, 4> screen_pixels(const glm::vec4& screen, int width, int height) {
  const glm::vec4 s = (screen * 0.5f + 0.5f) * glm::vec4(width, height, width, height);
  const int x0 = std::max(int(std::floor(s.x)) - 1, 0), y0 = std::max(int(std::floor(s.y)) - 1, 0);
  const int x1 = std::min(int(std::ceil(s.z)) + 1, width);
  const int y1 = std::min(int(std::ceil(s.w)) + 1, height);
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

}  // namespace eng::gl
