#include "engine/render/internal/sky_model.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <numbers>

#include "engine/render/internal/color_grade.h"

namespace eng {
namespace {

constexpr float HALF_PI = 0.5f * std::numbers::pi_v<float>;

// The sky at elevation e (radians, negative below the horizon), blended in linear terms.
glm::vec3 at_elevation(const Environment& env, float e) {
  const float u = e / HALF_PI;
  if (u >= 0.0f) {
    const float t = 1.0f - std::pow(1.0f - u, 1.0f / std::max(env.sky_curve, 0.001f));
    return glm::mix(linear_from_srgb(env.sky_horizon_color), linear_from_srgb(env.sky_top_color),
                    t);
  }
  const float t = 1.0f - std::pow(1.0f + u, 1.0f / GROUND_CURVE);
  return glm::mix(linear_from_srgb(env.ground_horizon_color),
                  linear_from_srgb(env.ground_bottom_color), t);
}

}  // namespace

glm::vec3 sky_gradient(const Environment& env, const glm::vec3& d) {
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return at_elevation(env, std::asin(std::clamp(len > 0.0f ? d.y / len : 0.0f, -1.0f, 1.0f)));
}

SkyAmbient sky_ambient(const Environment& env) {
  // The sky does not change with the compass direction, so each integral over the half sphere
  // reduces to one over the elevation.
  constexpr int STEPS = 512;
  const float de = HALF_PI / float(STEPS);
  glm::vec3 up(0.0f), down(0.0f), side(0.0f);
  for (int i = 0; i < STEPS; ++i) {
    const float e = (float(i) + 0.5f) * de;
    const float s = std::sin(e), c = std::cos(e);
    const glm::vec3 above = at_elevation(env, e), below = at_elevation(env, -e);
    up += above * (2.0f * s * c * de);
    down += below * (2.0f * s * c * de);
    side += (above + below) * (2.0f / std::numbers::pi_v<float> * c * c * de);
  }
  const float k = env.ambient_energy;
  return {up * k, side * k, down * k};
}

}  // namespace eng
