#pragma once
// LeversPuzzle (puzzle `levers`): three levers on a stone wall, each pulled up or down. Up, down,
// up solves it and lights the lamp on the wall. A handle turns at its knob to its pose over a
// quarter second; a new pull stops the swing that is running, so the handle always ends in the
// pose of its lever's state.
#include <array>
#include <string>

#include <glm/vec3.hpp>

#include "engine/render/nodes.h"
#include "game/puzzles/cycling_lock.h"

namespace game {

class Game;
class Sfx;
class Notices;

class LeversPuzzle : public CyclingLock<bool, 3> {
 public:
  static constexpr const char* ID = "levers";
  static constexpr const char* TITLE = "الرافعات الثلاث";
  static constexpr int REWARD = 70;
  static constexpr std::array<bool, 3> TARGET = {true, false, true};  // on = up
  static constexpr float UP_DEG = 35.0f;
  static constexpr float DOWN_DEG = -35.0f;
  static constexpr double SWING_SECONDS = 0.25;
  static constexpr float HANDLE_LENGTH = 0.9f;  // from the knob to the grip

  // The services outlive the puzzle; the notices may be null.
  LeversPuzzle(Game& game, Sfx& sfx, Notices* notices, std::string name = "LeversPuzzle");

  // Attach first: places the puzzle at pos and builds the wall, the levers and the stele.
  void build(const glm::vec3& pos);
  // The levers' interaction callback: lever i flips between down and up.
  void toggle_lever(int i);
  // The tilt of lever i's handle about x at its knob, in degrees: up raises its grip.
  float handle_deg(int i) const;
  // Where lever i's grip is in the world.
  glm::vec3 handle_tip(int i) const;

  // Each lever up (true) or down: the lock's settings, by the name describe() gives them. Solved
  // levers stand at their answer at once, without a swing.
  std::array<bool, 3>& states = values;
  std::array<eng::Node3D*, 3> handles{};  // each turning at its lever's knob

 protected:
  void _show(std::size_t k) override;
  void _move(std::size_t k) override;
};

}  // namespace game
