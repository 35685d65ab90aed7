#pragma once
// The cave north of the village: the group `Cave` at the origin with its corridor, chamber, key
// pedestal, signs, mounds and five torches (added to the world's flickering torches).
#include <glm/vec2.hpp>

namespace game {

class World;

// The cave's two floors on the ground plan, centre (x, z) and size (x, z): the corridor from the
// mouth north to the chamber, and the chamber with the key in its middle.
struct CavePlan {
  static constexpr glm::vec2 CORRIDOR_CENTRE{0.0f, -31.0f}, CORRIDOR_SIZE{9.6f, 22.0f};
  static constexpr glm::vec2 CHAMBER_CENTRE{0.0f, -51.0f}, CHAMBER_SIZE{15.0f, 16.0f};
};

void build_cave(World& world);

}  // namespace game
