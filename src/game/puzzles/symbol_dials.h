#pragma once
// SymbolDials (puzzle `dials`): three dials on a stone wall, each cycling through four symbols and
// turning a quarter turn per use. The moon, sun and star of the stele solve it; solving it opens
// the second secret room and lights the lamp on the wall.
#include <array>
#include <string>

#include <glm/vec3.hpp>

#include "engine/render/nodes.h"
#include "game/puzzles/cycling_lock.h"

namespace game {

class Game;
class Sfx;
class Notices;

class SymbolDials : public CyclingLock<int, 3> {
 public:
  static constexpr const char* ID = "dials";
  static constexpr const char* TITLE = "الأقراص الدوارة";
  static constexpr int REWARD = 70;
  static constexpr std::array<const char*, 4> SYMBOLS = {"شمس", "قمر", "نجم", "ماء"};
  static constexpr std::array<int, 3> TARGET = {1, 0, 2};

  // The services outlive the puzzle; the notices may be null.
  SymbolDials(Game& game, Sfx& sfx, Notices* notices, std::string name = "SymbolDials");

  // Attach first: places the puzzle at pos and builds the wall, the dials and the stele.
  void build(const glm::vec3& pos);
  // The dials' interaction callback: dial i shows the next symbol.
  void cycle_dial(int i);

  // `values` holds the symbol each dial shows; a solved wall shows the stele's. Each word stands
  // upright before its dial and does not turn with it; the plates (`discs`) turn.
  std::array<eng::Label3D*, 3> labels{};
  std::array<eng::Node3D*, 3> discs{};

 protected:
  void _show(std::size_t k) override;
};

}  // namespace game
