#pragma once
// LightDisc: a statue holding a glowing sun disc with a spot light. Each use turns the statue 15
// degrees; every physics step the light's aim is compared with the direction to the glowing
// stone, and the puzzle solves once it points within about 8 degrees of it.
#include <string>

#include <glm/vec3.hpp>

#include "engine/render/nodes.h"
#include "game/puzzles/puzzle.h"

namespace game {

class Game;
class Sfx;
class Notices;
class Player;
class Interactable;

class LightDisc : public Puzzle {
 public:
  static constexpr const char* ID = "disc";
  static constexpr const char* TITLE = "قرص الشمس";
  static constexpr float START_DEG = 180.0f;  // the light points south at first
  static constexpr float TURN_DEG = 15.0f;
  static constexpr int TURNS_PER_ROUND = 24;
  static constexpr float SOLVE_DOT = 0.99f;  // aim . direction to the stone, about 8.1 degrees
  static constexpr int REWARD = 80;

  // The services outlive the puzzle; the notices may be null.
  LightDisc(Game& game, Sfx& sfx, Notices* notices, std::string name = "LightDisc");

  // Places the puzzle at pos (its anchor) and builds it; the player is not needed here.
  void build(const glm::vec3& pos, Player* player = nullptr);
  // The interaction point's callback: one step of 15 degrees.
  void turn_statue();
  // The statue's turn in whole degrees, 0 to 359.
  int statue_deg() const;

  eng::Json describe() const override;
  // A solved statue stands at its solving pose.
  void restore(const Game& game) override;

  eng::Node3D* statue = nullptr;
  eng::SpotLight3D* spot = nullptr;
  glm::vec3 target{7.8f, 1.2f, 7.8f};  // the aim point, in the puzzle's frame
  Interactable* point = nullptr;
  int turns = 0;  // steps taken, kept modulo a full round so the pose stays exact

 protected:
  void physics_process(double dt) override;

 private:
  void _check_light();
};

}  // namespace game
