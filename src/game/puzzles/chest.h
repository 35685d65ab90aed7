#pragma once
// The chest: a wooden box whose one-shot "افتح الصندوق" point gives one item once and opens its
// lid, and a loaded game finds it spent and open when it had been opened.
#include <string>

#include <glm/vec3.hpp>

#include "engine/render/material.h"
#include "engine/scene/node3d.h"

namespace game {

class Game;
class Notices;

// A chest at `pos`; its one use gives `item_id` (unless the player already holds it), plays
// "unlock" and opens the dialog (`title`, `body`) through `notices`, when there are any. Game and
// Sfx are found through the tree when it is opened. Returns the chest's group node. Of wood,
// unless `material` gives another (a stone box).
eng::Node3D* chest(eng::Node3D* parent, Notices* notices, const glm::vec3& pos,
                   const std::string& item_id, const std::string& item_name,
                   const std::string& title, const std::string& body,
                   const eng::MaterialRef& material = nullptr);
// The flag a chest sets at its one use; a loaded game spends the chests that carry it.
std::string chest_flag(const std::string& item_id);
// Spends the chest built by `chest` for `item_id`, its lid open, when the loaded game had opened
// it.
void restore_chest(eng::Node3D* chest, const std::string& item_id, const Game& game);

// The lid swings back on its hinge at the first use, and stays open.
inline constexpr float CHEST_LID_OPEN_DEG = 105.0f;
inline constexpr double CHEST_LID_SECONDS = 0.5;
// Opens the lid of a chest built by `chest`: over CHEST_LID_SECONDS, or at once.
void open_lid(eng::Node3D* chest, bool at_once);
// How far the lid stands open, in degrees: 0 shut.
float lid_deg(const eng::Node3D* chest);

}  // namespace game
