#pragma once
// Puzzle: what every puzzle shows of itself to the session and to tools (its state, and its look
// after a Continue), and the one way every puzzle is solved.
#include <string>

#include "engine/core/json.h"
#include "engine/scene/node3d.h"

namespace game {

class Game;
class Sfx;
class Notices;

class Puzzle : public eng::Node3D {
 public:
  // The puzzle's row in the roster: its id, the title its solve announces, its experience.
  struct Entry {
    const char* id;
    const char* title;
    int reward;
  };

  // Game and Sfx outlive the puzzle; so do the notices, which may be null (nothing is shown).
  Puzzle(const Entry& entry, Game& game, Sfx& sfx, Notices* notices, std::string name);

  // Its state for tools and tests; at least `done`.
  virtual eng::Json describe() const { return eng::Json{{"done", done}}; }
  // After a Continue: takes on the loaded state in its solved look, silently (no solve, sound,
  // toast or save). Runs once, before the player is placed.
  virtual void restore(const Game& /*game*/) {}

  bool done = false;  // once set, the puzzle's handlers return at once

 protected:
  // What a solve sounds like: the chime, or nothing where the puzzle's own last sound ends it.
  enum class Chime { Correct, None };
  // Marks it done, chimes, then solves its entry in Game, whose listeners (the toast, the doors,
  // the session's save) run inside this call.
  void _solve(Chime chime = Chime::Correct);
  // Through the notices; nothing shows without them.
  void _toast(const std::string& msg) const;
  void _dialog(const std::string& title, const std::string& body) const;

  const Entry entry_;
  Game& game_;
  Sfx& sfx_;
  Notices* const notices_;
};

}  // namespace game
