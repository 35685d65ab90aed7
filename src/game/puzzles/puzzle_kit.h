#pragma once
// PuzzleKit: places the puzzles of the village and the cave at the world's anchors, then the
// three secret rooms, and hands each of them the notices they show their dialogs and toasts with.
//
// The global services Game and Sfx are reached through the scene tree (`service<Game>()`,
// `service<Sfx>()`), which whoever owns them registers before the session builds; `game_of` and
// `sfx_of` look them up. A stele or chest asks at the moment it is used.
#include <map>
#include <string>

#include <glm/vec3.hpp>

#include "engine/scene/node3d.h"
#include "game/palette.h"
#include "game/puzzles/puzzle.h"

namespace game {

class Player;
class Game;
class Sfx;
class Notices;

struct PuzzleKit {
  PuzzleKit() = delete;

  // Chest lock plates, the solved push-block plate and filled seal slots.
  static constexpr glm::vec3 GOLD = palette::GLOW_GOLD;

  // Builds every puzzle under `root` at its anchor, each attached before it builds, then the three
  // secret rooms; puzzle id -> puzzle (ten entries; the rooms are not in it). Empty when the tree
  // of `root` does not hold the Game and Sfx services. `notices` (may be null) outlives them all.
  static std::map<std::string, Puzzle*> spawn_all(eng::Node3D* root,
                                                  const std::map<std::string, glm::vec3>& anchors,
                                                  Player* player, Notices* notices);

  // The global services, found through the tree of `node`; null outside a tree or when missing.
  static Game* game_of(const eng::Node* node);
  static Sfx* sfx_of(const eng::Node* node);
};

}  // namespace game
