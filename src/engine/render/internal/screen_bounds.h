#pragma once
// Where on the screen a part of the world can show: a light's reach, the sky seen out of a
// shelter. Bounds in the view's normalised coordinates (x0, y0, x1, y1 within -1..1), and the
// scissor rectangle of pixels that holds them.
#include <array>
#include <cstddef>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/render/internal/scene_collector.h"

namespace eng::gl {

// The bounds of the convex hull of `points` on the screen of `view_proj`, the part behind the
// near plane left out; false where none of it can show.
bool screen_bounds(const glm::vec3* points, std::size_t n, const glm::mat4& view_proj,
                   glm::vec4& screen);

// Where the sky can show from `eye`: out of every shelter it stands in, only through the
// openings. False where it can show nowhere; `screen` the whole screen outside shelters.
bool sky_on_screen(const std::vector<ShelterItem>& shelters, const glm::vec3& eye,
                   const glm::mat4& view_proj, glm::vec4& screen);

// A face of a large opaque box whose front the eye sees, on the screen (in -1..1), cut to the
// near and far planes: convex, turning the way `sign` says.
struct SkyHidingFace {
  std::array<glm::vec2, 6> p{};
  std::size_t n = 0;
  float sign = 1.0f;
};

// The faces of the large opaque boxes among `draws` (the ground seen from above it, though it
// be in pieces) that can hide the sky: drawn whole (no fade), at least `least_radius` across.
std::vector<SkyHidingFace> sky_hiding_faces(const std::vector<DrawItem>& draws,
                                            const std::vector<RegisteredMesh>& meshes,
                                            const std::vector<Material>& materials,
                                            const glm::vec3& eye, const glm::mat4& view_proj,
                                            float least_radius);

// How far up from the bottom of the screen (in -1..1; -1 for not at all) the rows of the
// columns x0..x1 (in -1..1) are hidden by those faces. The sky cannot show there.
float rows_hidden_below(const std::vector<SkyHidingFace>& faces, float x0, float x1);
// The same, finding the faces first.
float rows_hidden_below(const std::vector<DrawItem>& draws,
                        const std::vector<RegisteredMesh>& meshes,
                        const std::vector<Material>& materials, const glm::vec3& eye,
                        const glm::mat4& view_proj, float least_radius, float x0, float x1);

// The pixels of a target of width x height that hold the bounds, a pixel out all round, within
// the target: x, y, width, height (width or height 0 when empty).
std::array<int, 4> screen_pixels(const glm::vec4& screen, int width, int height);

}  // namespace eng::gl
