#pragma once
// The chest: a wooden box whose one-shot "افتح الصندوق" point gives one item once, and a loaded
// game finds it spent when it had been opened.
#include <string>

#include <glm/vec3.hpp>

#include "engine/scene/node3d.h"

namespace game {

class Game;
class Notices;

// A chest at `pos`; its one use gives `item_id` (unless the player already holds it), plays
// "unlock" and opens the dialog (`title`, `body`) through `notices`, when there are any. Game and
// Sfx are found through the tree when it is opened. Returns the chest's group node.
eng::Node3D* chest(eng::Node3D* parent, Notices* notices, const glm::vec3& pos, const std::string& item_id,
                   const std::string& item_name, const std::string& title, const std::string& body);
// The flag a chest sets at its one use; a loaded game spends the chests that carry it.
std::string chest_flag(const std::string& item_id);
// Spends the chest built by `chest` for `item_id` when the loaded game had opened it.
void restore_chest(eng::Node3D* chest, const std::string& item_id, const Game& game);

}  // namespace game
