/*
 * Builds a camera's view and projection matrices and uses them to find the pixel a world point
 * lands on. The Camera3D overload only passes the node's settings on, so the limits on angle and
 * planes are applied in one place.
 */
#include "engine/render/camera_math.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include "engine/render/nodes.h"

namespace eng {

CameraMatrices camera_matrices(const glm::mat4& camera_world, float fov_deg, float near_plane,
                               float far_plane, float h_offset, float v_offset, float aspect) {
  CameraMatrices m;
  m.eye_world = glm::translate(camera_world, glm::vec3(h_offset, v_offset, 0.0f));
  m.view = glm::inverse(m.eye_world);
  m.fov_y = glm::radians(std::clamp(fov_deg, 1.0f, 179.0f));
  m.near_plane = std::max(near_plane, 1e-4f);
  // Keeps the depth range from collapsing: near 0 and far 0 become 0.0001 and 0.0002.
  m.far_plane = std::max(far_plane, m.near_plane * 2.0f);
  m.proj = glm::perspective(m.fov_y, aspect, m.near_plane, m.far_plane);
  m.view_proj = m.proj * m.view;
  m.eye = glm::vec3(m.eye_world[3]);
  return m;
}

CameraMatrices camera_matrices(const Camera3D& c, float aspect) {
  return camera_matrices(c.global_transform(), c.fov_deg, c.near_plane, c.far_plane, c.h_offset,
                         c.v_offset, aspect);
}

bool project_to_pixel(const CameraMatrices& m, const glm::vec3& p, int width, int height,
                      glm::vec2& pixel) {
  const glm::vec4 clip = m.view_proj * glm::vec4(p, 1.0f);
  // Dividing by a negative w would mirror a point behind the eye into the picture.
  if (clip.w <= 0.0f) return false;
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  // NDC y points up, pixel y down: in a 200 x 100 image, ndc (0.5, 0.5) gives (150, 25).
  pixel = {(ndc.x * 0.5f + 0.5f) * float(width), (0.5f - ndc.y * 0.5f) * float(height)};
  return true;
}

}  // namespace eng
