#pragma once
// NumberLock (puzzle `numbers`): four digit wheels on a stone wall. The code is carved on four
// clue steles spread over the village, one digit each; solving it opens the third secret room.
#include <array>
#include <string>

#include <glm/vec3.hpp>

#include "engine/render/nodes.h"
#include "game/puzzles/cycling_lock.h"

namespace game {

class Game;
class Sfx;
class Notices;

class NumberLock : public CyclingLock<int, 4> {
 public:
  static constexpr const char* ID = "numbers";
  static constexpr const char* TITLE = "قفل الأرقام";
  static constexpr int REWARD = 90;
  static constexpr std::array<int, 4> CODE = {7, 3, 1, 9};

  // The services outlive the puzzle; the notices may be null.
  NumberLock(Game& game, Sfx& sfx, Notices* notices, std::string name = "NumberLock");

  // Attach first: places the puzzle at pos and builds the wall, the wheels, the lock's stele and
  // the four clue steles (placed relative to the lock).
  void build(const glm::vec3& pos);
  // The wheels' interaction callback: wheel i shows the next digit.
  void cycle_wheel(int i);
  // Digit n as the Arabic-Indic character U+0660 + n.
  static std::string digit(int n);

  // `values` holds the digit each wheel shows; a solved lock shows its code.
  std::array<eng::Label3D*, 4> labels{};
  std::array<eng::Node3D*, 4> clues{};  // the group node of each clue stele

 protected:
  void _show(std::size_t k) override;
};

}  // namespace game
