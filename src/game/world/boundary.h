#pragma once
// The boundary wall ring around the village with its four gates, their frames, signs and doors.
#include <array>
#include <string_view>

#include <glm/vec3.hpp>

namespace game {

class World;
class Game;
class Sfx;

struct Boundary {
  static constexpr float RING = 38.0f;
  static constexpr int SLOTS = 24;
  static constexpr float GATE_GAP_DEG = 4.0f;  // slots this close to a compass point stay open
  static constexpr float TITLE_HEIGHT = 7.0f;  // the centre of a gate's title sign
  // The west gate's requirement: the seal gate's puzzle. Its door's opening throws sparks.
  static constexpr std::string_view SEALS = "seals";

  struct Gate {
    std::string_view name;
    glm::vec3 centre;
    float yaw;  // turns the frame's local x along the door's width, its +z toward the village
    std::string_view title;
    glm::vec3 door_pos;
    glm::vec3 door_size;
    std::string_view requirement;
    std::string_view locked_message;
  };
  // The north door stands against the chamber's back wall, not in its frame: in the frame it
  // would shut the cave tunnel, which runs through the north opening.
  static const std::array<Gate, 4> GATES;
};

// Twenty wall segments on the ring, then the four gate frames, each followed by its door.
void build_boundary(World& world, Game& game, Sfx& sfx);

}  // namespace game
