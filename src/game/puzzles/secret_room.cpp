#include "game/puzzles/secret_room.h"

#include <cmath>
#include <utility>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "game/puzzles/chest.h"
#include "game/puzzles/stele.h"
#include "game/world/door.h"
#include "game/world/util.h"

namespace game {

namespace {
constexpr float HALF_WIDTH = 3.7f;  // the walls' outer faces
constexpr float ROOF_TOP = 3.9f;
constexpr float DOORSTEP = 5.0f;    // from the centre, past the door
}  // namespace

SecretRoom::SecretRoom(Game& game, Sfx& sfx, Notices* notices, std::string name)
    : eng::Node3D(std::move(name)), game_(game), sfx_(sfx), notices_(notices) {}

void SecretRoom::build(const glm::vec3& pos, float rot_deg, const std::string& req,
                       const std::string& seal_id, const std::string& seal_name,
                       const std::string& title, const std::string& body) {
  set_position(pos);
  set_rotation({0.0f, glm::radians(rot_deg), 0.0f});
  seal_item = seal_id;
  seal_title = seal_name;
  room_title = title;

  const eng::MaterialRef stone = Util::mat({0.42f, 0.38f, 0.33f}, 0.9f);
  Util::solid(this, {-3.4f, 1.8f, 0.0f}, {0.6f, 3.6f, 7.0f}, stone);
  Util::solid(this, {3.4f, 1.8f, 0.0f}, {0.6f, 3.6f, 7.0f}, stone);
  Util::solid(this, {0.0f, 1.8f, 3.4f}, {7.4f, 3.6f, 0.6f}, stone);
  // The front beside the door: without these the seal could be taken past the shut door.
  Util::solid(this, {-2.3f, 1.8f, -3.4f}, {1.6f, 3.6f, 0.5f}, stone);
  Util::solid(this, {2.3f, 1.8f, -3.4f}, {1.6f, 3.6f, 0.5f}, stone);
  Util::ceiling(this, {0.0f, 3.7f, 0.0f}, {7.4f, 0.4f, 7.4f}, stone);
  Util::box(this, {0.0f, 0.06f, 0.0f}, {6.4f, 0.12f, 6.4f}, Util::mat({0.3f, 0.28f, 0.25f}, 0.95f));
  Util::omni(this, {0.0f, 2.6f, 0.0f}, {1.0f, 0.72f, 0.35f}, 1.6f, 8.0f);

  // In the room before its setup, so it subscribes from inside the world.
  door = add<Door>(game_, sfx_, "Door");
  door->setup({0.0f, 1.6f, -3.4f}, {3.0f, 3.2f, 0.5f}, Util::mat({0.36f, 0.3f, 0.22f}, 0.85f),
              {req});
  door->locked_message = LOCKED_MESSAGE;

  // Deep enough inside that its point cannot be reached through a wall from outside.
  chest = game::chest(this, notices_, {0.0f, 0.0f, 0.5f}, seal_id, seal_name, title, body);
  stele = game::stele(this, notices_, {-2.2f, 0.0f, 2.8f}, "ختم", title, body, 0.0f, title);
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
