#pragma once
// The village dressing around the plaza: the well, ten houses facing the plaza, palms, rocks,
// the ring of eight torches and two statues. Only house bodies, the well's block and the statues'
// cores collide. The torch lights are appended to the world's flicker list.
#include <array>

#include <glm/vec3.hpp>

namespace game {

class World;

struct Village {
  // The angles of the houses on their ring, degrees, in build order.
  static constexpr std::array<float, 12> HOUSE_ANGLES = {15,  45,  75,  105, 135, 165,
                                                         195, 225, 315, 345, 25,  335};
  static constexpr float HOUSE_RING = 27.0f;
  static constexpr int PALM_PLACES = 10;
  static constexpr float PALM_RING = 16.8f;
  static constexpr float PALM_CLEARANCE = 9.0f;  // from the spawn point
  static constexpr int ROCKS = 26;
  static constexpr int TORCHES = 8;
  static constexpr glm::vec3 WELL{3.5f, 0.0f, 4.0f};
  // The east statue stands north of the well's block, the least move that clears it; the west
  // one keeps its place.
  static constexpr glm::vec3 STATUE_EAST{3.6f, 0.0f, 1.8f};
  static constexpr float TORCH_RING = 12.2f;

  // Houses 8 (315 degrees) and 10 (25 degrees) are not built: the first would cut the hedge
  // maze's only route around its trap, the second crowds the third secret room and overlaps
  // house 0. Nor are houses 9 and 11 (345 and 335 degrees), whose walls and awnings stand in the
  // maze's east hedges: moved east clear of them they would stand on the fourth clue stele of
  // the number lock, and there is no room for them between it, the east gate's way and the
  // wall. The map leaves them out too.
  static constexpr bool is_built(int k) { return k < 8 || k > 11; }
};

// Builds into `world`, using its palette; random jitter comes from the tree's random source.
void build_village(World& world);

}  // namespace game
