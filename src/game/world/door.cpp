#include "game/world/door.h"

#include <utility>

#include "engine/scene/tween.h"
#include "game/audio/sfx.h"
#include "game/player/interactable.h"
#include "game/state/game.h"
#include "game/world/spark_burst.h"
#include "game/world/util.h"

namespace game {

Door::Door(Game& game, Sfx& sfx, std::string name)
    : eng::Node3D(std::move(name)), game_(game), sfx_(sfx) {}

void Door::enter_tree() {
  if (solved_.connected()) return;  // subscribed once, on the first attachment
  solved_ = game_.puzzle_solved.connect(
      [this](const std::string&, const std::string&) { _check_requirements(); });
  _check_requirements();
}

void Door::setup(const glm::vec3& pos, const glm::vec3& size, const eng::MaterialRef& material,
                 std::vector<std::string> reqs) {
  set_position(pos);
  size_ = size;
  requirements = std::move(reqs);
  body = Util::solid(this, glm::vec3(0.0f), size, material);
  // A sibling of the body, so it stays at the shut door's centre while the body sinks.
  point = add<Interactable>();
  point->setup("افتح", [this] { try_open(); });
}

void Door::_check_requirements() {
  if (is_open || requirements.empty()) return;
  for (const std::string& id : requirements)
    if (!game_.is_solved(id)) return;
  open();
}

void Door::restore_open() {
  if (is_open || requirements.empty()) return;
  for (const std::string& id : requirements)
    if (!game_.is_solved(id)) return;
  is_open = true;
  if (point) point->enabled = false;  // nothing left to open
  if (!body) return;
  body->collision_layer = 0;
  body->collision_mask = 0;
  glm::vec3 p = body->position();
  p.y = -open_offset;
  body->set_position(p);
}

void Door::try_open() {
  if (is_open) return;
  if (requirements.empty()) {
    open();
    return;
  }
  // A door with requirements opens only by a solve, never by being used.
  game_.toast.emit(locked_message);
  sfx_.play("wrong", 0.8f, -8.0f);
}

void Door::open() {
  if (is_open) return;
  is_open = true;
  if (point) point->enabled = false;  // nothing left to open: its prompt goes
  if (body) {
    // Off every layer at once: from this moment it blocks neither player, push block nor beam.
    body->collision_layer = 0;
    body->collision_mask = 0;
    eng::StaticBody3D* b = body;
    create_tween().property<float>([b] { return b->position().y; },
                                   [b](const float& y) {
                                     glm::vec3 p = b->position();
                                     p.y = y;
                                     b->set_position(p);
                                   },
                                   -open_offset, SLIDE_SECONDS, eng::Ease::SineInOut);
  }
  sfx_.play("door", 0.85f, -4.0f);
  if (sparks_on_open) {
    SparkBurst::Style wide;
    wide.count = SparkBurst::MOST;
    wide.speed = 3.8f;
    wide.spread = {0.5f * size_.x, 0.05f, 0.5f * size_.z};
    SparkBurst::start(*this, global_position() + glm::vec3(0.0f, 0.5f * size_.y, 0.0f), wide);
  }
  if (on_opened) on_opened();
}

}  // namespace game
