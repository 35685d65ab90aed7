#pragma once
// PlateSequence (puzzle `plates`): four numbered floor plates that must be stepped on in the order
// carved on their stele. A plate counts once each time the player steps onto it; a wrong press
// clears the run. Solving it opens the first secret room.
#include <array>
#include <map>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/signal.h"
#include "engine/physics/bodies.h"
#include "engine/render/nodes.h"
#include "game/palette.h"
#include "game/puzzles/puzzle.h"

namespace game {

class Game;
class Sfx;
class Notices;

class PlateSequence : public Puzzle {
 public:
  static constexpr const char* ID = "plates";
  static constexpr const char* TITLE = "ألواح الترتيب";
  static constexpr int REWARD = 70;
  static constexpr glm::vec3 RED{0.75f, 0.18f, 0.15f};
  static constexpr glm::vec3 BLUE{0.35f, 0.65f, 0.95f};
  static constexpr glm::vec3 GOLD_FLASH = palette::METAL_GOLD;

  struct Plate {
    eng::MeshInstance3D* slab = nullptr;
    eng::Area3D* volume = nullptr;
  };

  // The services outlive the puzzle; the notices may be null.
  PlateSequence(Game& game, Sfx& sfx, Notices* notices, std::string name = "PlateSequence");

  // Attach first: places the puzzle at pos and builds plates, volumes, numbers and the stele.
  void build(const glm::vec3& pos);

  // The trigger volumes' handlers.
  void plate_entered(int i);
  void plate_left(int i);

  eng::Json describe() const override;
  // Over the middle of the row of plates.
  glm::vec3 spark_origin() const override;
  // A solved row stays gold and counts no more presses.
  void restore(const Game& game) override;

  std::vector<int> order{1, 3, 0, 2};  // plates 2, 4, 1, 3, counted west to east
  std::vector<int> progress;
  std::map<int, bool> standing;
  std::array<Plate, 4> plates{};

 private:
  void _press(int i);
  void _flash(const glm::vec3& c);

  std::vector<eng::Connection> conns_;  // the volumes' reports, ending with the puzzle
};

}  // namespace game
