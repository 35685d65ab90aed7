#pragma once
// Where every new game begins: a spot on the south path, facing north toward the square and the
// cave. Three heights of it are in use, each for its own reason.
#include <numbers>

#include <glm/vec3.hpp>

namespace game::spawn {

// The spot on the ground: the palms keep clear of it.
inline constexpr glm::vec3 GROUND{0.0f, 0.0f, 17.0f};
// A player put down on the ground is put this high and falls the rest, so he never starts in it.
inline constexpr float DROP_HEIGHT = 1.3f;
// Where the player is put at assembly and on New game.
inline constexpr glm::vec3 DROP = GROUND + glm::vec3(0.0f, DROP_HEIGHT, 0.0f);
// The place New game stores, and so the first save holds: a little above the drop point, since
// the save is written before the frame loop has copied the player's own position.
inline constexpr glm::vec3 SAVED{0.0f, 1.4f, 17.0f};
// Facing north (-z).
inline constexpr float YAW = std::numbers::pi_v<float>;

}  // namespace game::spawn
