/*
 * Takes a puzzle from unsolved to solved and keeps the lamp that shows it. A builder registers the
 * lamp through _build_lamp or _use_as_lamp, and both leave its lit colour and energy stored until
 * _light_lamp uses them. _solve does not test done itself, so a caller must do that first, or
 * game_.solve is called again.
 */
#include "game/puzzles/puzzle.h"

#include <utility>

#include "game/audio/sfx.h"
#include "game/hud/notices.h"
#include "game/state/game.h"
#include "game/world/spark_burst.h"
#include "game/world/util.h"

namespace game {

Puzzle::Puzzle(const Entry& entry, Game& game, Sfx& sfx, Notices* notices, std::string name)
    : eng::Node3D(std::move(name)), entry_(entry), game_(game), sfx_(sfx), notices_(notices) {}

void Puzzle::_solve(Chime chime) {
  // Set first: the listeners run inside game_.solve below and find the puzzle already done.
  done = true;
  _light_lamp();
  SparkBurst::start(*this, spark_origin());
  if (chime == Chime::Correct) sfx_.play("correct", 1.0f, 0.0f);
  game_.solve(entry_.id, entry_.title, entry_.reward);
}

glm::vec3 Puzzle::spark_origin() const {
  if (lamp) return lamp->global_position();
  return global_position() + glm::vec3(0.0f, 1.2f, 0.0f);
}

void Puzzle::_build_lamp(eng::Node3D* parent, const glm::vec3& pos) {
  Util::cyl(parent, pos - glm::vec3(0.0f, 0.1f, 0.0f), 0.13f, 0.08f,
            Util::mat({0.3f, 0.22f, 0.13f}, 0.5f, 0.6f), 12);
  lamp = Util::sphere(parent, pos + glm::vec3(0.0f, 0.04f, 0.0f), 0.14f,
                      Util::mat({0.36f, 0.28f, 0.16f}, 0.45f, 0.5f), Util::ROUND_SMALL);
  lamp->set_name("SolvedLamp");
  lamp_lit_colour_ = palette::GLOW_GOLD;
  lamp_energy_ = 2.6f;
}

void Puzzle::_use_as_lamp(eng::MeshInstance3D* part, const glm::vec3& lit, float energy) {
  lamp = part;
  lamp_lit_colour_ = lit;
  lamp_energy_ = energy;
}

void Puzzle::_light_lamp() {
  // lamp_light_ doubles as the lit flag, so a second call adds no second light.
  if (!lamp || lamp_light_) return;
  lamp->material = Util::emissive(lamp_lit_colour_, lamp_energy_);
  // Enough to warm the stone around it, not to light the scene.
  auto* parent = dynamic_cast<eng::Node3D*>(lamp->parent());
  if (!parent) parent = this;
  // The lamp's position is local, so it fits only under the lamp's own parent.
  lamp_light_ = Util::omni(parent, lamp->position(), lamp_lit_colour_, 0.9f, 3.5f);
  lamp_light_->set_name("SolvedLight");
}

void Puzzle::_toast(const std::string& msg) const {
  if (notices_) notices_->toast(msg);
}

void Puzzle::_dialog(const std::string& title, const std::string& body) const {
  if (notices_) notices_->show_dialog(title, body);
}

}  // namespace game
