#include "engine/render/internal/shadow_fit.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace eng {

ShadowView fit_shadow(const ShadowRequest& r) {
  ShadowView out;
  const glm::vec3 cam_pos(r.camera_world[3]);
  glm::vec3 cam_fwd = -glm::vec3(r.camera_world[2]);
  cam_fwd = glm::length(cam_fwd) > 0.0f ? glm::normalize(cam_fwd) : glm::vec3(0, 0, -1);

  // The slice of the view from the near plane to the shadow distance: its corners lie k times
  // their depth off the axis; the smallest sphere around them sits on the axis.
  const float n = r.near_plane, f = std::max(r.distance, r.near_plane + 0.01f);
  const float tv = std::tan(0.5f * r.fov_y), th = tv * r.aspect;
  const float k2 = tv * tv + th * th;
  const float zc = std::min(f, 0.5f * (f + n) * (1.0f + k2));
  const float radius =
      std::sqrt(std::max((f - zc) * (f - zc) + f * f * k2, (zc - n) * (zc - n) + n * n * k2));
  const glm::vec3 centre = cam_pos + cam_fwd * zc;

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
  c.x = std::floor(c.x / step) * step;
  c.y = std::floor(c.y / step) * step;
  if (snap > 1.0f) c.z = std::floor(c.z / step) * step;
  const float reach_back =
      snap > 1.0f ? std::ceil(std::max(covered, r.caster_reach) / step) * step
                  : std::max(radius, r.caster_reach);
  const float z_near = c.z - reach_back;
  const float z_far = c.z + (snap > 1.0f ? covered + step : radius);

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
