#pragma once
// HedgeMaze: a 7 x 7 grid of hedge blocks centred on its anchor. A trap cell sends the player back
// to the entrance (then rests 2 s), a chest at the exit holds an old ring, and stepping into the
// exit cell solves the puzzle.
#include <array>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/signal.h"
#include "engine/physics/bodies.h"
#include "game/puzzles/puzzle.h"

namespace game {

class Game;
class Sfx;
class Notices;
class Player;

class HedgeMaze : public Puzzle {
 public:
  static constexpr const char* ID = "maze";
  static constexpr const char* TITLE = "متاهة الشجيرات";
  static constexpr float CELL = 2.4f;
  // North (row 0) to south, west (column 0) to east. # hedge, S entrance, E exit, . open.
  static constexpr std::array<std::string_view, 7> rows = {
      "#.#####",  //
      "#S....#",  //
      "#.###.#",  //
      "#.#...#",  //
      "#.#.#.#",  //
      "#....E#",  //
      "####.##",
  };
  // Two lanterns hang on the east faces of these hedge blocks (column, row), over the open cells
  // beside them: the turns deepest in the maze, farthest from the open sky, where their light
  // reaches the faces the sun leaves in shade.
  static constexpr std::array<std::array<int, 2>, 2> LANTERNS = {{{2, 3}, {4, 4}}};
  static constexpr float LANTERN_HEIGHT = 1.9f;
  static constexpr float LANTERN_ENERGY = 1.3f, LANTERN_RANGE = 8.0f;
  static constexpr float TRAP_COOLDOWN = 2.0f;
  static constexpr const char* TRAP_TOAST = "فخ! عُدت إلى بداية المتاهة";
  static constexpr int REWARD = 80;

  // The centre of cell (x, y) on the ground, in the maze's frame.
  static glm::vec3 cell_center(int x, int y);

  // The services outlive the puzzle; the notices may be null.
  HedgeMaze(Game& game, Sfx& sfx, Notices* notices, std::string name = "HedgeMaze");

  // Places the maze at pos and builds it; it must already be in the world, since the entrance is
  // kept as a world position. `player` is the one the trap moves.
  void build(const glm::vec3& pos, Player* player);

  eng::Json describe() const override;
  // Over the chest at the exit, where the walk ends.
  glm::vec3 spark_origin() const override;
  // A solved maze no longer springs its trap; an opened chest stays spent.
  void restore(const Game& game) override;

  eng::Handle<Player> player;
  glm::vec3 entrance{0.0f};  // world position of the entrance cell's centre, 0.3 m up
  float trap_cooldown = 0.0f;
  eng::Area3D* trap_area = nullptr;
  eng::Area3D* exit_area = nullptr;
  eng::Node3D* chest = nullptr;

 protected:
  void process(double dt) override;

 private:
  void _on_trap_entered();
  void _on_exit_entered();

  eng::Connection trap_conn_, exit_conn_;
};

}  // namespace game
