#include "game/puzzles/puzzle.h"

#include <utility>

#include "game/audio/sfx.h"
#include "game/hud/notices.h"
#include "game/state/game.h"

namespace game {

Puzzle::Puzzle(const Entry& entry, Game& game, Sfx& sfx, Notices* notices, std::string name)
    : eng::Node3D(std::move(name)), entry_(entry), game_(game), sfx_(sfx), notices_(notices) {}

void Puzzle::_solve(Chime chime) {
  done = true;
  if (chime == Chime::Correct) sfx_.play("correct", 1.0f, 0.0f);
  game_.solve(entry_.id, entry_.title, entry_.reward);
}

void Puzzle::_toast(const std::string& msg) const {
  if (notices_) notices_->toast(msg);
}

void Puzzle::_dialog(const std::string& title, const std::string& body) const {
  if (notices_) notices_->show_dialog(title, body);
}

}  // namespace game
