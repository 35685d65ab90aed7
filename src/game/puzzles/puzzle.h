#pragma once
// Puzzle: what every puzzle shows of itself to the session and to tools (its state, and its look
// after a Continue), and the one way every puzzle is solved.
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/json.h"
#include "engine/render/nodes.h"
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

  // Its roster id and the title its solve announces.
  const char* id() const { return entry_.id; }
  const char* title() const { return entry_.title; }

  // What lights up at the solve and stays lit after a Continue: a small lamp of its own, or a
  // part of the puzzle; null where the solved look is the puzzle's own.
  eng::MeshInstance3D* lamp = nullptr;
  bool lamp_lit() const { return lamp_light_ != nullptr; }
  // Where the sparks of its solve burst, in the world: its lamp, or the part its solve lights;
  // else a little above its own place.
  virtual glm::vec3 spark_origin() const;

 protected:
  // What a solve sounds like: the chime, or nothing where the puzzle's own last sound ends it.
  enum class Chime { Correct, None };
  // Marks it done, lights the lamp, throws a burst of sparks at spark_origin(), chimes, then
  // solves its entry in Game, whose listeners (the
  // toast, the doors, the session's save) run inside this call.
  void _solve(Chime chime = Chime::Correct);
  // A small unlit lamp of dull bronze at `pos` under `parent`, to glow gold once solved.
  void _build_lamp(eng::Node3D* parent, const glm::vec3& pos);
  // A part of the puzzle as its lamp, glowing `lit` at `energy` once solved.
  void _use_as_lamp(eng::MeshInstance3D* part, const glm::vec3& lit, float energy);
  // The lamp glows and sheds a little light around it; restores call it too. Once only.
  void _light_lamp();
  // Through the notices; nothing shows without them.
  void _toast(const std::string& msg) const;
  void _dialog(const std::string& title, const std::string& body) const;

  const Entry entry_;
  Game& game_;
  Sfx& sfx_;
  Notices* const notices_;

 private:
  glm::vec3 lamp_lit_colour_{0.0f};
  float lamp_energy_ = 0.0f;
  eng::OmniLight3D* lamp_light_ = nullptr;
};

}  // namespace game
