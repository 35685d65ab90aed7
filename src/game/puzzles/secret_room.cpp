#include "game/puzzles/secret_room.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "engine/physics/bodies.h"
#include "engine/render/nodes.h"
#include "game/puzzles/chest.h"
#include "game/puzzles/stele.h"
#include "game/world/door.h"
#include "game/world/spawn.h"
#include "game/world/util.h"
#include "game/world/world.h"

namespace game {

namespace {
constexpr float HALF_WIDTH = 3.7f;  // the walls' outer faces
constexpr float ROOF_TOP = 3.9f;
constexpr float DOORSTEP = 5.0f;         // from the centre, past the door
constexpr float SPAWN_CLEARANCE = 4.0f;  // a rock moved out of a room keeps this far from it
}  // namespace

SecretRoom::SecretRoom(Game& game, Sfx& sfx, Notices* notices, std::string name)
    : eng::Node3D(std::move(name)), game_(game), sfx_(sfx), notices_(notices) {}

void SecretRoom::build(const glm::vec3& pos, float rot_deg, const std::string& req,
                       const std::string& seal_id, const std::string& seal_name,
                       const std::string& title, const std::string& body, Look room_look) {
  set_position(pos);
  set_rotation({0.0f, glm::radians(rot_deg), 0.0f});
  seal_item = seal_id;
  seal_title = seal_name;
  room_title = title;
  look = room_look;
  _clear_rocks();

  const eng::MaterialRef stone = Util::mat({0.42f, 0.38f, 0.33f}, 0.9f);
  const eng::MaterialRef floor = Util::mat({0.3f, 0.28f, 0.25f}, 0.95f);
  Util::solid(this, {-3.4f, 1.8f, 0.0f}, {0.6f, 3.6f, 7.0f}, stone);
  Util::solid(this, {3.4f, 1.8f, 0.0f}, {0.6f, 3.6f, 7.0f}, stone);
  Util::solid(this, {0.0f, 1.8f, 3.4f}, {7.4f, 3.6f, 0.6f}, stone);
  // The front beside the door: without these the seal could be taken past the shut door.
  Util::solid(this, {-2.3f, 1.8f, -3.4f}, {1.6f, 3.6f, 0.5f}, stone);
  Util::solid(this, {2.3f, 1.8f, -3.4f}, {1.6f, 3.6f, 0.5f}, stone);
  Util::ceiling(this, {0.0f, 3.7f, 0.0f}, {7.4f, 0.4f, 7.4f}, stone);

  const float floor_y = look == Look::Sunk ? -SUNK_DEPTH : 0.0f;
  if (look == Look::Sunk)
    _sunk_floor(stone, floor);
  else
    Util::box(this, {0.0f, 0.06f, 0.0f}, {6.4f, 0.12f, 6.4f}, floor);

  // Deep enough inside that its point cannot be reached through a wall from outside.
  glm::vec3 chest_at{0.0f, floor_y, 0.5f};
  eng::MaterialRef chest_mat;
  if (look == Look::StoneBox) {
    // In the corner to the right of the back wall, seen from the door; the stele has the left.
    chest_at = {2.3f, 0.0f, 2.5f};
    chest_mat = Util::mat({0.5f, 0.47f, 0.42f}, 0.9f);
  }
  switch (look) {
    case Look::Dark: {
      // No lamp under the roof: one warm light from above falls on the chest.
      auto* spot = add<eng::SpotLight3D>("ChestLight");
      spot->color = {1.0f, 0.7f, 0.38f};
      spot->energy = 3.0f;
      spot->range = 5.0f;
      spot->angle_deg = 24.0f;
      spot->set_position(chest_at + glm::vec3(0.0f, 3.3f, 0.0f));
      spot->set_rotation({-glm::half_pi<float>(), 0.0f, 0.0f});  // straight down
      break;
    }
    case Look::Sunk:
      // The lamp hangs as high over the sunk floor as it does over a floor on the ground.
      Util::omni(this, {0.0f, 2.6f - SUNK_DEPTH * 0.5f, 0.0f}, {1.0f, 0.72f, 0.35f}, 1.6f, 8.0f);
      break;
    case Look::Lit:
    case Look::StoneBox:
      Util::omni(this, {0.0f, 2.6f, 0.0f}, {1.0f, 0.72f, 0.35f}, 1.6f, 8.0f);
      break;
  }

  // In the room before its setup, so it subscribes from inside the world.
  door = add<Door>(game_, sfx_, "Door");
  door->setup({0.0f, 1.6f, -3.4f}, {3.0f, 3.2f, 0.5f}, Util::mat({0.36f, 0.3f, 0.22f}, 0.85f),
              {req});
  door->locked_message = LOCKED_MESSAGE;

  chest = game::chest(this, notices_, chest_at, seal_id, seal_name, title, body, chest_mat);
  stele = game::stele(this, notices_, {-2.2f, floor_y, 2.8f}, "ختم", title, body, 0.0f, title);
}

void SecretRoom::_sunk_floor(const eng::MaterialRef& stone, const eng::MaterialRef& floor) {
  // The room's inside, from the top step to the back wall, is cut out of the ground.
  constexpr float INNER = 3.1f;  // the walls' inner faces
  constexpr float TOP = -2.7f;   // where the first step goes down, a landing past the door
  constexpr float TREAD = 0.4f;
  const float rise = SUNK_DEPTH / float(SUNK_STEPS + 1);
  const float bottom = TOP + TREAD * float(SUNK_STEPS + 1);  // the foot of the flight
  if (auto* world = dynamic_cast<World*>(parent())) {
    // A little wider than the pit, so the linings below stand in front of the ground's edges.
    constexpr float EDGE = 0.1f;
    const glm::vec3 a = _to_parent({-INNER - EDGE, 0.0f, TOP - EDGE});
    const glm::vec3 b = _to_parent({INNER + EDGE, 0.0f, INNER + EDGE});
    world->open_ground({std::min(a.x, b.x), std::min(a.z, b.z)},
                       {std::max(a.x, b.x), std::max(a.z, b.z)});
  }
  // The pit's sides: the walls carried on below the ground, and the landing's face.
  const float d = SUNK_DEPTH + 0.12f;
  Util::solid(this, {-3.4f, -0.5f * d, 0.0f}, {0.6f, d, 7.0f}, stone);
  Util::solid(this, {3.4f, -0.5f * d, 0.0f}, {0.6f, d, 7.0f}, stone);
  Util::solid(this, {0.0f, -0.5f * d, 3.4f}, {7.4f, d, 0.6f}, stone);
  Util::solid(this, {0.0f, -0.5f * d, TOP - 0.05f}, {2.0f * INNER, d, 0.1f}, stone);
  // The floor the ground no longer gives, its top SUNK_DEPTH down.
  Util::solid(this, {0.0f, -SUNK_DEPTH - 0.06f, 0.5f * (TOP + INNER)},
              {2.0f * INNER, 0.12f, INNER - TOP}, floor)
      ->set_name("SunkFloor");
  // The steps, each standing on the floor, one rise below the one before, in a paler dressed
  // stone that shows each tread against the walls.
  const eng::MaterialRef tread = Util::mat({0.6f, 0.55f, 0.47f}, 0.85f);
  for (int i = 0; i < SUNK_STEPS; ++i) {
    const float top = -rise * float(i + 1);
    const float h = SUNK_DEPTH + top;
    Util::box(this, {0.0f, -SUNK_DEPTH + 0.5f * h, TOP + TREAD * (float(i) + 0.5f)},
              {2.0f * INNER, h, TREAD}, tread)
        ->set_name("Step");
  }
  // What the feet walk on: a ramp from the landing's edge to the foot of the flight, over the
  // steps' back edges, so going down and coming back up is a walk.
  const float run = bottom - TOP;
  const float slope = std::atan2(SUNK_DEPTH, run);
  const float length = std::hypot(SUNK_DEPTH, run) + 0.3f;
  constexpr float THICK = 0.2f;
  const glm::vec3 along(0.0f, -std::sin(slope), std::cos(slope));
  const glm::vec3 up(0.0f, std::cos(slope), std::sin(slope));
  const glm::vec3 centre =
      glm::vec3(0.0f, 0.0f, TOP) + along * (0.5f * length) - up * (0.5f * THICK);
  auto* ramp = Util::collider(this, centre, {2.0f * INNER, THICK, length});
  ramp->set_name("Ramp");
  ramp->set_rotation({slope, 0.0f, 0.0f});
}

glm::vec3 SecretRoom::_to_parent(const glm::vec3& local) const {
  const float a = rotation().y;
  return position() + glm::vec3(local.x * std::cos(a) + local.z * std::sin(a), local.y,
                                -local.x * std::sin(a) + local.z * std::cos(a));
}

void SecretRoom::_clear_rocks() {
  eng::Node* world = parent();
  if (!world) return;
  constexpr float OUTER = 3.7f;  // the walls' outer faces
  for (std::size_t i = 0; i < world->child_count(); ++i) {
    auto* rock = dynamic_cast<eng::MeshInstance3D*>(world->child(i));
    if (!rock || rock->name() != "Rock") continue;
    // Into the room's frame; the rock's reach is its radius stretched by its largest scale.
    const glm::vec3 d = rock->position() - position();
    const float a = rotation().y;
    glm::vec2 p(d.x * std::cos(a) - d.z * std::sin(a), d.x * std::sin(a) + d.z * std::cos(a));
    const glm::vec3 sc = rock->scale();
    const float reach = rock->mesh.radius * std::max({sc.x, sc.y, sc.z}) + OUTER;
    if (std::abs(p.x) >= reach || std::abs(p.y) >= reach) continue;
    // Out past the nearest wall, or the next nearest where that would put it on the spot where
    // every game begins, before the camera.
    std::array<glm::vec2, 4> outs = {
        glm::vec2(std::copysign(reach, p.x), p.y), glm::vec2(-std::copysign(reach, p.x), p.y),
        glm::vec2(p.x, std::copysign(reach, p.y)), glm::vec2(p.x, -std::copysign(reach, p.y))};
    std::sort(outs.begin(), outs.end(), [&p](const glm::vec2& u, const glm::vec2& v) {
      return glm::distance(u, p) < glm::distance(v, p);
    });
    for (const glm::vec2& out : outs) {
      const glm::vec3 at = _to_parent({out.x, 0.0f, out.y});
      if (glm::distance(glm::vec2(at.x, at.z), glm::vec2(spawn::GROUND.x, spawn::GROUND.z)) <
          SPAWN_CLEARANCE + reach - OUTER)
        continue;
      rock->set_position(at + glm::vec3(0.0f, rock->position().y, 0.0f));
      break;
    }
  }
}

void SecretRoom::restore(const Game& game) { restore_chest(chest, seal_item, game); }

bool SecretRoom::encloses(const glm::vec3& p) const {
  // Into the room's own frame: its centre at the origin, its door on the -z side.
  const glm::vec3 d = p - position();
  const float a = rotation().y;
  const float x = d.x * std::cos(a) - d.z * std::sin(a);
  const float z = d.x * std::sin(a) + d.z * std::cos(a);
  return std::abs(x) < HALF_WIDTH && std::abs(z) < HALF_WIDTH && d.y < ROOF_TOP;
}

glm::vec3 SecretRoom::doorstep() const {
  const float a = rotation().y;
  return position() + glm::vec3(-DOORSTEP * std::sin(a), 0.0f, -DOORSTEP * std::cos(a));
}

float SecretRoom::doorstep_yaw() const { return rotation().y + glm::pi<float>(); }

}  // namespace game
