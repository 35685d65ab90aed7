#include "engine/render/internal/shadow_fit.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace eng {

ShadowView fit_shadow(const ShadowRequest& r) {
  ShadowView out;
  // A sphere round the point the view turns about: the same whichever way the view looks, so
  // that turning keeps the map.
  const glm::vec3 centre = r.centre;
  const float radius = std::max(r.radius, 0.01f);

  // The light's frame: x and y across the map, z along the light's travel.
  const glm::vec3 dir = glm::normalize(r.light_direction);
  const glm::vec3 helper = std::abs(dir.y) > 0.99f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  const glm::vec3 right = glm::normalize(glm::cross(helper, dir));
  const glm::vec3 up = glm::cross(dir, right);

  const float size = float(std::max(1, r.map_size));
  const float snap = float(std::clamp(r.snap_texels, 1, std::max(1, r.map_size / 16)));
  const float covered = snap > 1.0f ? radius / (1.0f - 3.0f * snap / size) : radius;
  const float texel = 2.0f * covered / size;
  const float step = snap * texel;
  glm::vec3 c(glm::dot(centre, right), glm::dot(centre, up), glm::dot(centre, dir));
  // The far casters toward the sun bound the depth range, from the centre as it is: where the
  // casters stand still, so does that bound, while the centre moves.
  const float casters_from = c.z - r.caster_reach;
  c.x = std::floor(c.x / step) * step;
  c.y = std::floor(c.y / step) * step;
  float z_near, z_far;
  if (snap > 1.0f) {
    // Depth moves in coarser steps still: the range has room, and each step redraws the map.
    const float depth_step = 4.0f * step;
    c.z = std::floor(c.z / depth_step) * depth_step;
    z_near = std::floor(std::min(c.z - covered, casters_from) / step) * step;
    z_far = c.z + covered + depth_step;
  } else {
    z_near = c.z - std::max(radius, r.caster_reach);
    z_far = c.z + radius;
  }

  // World to light frame (rows right, up, dir), then the box to clip space.
  glm::mat4 light(1.0f);
  for (int i = 0; i < 3; ++i) {
    light[i][0] = right[i];
    light[i][1] = up[i];
    light[i][2] = dir[i];
  }
  glm::mat4 ortho(1.0f);
  ortho[0][0] = 1.0f / covered;
  ortho[1][1] = 1.0f / covered;
  ortho[2][2] = 2.0f / (z_far - z_near);
  ortho[3][0] = -c.x / covered;
  ortho[3][1] = -c.y / covered;
  ortho[3][2] = -(z_far + z_near) / (z_far - z_near);
  out.view_proj = ortho * light;

  glm::mat4 bias(0.5f);
  bias[3] = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
  out.to_map = bias * out.view_proj;
  out.centre = centre;
  out.radius = covered;
  out.texel = texel;
  return out;
}

}  // namespace eng
