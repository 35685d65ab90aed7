#pragma once
// The two teasers beyond the east and west gates: glimpses of what the next phase holds.
namespace game {

class World;

void build_teasers(World& world);

}  // namespace game
