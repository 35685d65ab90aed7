#include "game/world/dusk.h"

#include <glm/trigonometric.hpp>

namespace game {

eng::Environment dusk_environment() {
  eng::Environment env;
  env.sky_top_color = {0.2f, 0.29f, 0.48f};
  env.sky_horizon_color = {0.88f, 0.65f, 0.42f};
  env.sky_curve = 0.14f;
  env.ground_bottom_color = {0.24f, 0.19f, 0.13f};
  env.ground_horizon_color = {0.7f, 0.53f, 0.36f};
  env.sun_angle_max_deg = 25.0f;
  env.sun_curve = 0.12f;
  // A few high clouds caught by the low sun, and the first stars overhead.
  env.cloud_cover = 0.45f;
  env.cloud_color = {1.0f, 0.86f, 0.74f};
  env.star_strength = 0.8f;
  env.ambient_energy = 0.65f;
  env.tonemap_filmic = true;
  env.exposure = 1.05f;
  env.fog_enabled = true;
  env.fog_color = {0.8f, 0.68f, 0.52f};
  env.fog_density = 0.007f;
  env.fog_sky_affect = 0.25f;
  env.adjustments_enabled = true;
  env.saturation = 1.12f;
  env.contrast = 1.06f;
  return env;
}

eng::DirectionalLight3D* add_dusk_sun(eng::Node& parent) {
  auto* sun = parent.add<eng::DirectionalLight3D>("Sun");
  // Yaw 38 degrees, then pitch -40 about the light's own x: 40 degrees up, shining north-west.
  sun->set_rotation({glm::radians(-40.0f), glm::radians(38.0f), 0.0f});
  sun->color = {1.0f, 0.93f, 0.8f};
  sun->energy = 1.45f;
  sun->shadow = true;
  sun->shadow_max_distance = 90.0f;
  return sun;
}

}  // namespace game
