#pragma once
// The guide: what a player looks for and where the world built it (the puzzles, the steles, the
// secret rooms), whether each is done, and from that the next concrete step the objective line
// names and the map marks.
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/scene/node.h"
#include "game/hud/map_canvas.h"

namespace game {

class Game;

// Every puzzle (numbered in build order), stele and secret room under `world`, in scene order,
// with `done` as `game` holds it.
std::vector<MapMark> gather_marks(const eng::Node& world, const Game& game);
// `done` of each mark again, from the game as it stands now.
void refresh_marks(std::vector<MapMark>& marks, const Game& game);

// Where the player is to go, from the plaza's middle: "شمال الساحة", "في الساحة", ...
std::string where_from_plaza(glm::vec2 at);

struct Step {
  std::string text;
  std::optional<glm::vec2> target;  // where the map rings it
};

// The objective line and where it leads. The first rule that holds: the ending shown; the seal
// gate open; the key still to find; every seal in hand or on its seat (place them); a room open
// whose seal waits in its chest; the nearest unsolved puzzle that opens a room, first its
// unread steles, nearest first, then the puzzle itself; else the seals to collect.
Step next_step(const Game& game, bool ending_done, const std::vector<MapMark>& marks,
               glm::vec2 player);

}  // namespace game
