#include "game/world/world.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/scene/scene_tree.h"
#include "game/palette.h"
#include "game/world/boundary.h"
#include "game/world/cave.h"
#include "game/world/dusk.h"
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

void World::prepare_textures() {
  // The noise images of the world and the maze, made at once on the cores the first time.
  Util::prepare_noise({palette::SAND, palette::STONE, palette::WALL, palette::ROCK, palette::HEDGE,
                       palette::MAZE_HEDGE});
}

void World::_materials() {
  prepare_textures();
  // The sand's texture repeats every few metres across the whole ground: a second, larger look
  // at it, turned, hides the tiles.
  auto sand = std::make_shared<eng::Material>(*Util::noise_material(palette::SAND));
  sand->detail = SAND_DETAIL;
  sand_mat = std::move(sand);
  stone_mat = Util::noise_material(palette::STONE);
  wall_mat = Util::noise_material(palette::WALL);
  roof_mat = Util::mat(palette::ROOF, 0.9f, 0.0f);
  wood_mat = Util::mat(palette::WOOD, 0.85f, 0.0f);
  rock_mat = Util::noise_material(palette::ROCK);
  hedge_mat = Util::noise_material(palette::HEDGE);
  cloth_mat = Util::mat(palette::CLOTH, 0.85f, 0.0f);

  auto water = std::make_shared<eng::Material>();
  water->albedo = {0.12f, 0.3f, 0.34f, 0.78f};
  water->transparent = true;
  water->roughness = 0.05f;
  water->metallic = 0.35f;
  water_mat = std::move(water);
}

void World::_environment() {
  environment = add<eng::WorldEnvironment>("WorldEnvironment");
  environment->environment = dusk_environment();
  sun = add_dusk_sun(*this);
  // A few motes of dust that hang in the evening light over the plaza and drift.
  const eng::MaterialRef dust = Util::emissive({1.0f, 0.86f, 0.62f}, 1.4f);
  for (int i = 0; i < MOTES; ++i) {
    const float a = 2.4f * float(i), r = 1.5f + 0.45f * float(i % 5);
    const glm::vec3 home(r * std::cos(a), 1.2f + 0.3f * float(i % 4), r * std::sin(a) + 2.0f);
    mote_homes.push_back(home);
    eng::MeshInstance3D* mote = Util::sphere(this, home, 0.022f, dust, 4);
    mote->cast_shadow = false;  // what moves each frame would redraw the sun's shadow map
    motes.push_back(mote);
  }
}

bool World::over_ground(const glm::vec3& p) {
  const glm::vec3 lo = GROUND_CENTRE - 0.5f * GROUND_SIZE, hi = GROUND_CENTRE + 0.5f * GROUND_SIZE;
  return p.x >= lo.x && p.x <= hi.x && p.z >= lo.z && p.z <= hi.z && p.y >= lo.y;
}

void World::_ground() {
  // The ground's top face is the walking surface; plaza and paths are paint on it.
  ground_ = Util::solid(this, GROUND_CENTRE, GROUND_SIZE, sand_mat);
  ground_->set_name("Ground");
  Util::cyl(this, {0.0f, 0.03f, 0.0f}, PLAZA_RADIUS, 0.12f, stone_mat, 40)->set_name("Plaza");
  for (const auto& [centre, size] :
       {std::pair{glm::vec3(0.0f, 0.04f, -12.0f), glm::vec3(6, 0.1f, 22)},
        std::pair{glm::vec3(0.0f, 0.04f, 14.0f), glm::vec3(6, 0.1f, 16)},
        std::pair{glm::vec3(14.0f, 0.04f, 0.0f), glm::vec3(24, 0.1f, 5)},
        std::pair{glm::vec3(-14.0f, 0.04f, 0.0f), glm::vec3(24, 0.1f, 5)}}) {
    const PathBox p = path_outside_plaza(centre, size);
    Util::paved(this, p.centre, p.size, stone_mat, STONE_REPEAT_M);
  }
}

