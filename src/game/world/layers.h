#pragma once
// The game's collision layer bits: what each body is, and what it meets or watches.
#include <cstdint>

namespace game {

inline constexpr std::uint32_t LAYER_WORLD = 1;     // solids: ground, walls, doors, the push block
inline constexpr std::uint32_t LAYER_PLAYER = 2;    // the player's capsule
inline constexpr std::uint32_t LAYER_INTERACT = 4;  // interaction points the player aims at
inline constexpr std::uint32_t LAYER_TRIGGER = 8;   // trigger volumes and the beam's receiver
inline constexpr std::uint32_t LAYER_MIRROR = 16;   // the mirrors' faces the beam turns at
// Roofs and ceilings that only the camera's boom meets, so it stays under them.
inline constexpr std::uint32_t LAYER_CAMERA = 32;

}  // namespace game
