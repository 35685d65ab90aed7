#pragma once
// PushBlockPuzzle (puzzle `push`): a stone block that the player pushes by walking into it faster
// than 1.2 m/s; it slides away at 2.6 m/s until it rests within 1.1 m of the glowing plate.
// Reading its stele while unsolved puts a jammed block back at its start.
#include <glm/vec3.hpp>

#include "engine/physics/bodies.h"
#include "engine/render/nodes.h"
#include "game/puzzles/puzzle.h"

namespace game {

class Game;
class Sfx;
class Notices;
class Player;

class PushBlockPuzzle : public Puzzle {
 public:
  static constexpr const char* ID = "push";
  static constexpr const char* TITLE = "المكعب الحجري";
  static constexpr int REWARD = 60;
  static constexpr float BLOCK_SIZE = 1.3f;
  static constexpr float PUSH_MIN_SPEED = 1.2f;  // m/s along the line to the block, exclusive
  static constexpr float PUSH_SPEED = 2.6f;
  static constexpr float PUSH_REACH = 1.75f;
  static constexpr float SOLVE_RADIUS = 1.1f;

  // The services outlive the puzzle; the notices may be null.
  PushBlockPuzzle(Game& game, Sfx& sfx, Notices* notices, std::string name = "PushBlockPuzzle");

  // Attach first: places the puzzle at pos and builds the block, the plate and the stele.
  void build(const glm::vec3& pos, Player* player);

  // The stele's reading while unsolved: the block back at its start, unless the player stands
  // where it would go.
  void recover_block();

  eng::Json describe() const override;
  // Off the plate the block came to rest on.
  glm::vec3 spark_origin() const override;
  // A solved block rests on its plate, and the plate is gold.
  void restore(const Game& game) override;

  eng::KinematicBody3D* block = nullptr;
  glm::vec3 plate_pos{0.0f, 0.0f, -6.0f};
  eng::Handle<Player> player;
  eng::MeshInstance3D* plate_mesh = nullptr;

 protected:
  void physics_process(double dt) override;
};

}  // namespace game
