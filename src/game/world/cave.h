#pragma once
// The cave north of the village: the group `Cave` at the origin with its corridor, chamber, key
// pedestal, signs, mounds and five torches (added to the world's flickering torches).
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace game {

class World;

// The cave's two floors on the ground plan, centre (x, z) and size (x, z): the corridor from the
// mouth north to the chamber, and the chamber with the key in its middle.
struct CavePlan {
  static constexpr glm::vec2 CORRIDOR_CENTRE{0.0f, -31.0f}, CORRIDOR_SIZE{9.6f, 22.0f};
  static constexpr glm::vec2 CHAMBER_CENTRE{0.0f, -51.0f}, CHAMBER_SIZE{15.0f, 16.0f};
};

void build_cave(World& world);

// Where a player stands inside the cave, under its roof: the corridor from its mouth (z -19.5)
// to the chamber, and the chamber to its back wall. The numbers are the inner faces of the walls
// build_cave raises.
struct CaveFloor {
  static constexpr float MOUTH_Z = -19.5f;
  static constexpr float CORRIDOR_HALF_WIDTH = 4.7f;  // side walls at x ±5.2, 1 m thick
  static constexpr float CHAMBER_FRONT_Z = -43.2f;    // behind the chamber's front corners
  static constexpr float CHAMBER_HALF_WIDTH = 7.0f;   // side walls at x ±7.5, 1 m thick
  static constexpr float BACK_Z = -59.0f;             // the back wall at z -59.5, 1 m thick
  static constexpr float CEILING = 4.5f;              // below the roofs' undersides
  // What the floor's stone keeps of its colour under the rock, out of the sky's light.
  static constexpr glm::vec3 SHADE{0.56f, 0.54f, 0.52f};
};
bool in_cave(float x, float y, float z);

}  // namespace game
