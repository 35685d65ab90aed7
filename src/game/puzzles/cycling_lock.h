#pragma once
// CyclingLock: a row of N positions, each stepping on to its next setting at every use and
// coming round after the last; the lock solves the moment the row reads its code. The symbol
// dials, the number wheels and the levers are each one, and each shows a setting its own way.
#include <array>
#include <cstddef>
#include <string>

#include "game/puzzles/puzzle.h"

namespace game {

template <class T, std::size_t N>
class CyclingLock : public Puzzle {
 public:
  using Settings = std::array<T, N>;

  struct Rules {
    Settings code;
    int settings;     // how many settings a position steps through before it comes round
    const char* key;  // the name of the settings in describe()
    float click_db;   // a use's click
    float click_step =
        0.0f;  // how much higher each position's click is than its western neighbour's
  };

  // {"done", <key>: the settings}.
  eng::Json describe() const override;
  // A solved lock stands at its code, its lamp lit.
  void restore(const Game& game) override;

  Settings values{};

 protected:
  // The services outlive the lock; the notices may be null.
  CyclingLock(const Entry& entry, const Rules& rules, Game& game, Sfx& sfx, Notices* notices,
              std::string name);

  // One use of position i: its next setting, its move there, the click, and the solve when the
  // row reads the code. Nothing once solved or for a position outside the row.
  void _cycle(int i);
  // Position k shows its setting at once.
  virtual void _show(std::size_t k) = 0;
  // Position k moves to its new setting after a use: at once unless the lock animates it.
  virtual void _move(std::size_t k) { _show(k); }

 private:
  Rules rules_;
};

}  // namespace game
