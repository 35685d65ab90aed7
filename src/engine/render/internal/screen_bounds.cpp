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
            item.world * glm::vec4(b.centre + b.half * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1,
                                                                  i & 4 ? 1 : -1),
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

std::array<int, 4> screen_pixels(const glm::vec4& screen, int width, int height) {
  const glm::vec4 s = (screen * 0.5f + 0.5f) * glm::vec4(width, height, width, height);
  const int x0 = std::max(int(std::floor(s.x)) - 1, 0), y0 = std::max(int(std::floor(s.y)) - 1, 0);
  const int x1 = std::min(int(std::ceil(s.z)) + 1, width);
  const int y1 = std::min(int(std::ceil(s.w)) + 1, height);
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

}  // namespace eng::gl