void World::_ground_piece(const glm::vec2& lo, const glm::vec2& hi) {
  const glm::vec2 ground_lo(GROUND_CENTRE.x - 0.5f * GROUND_SIZE.x,
                            GROUND_CENTRE.z - 0.5f * GROUND_SIZE.z);
  const glm::vec3 size(hi.x - lo.x, GROUND_SIZE.y, hi.y - lo.y);
  if (size.x <= 0.0f || size.z <= 0.0f) return;
  const glm::vec3 centre(0.5f * (lo.x + hi.x), GROUND_CENTRE.y, 0.5f * (lo.y + hi.y));
  auto* shape = ground_->add<eng::CollisionShape3D>("Shape");
  shape->shape = eng::Shape::box(size);
  shape->set_position(centre - GROUND_CENTRE);
  auto* mesh = Util::box(ground_, centre - GROUND_CENTRE, size, sand_mat);
  // Its faces take the part of the texture that the whole slab shows there.
  const glm::vec3 origin((lo.x - ground_lo.x) / GROUND_SIZE.x, 0.0f,
                         (lo.y - ground_lo.y) / GROUND_SIZE.z);
  const glm::vec3 span(size.x / GROUND_SIZE.x, 1.0f, size.z / GROUND_SIZE.z);
  mesh->mesh = eng::PrimitiveMesh::box_part(size, origin, span);
}

void World::open_ground(const glm::vec2& lo, const glm::vec2& hi) {
  if (!ground_) return;
  while (ground_->child_count() > 0) ground_->remove_child(ground_->child(0));
  const glm::vec2 g_lo(GROUND_CENTRE.x - 0.5f * GROUND_SIZE.x,
                       GROUND_CENTRE.z - 0.5f * GROUND_SIZE.z);
  const glm::vec2 g_hi = g_lo + glm::vec2(GROUND_SIZE.x, GROUND_SIZE.z);
  // West and east of the opening the whole depth; between them, north and south of it.
  _ground_piece(g_lo, {lo.x, g_hi.y});
  _ground_piece({hi.x, g_lo.y}, g_hi);
  _ground_piece({lo.x, g_lo.y}, {hi.x, lo.y});
  _ground_piece({lo.x, hi.y}, {hi.x, g_hi.y});
}

World::PathBox World::path_outside_plaza(const glm::vec3& centre, const glm::vec3& size) {
  // Along x or along z, whichever is its length; its inner end moves out to where its two edges
  // cross the rim, its outer end stays.
  const int along = size.x > size.z ? 0 : 2;
  const int across = 2 - along;
  const float half_width = 0.5f * size[across];
  const float rim =
      std::sqrt(std::max(PLAZA_RADIUS * PLAZA_RADIUS - half_width * half_width, 0.0f));
  float lo = centre[along] - 0.5f * size[along], hi = centre[along] + 0.5f * size[along];
  if (centre[along] < 0.0f)
    hi = std::min(hi, -rim);
  else
    lo = std::max(lo, rim);
  PathBox p{centre, size};
  p.centre[along] = 0.5f * (lo + hi);
  p.size[along] = std::max(hi - lo, 0.0f);
  p.centre.y = PATH_Y;
  return p;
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
  // A flame stretches up as its light swells and sways a little on its own beat.
  for (std::size_t i = 0; i < flames.size(); ++i) {
    const float swell = (flicker(t, i) - 1.6f) / 0.34f;  // -1..1
    const double k = double(i);
    const float sway = float(std::sin(t * (5.3 + 0.7 * k) + 1.3 * k));
    flames[i]->set_scale({0.85f - 0.08f * swell, 1.7f + 0.35f * swell, 0.85f - 0.08f * swell});
    flames[i]->set_rotation({0.12f * sway, 0.0f, 0.1f * float(std::cos(t * 4.1 + k))});
  }
  for (std::size_t i = 0; i < motes.size(); ++i) {
    const double k = double(i);
    motes[i]->set_position(mote_homes[i] + 0.4f * glm::vec3(float(std::sin(0.31 * t + k)),
                                                            float(std::sin(0.23 * t + 2.0 * k)),
                                                            float(std::cos(0.27 * t + 1.7 * k))));
  }
  if (environment) environment->environment.sky_time = float(t);
}

}  // namespace game
