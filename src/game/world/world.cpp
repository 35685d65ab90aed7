#include "game/world/world.h"

#include <cmath>
#include <memory>

#include <glm/trigonometric.hpp>

#include "engine/scene/scene_tree.h"
#include "game/world/boundary.h"
#include "game/world/cave.h"
#include "game/world/teasers.h"
#include "game/world/util.h"
#include "game/world/village.h"

namespace game {

World::World(Game& game, Sfx& sfx) : eng::Node3D("World"), game_(game), sfx_(sfx) {}

void World::build() {
  _materials();
  _environment();
  _ground();
  _village();
  _cave();
  _boundary();
  _teasers();
}

void World::_materials() {
  sand_mat = Util::noise_material({0.66f, 0.56f, 0.4f}, {0.84f, 0.75f, 0.56f}, 0.02f, 34.0f, 0.95f);
  stone_mat = Util::noise_material({0.5f, 0.47f, 0.42f}, {0.68f, 0.65f, 0.58f}, 0.06f, 5.0f, 0.95f);
  wall_mat = Util::noise_material({0.58f, 0.46f, 0.32f}, {0.74f, 0.62f, 0.45f}, 0.07f, 3.0f, 0.95f);
  roof_mat = Util::mat({0.32f, 0.21f, 0.14f}, 0.9f, 0.0f);
  wood_mat = Util::mat({0.26f, 0.17f, 0.1f}, 0.85f, 0.0f);
  rock_mat = Util::noise_material({0.26f, 0.24f, 0.22f}, {0.4f, 0.37f, 0.33f}, 0.09f, 2.5f, 0.95f);
  hedge_mat = Util::noise_material({0.1f, 0.24f, 0.12f}, {0.2f, 0.38f, 0.18f}, 0.12f, 2.0f, 0.95f);
  cloth_mat = Util::mat({0.55f, 0.12f, 0.1f}, 0.85f, 0.0f);

  auto water = std::make_shared<eng::Material>();
  water->albedo = {0.12f, 0.3f, 0.34f, 0.78f};
  water->transparent = true;
  water->roughness = 0.05f;
  water->metallic = 0.35f;
  water_mat = std::move(water);
}

void World::_environment() {
  auto* env_node = add<eng::WorldEnvironment>("WorldEnvironment");
  eng::Environment& env = env_node->environment;
  env.sky_top_color = {0.2f, 0.29f, 0.48f};
  env.sky_horizon_color = {0.88f, 0.65f, 0.42f};
  env.sky_curve = 0.14f;
  env.ground_bottom_color = {0.24f, 0.19f, 0.13f};
  env.ground_horizon_color = {0.7f, 0.53f, 0.36f};
  env.sun_angle_max_deg = 25.0f;
  env.sun_curve = 0.12f;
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

  sun = add<eng::DirectionalLight3D>("Sun");
  // Yaw 38 degrees, then pitch -40 about the light's own x: 40 degrees up, shining north-west.
  sun->set_rotation({glm::radians(-40.0f), glm::radians(38.0f), 0.0f});
  sun->color = {1.0f, 0.93f, 0.8f};
  sun->energy = 1.45f;
  sun->shadow = true;
  sun->shadow_max_distance = 90.0f;
}

void World::_ground() {
  // The ground's top face is the walking surface; plaza and paths are paint on it.
  Util::solid(this, {0.0f, -0.5f, -10.0f}, {300.0f, 1.0f, 300.0f}, sand_mat)->set_name("Ground");
  Util::cyl(this, {0.0f, 0.03f, 0.0f}, 13.0f, 0.12f, stone_mat, 40)->set_name("Plaza");
  Util::box(this, {0.0f, 0.04f, -12.0f}, {6.0f, 0.1f, 22.0f}, stone_mat);
  Util::box(this, {0.0f, 0.04f, 14.0f}, {6.0f, 0.1f, 16.0f}, stone_mat);
  Util::box(this, {14.0f, 0.04f, 0.0f}, {24.0f, 0.1f, 5.0f}, stone_mat);
  Util::box(this, {-14.0f, 0.04f, 0.0f}, {24.0f, 0.1f, 5.0f}, stone_mat);
}

void World::_village() { build_village(*this); }
void World::_cave() { build_cave(*this); }
void World::_boundary() { build_boundary(*this, game_, sfx_); }
void World::_teasers() { build_teasers(*this); }

float World::flicker(double t, std::size_t index) {
  const double i = double(index);
  return float(1.6 + 0.22 * std::sin(t * (7.0 + i)) + 0.12 * std::sin(13.0 * t + 2.0 * i));
}

void World::process(double /*dt*/) {
  if (!tree()) return;
  const double t = double(tree()->ticks_msec()) / 1000.0;
  for (std::size_t i = 0; i < torches.size(); ++i) torches[i]->energy = flicker(t, i);
}

}  // namespace game
