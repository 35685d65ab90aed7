#pragma once
// The cave north of the village: the group `Cave` at the origin with its corridor, chamber, key
// pedestal, signs, mounds and five torches (added to the world's flickering torches).
namespace game {

class World;

void build_cave(World& world);

}  // namespace game
