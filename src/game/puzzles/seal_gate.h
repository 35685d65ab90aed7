#pragma once
// SealGate: a wall with three stone seats west of the square. Each seat takes only its own seal
// from the secret rooms, in any order; the third seal placed solves the gate.
#include <array>
#include <string>

#include "engine/render/nodes.h"
#include "game/puzzles/puzzle.h"

namespace game {

class Game;
class Sfx;
class Notices;
class Interactable;

class SealGate : public Puzzle {
 public:
  static constexpr const char* ID = "seals";
  static constexpr const char* TITLE = "بوابة الأختام";
  static constexpr const char* REFUSAL = "لا تملك هذا الختم بعد";
  static constexpr int REWARD = 120;
  // The seal each seat takes, from west to east.
  static constexpr std::array<const char*, 3> SEAL_IDS = {"seal_a", "seal_b", "seal_c"};

  struct Pedestal {
    eng::MeshInstance3D* slot = nullptr;
    std::string seal_id;
    bool filled = false;
  };

  // The services outlive the puzzle; the notices may be null.
  SealGate(Game& game, Sfx& sfx, Notices* notices, std::string name = "SealGate");

  void build(const glm::vec3& pos);
  // The callback of pedestal i (0, 1, 2 from west to east).
  void place_seal(int i);

  eng::Json describe() const override;
  // Over the middle seat, between the three gold slots.
  glm::vec3 spark_origin() const override;
  // The pedestals that held their seal are filled again (all three once the gate is solved).
  void restore(const Game& game) override;
  // The flag set when a seal is placed; the solved set cannot tell which seats are filled.
  static std::string placed_flag(const std::string& seal_id);

  int placed = 0;
  std::array<Pedestal, 3> pedestals;
  std::array<Interactable*, 3> points{};
};

}  // namespace game
