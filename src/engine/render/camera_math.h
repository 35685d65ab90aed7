#pragma once
// The camera's view and projection exactly as the renderer draws them, for anything that must
// find where a world point lands on screen (tests, screen-space markers).
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace eng {

class Camera3D;

struct CameraMatrices {
  glm::mat4 view{1.0f};
  glm::mat4 proj{1.0f};
  glm::mat4 view_proj{1.0f};
  glm::mat4 eye_world{1.0f};  // the camera's frame moved by its view offsets
  glm::vec3 eye{0.0f};
  float fov_y = 1.0f;  // radians
  float near_plane = 0.05f;
  float far_plane = 4000.0f;
};

// From the camera's world transform and settings; the view offsets shift the eye along the
// camera's own x and y without turning it.
CameraMatrices camera_matrices(const glm::mat4& camera_world, float fov_deg, float near_plane,
                               float far_plane, float h_offset, float v_offset, float aspect);
CameraMatrices camera_matrices(const Camera3D& camera, float aspect);

// Where `p` lands in a width x height image, in pixels from the top-left; false when it lies
// behind the camera.
[[nodiscard]] bool project_to_pixel(const CameraMatrices& m, const glm::vec3& p, int width,
                                    int height, glm::vec2& pixel);

}  // namespace eng
