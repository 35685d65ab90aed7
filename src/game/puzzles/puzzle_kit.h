#pragma once
// PuzzleKit: places the puzzles, steles, chests and secret rooms of the village and the cave at
// the world's anchors, and offers the two props every puzzle uses: the stele (a reading records a
// note and opens a dialog) and the chest (gives one item once). `Puzzle` is what every puzzle
// shows of itself to the session and to tools.
//
// The global services Game and Sfx are reached through the scene tree (`service<Game>()`,
// `service<Sfx>()`), which whoever owns them registers before the session builds; `game_of` and
// `sfx_of` look them up. A stele or chest asks at the moment it is used.
#include <map>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/json.h"
#include "engine/scene/node3d.h"
#include "game/palette.h"

namespace game {

class Player;
class HUD;
class Game;
class Sfx;

class Puzzle : public eng::Node3D {
 public:
  using eng::Node3D::Node3D;
  // Its state for tools and tests; at least `done`.
  virtual eng::Json describe() const { return eng::Json{{"done", done}}; }
  // After a Continue: takes on the loaded state in its solved look, silently (no solve, sound,
  // toast or save). Runs once, before the player is placed.
  virtual void restore(const Game& /*game*/) {}

  bool done = false;  // once set, the puzzle's handlers return at once
};

struct PuzzleKit {
  PuzzleKit() = delete;

  // Chest lock plates, the solved push-block plate and filled seal slots.
  static constexpr glm::vec3 GOLD = palette::GLOW_GOLD;

  // Builds every puzzle under `root` at its anchor, each attached before it builds, then the three
  // secret rooms; puzzle id -> puzzle (ten entries; the rooms are not in it). Empty when the tree
  // of `root` does not hold the Game and Sfx services.
  static std::map<std::string, Puzzle*> spawn_all(eng::Node3D* root,
                                                  const std::map<std::string, glm::vec3>& anchors,
                                                  Player* player);

  // The first node tagged `hud`, or null when `node` is not in a tree or nothing carries the tag.
  static HUD* get_hud(const eng::Node* node);
  // The global services, found through the tree of `node`; null outside a tree or when missing.
  static Game* game_of(const eng::Node* node);
  static Sfx* sfx_of(const eng::Node* node);

  // An inscribed slab at `pos` turned `rot_y` degrees, carrying `text_3d` and a "اقرأ" point.
  // Reading files the note under `note_title` (or `title` when empty) and opens the dialog
  // (`title`, `body`) at every reading. Returns the stele's group node.
  static eng::Node3D* stele(eng::Node3D* parent, const glm::vec3& pos, const std::string& text_3d,
                            const std::string& title, const std::string& body, float rot_y = 0.0f,
                            const std::string& note_title = {});
  // A wooden chest at `pos` whose one-shot "افتح الصندوق" point gives `item_id` once (unless the
  // player already holds it), plays "unlock" and opens the dialog (`title`, `body`).
  static eng::Node3D* chest(eng::Node3D* parent, const glm::vec3& pos, const std::string& item_id,
                            const std::string& item_name, const std::string& title,
                            const std::string& body);
  // The flag a chest sets at its one use; a loaded game spends the chests that carry it.
  static std::string chest_flag(const std::string& item_id);
  // Spends the chest built by `chest` for `item_id` when the loaded game had opened it.
  static void restore_chest(eng::Node3D* chest, const std::string& item_id, const Game& game);
};

}  // namespace game
