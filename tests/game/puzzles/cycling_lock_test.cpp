// The three locks over CyclingLock (the levers, the symbol dials, the number lock), each used
// through its own control: a lock solves on the very use that makes its row read the code, a
// position stepped past its setting breaks the match until it has come round, and a solved lock
// no longer moves.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/puzzles/levers_puzzle.h"
#include "game/puzzles/number_lock.h"
#include "game/puzzles/puzzle_world_fixture.h"
#include "game/puzzles/symbol_dials.h"
#include "game/state/game.h"

namespace puzzle_world_test {
namespace {

// Uses by position in order, and the use (from 1) that solves; 0: none does.
struct Sequence {
  std::vector<int> uses;
  int solves_at;
};

// Each of (position, times) in turn.
std::vector<int> runs(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<int> out;
  for (const auto& [position, times] : runs) out.insert(out.end(), std::size_t(times), position);
  return out;
}

template <class Lock>
struct LockTraits;

// Up, down, up: two settings a lever, so a pull of the middle one is undone by a second.
template <>
struct LockTraits<game::LeversPuzzle> {
  static constexpr const char* ID = "levers";
  static constexpr glm::vec3 ANCHOR{-13.0f, 0.0f, 8.0f};
  static void use(game::LeversPuzzle& lock, int i) { lock.toggle_lever(i); }
  static std::vector<Sequence> sequences() {
    return {{{0, 2}, 2},    {{2, 0}, 2},       {{0}, 0},
            {{1, 0, 2}, 0}, {{1, 0, 2, 1}, 4}, {{0, 0, 2, 0}, 4}};
  }
};

// Four symbols a dial; the code is one, zero, two turns.
template <>
struct LockTraits<game::SymbolDials> {
  static constexpr const char* ID = "dials";
  static constexpr glm::vec3 ANCHOR{2.0f, 0.0f, 11.0f};
  static void use(game::SymbolDials& lock, int i) { lock.cycle_dial(i); }
  static std::vector<Sequence> sequences() {
    return {{{0, 2, 2}, 3},
            {{2, 0, 2}, 3},
            {{2, 2, 0}, 3},
            {{0, 2}, 0},
            {{1, 0, 2, 2}, 0},
            {{1, 0, 2, 2, 1, 1, 1}, 7},
            // Four more uses of a dial bring back the same symbol.
            {{0, 0, 0, 0, 0, 2, 2}, 7}};
  }
};

// Ten digits a wheel; the code is 7 3 1 9.
template <>
struct LockTraits<game::NumberLock> {
  static constexpr const char* ID = "numbers";
  static constexpr glm::vec3 ANCHOR{13.0f, 0.0f, 4.0f};
  static void use(game::NumberLock& lock, int i) { lock.cycle_wheel(i); }
  static std::vector<Sequence> sequences() {
    return {{runs({{0, 7}, {1, 3}, {2, 1}, {3, 9}}), 20},
            {runs({{3, 9}, {2, 1}, {1, 3}, {0, 7}}), 20},
            {runs({{0, 7}, {1, 3}, {2, 1}, {3, 8}}), 0},
            // One past seven, then round to seven again: solved on the last of those uses.
            {runs({{0, 8}, {1, 3}, {2, 1}, {3, 9}}), 0},
            {runs({{0, 8}, {1, 3}, {2, 1}, {3, 9}, {0, 9}}), 30}};
  }
};

template <class Lock>
class CyclingLockTest : public PuzzleFixture {
 protected:
  using Traits = LockTraits<Lock>;
  Lock* fresh_lock() {
    if (lock_) lock_->queue_free();
    frame();
    game_->solved.clear();
    lock_ = spawn<Lock>(Traits::ANCHOR);
    return lock_;
  }
  Lock* lock_ = nullptr;
};

struct LockNames {
  template <class Lock>
  static std::string GetName(int) {
    return LockTraits<Lock>::ID;
  }
};

using Locks = ::testing::Types<game::LeversPuzzle, game::SymbolDials, game::NumberLock>;
TYPED_TEST_SUITE(CyclingLockTest, Locks, LockNames);

TYPED_TEST(CyclingLockTest, SolvesOnTheUseThatMakesTheRowReadTheCode) {
  using Traits = typename TestFixture::Traits;
  for (const Sequence& s : Traits::sequences()) {
    SCOPED_TRACE(testing::Message() << s.uses.size() << " uses, solving at " << s.solves_at);
    TypeParam* lock = this->fresh_lock();
    int solved_at = 0;
    for (std::size_t k = 0; k < s.uses.size(); ++k) {
      Traits::use(*lock, s.uses[k]);
      if (lock->done && solved_at == 0) solved_at = int(k) + 1;
    }
    EXPECT_EQ(solved_at, s.solves_at);
    EXPECT_EQ(this->game_->is_solved(Traits::ID), s.solves_at != 0);
    if (!lock->done) continue;
    // Solved: a further use of any position moves nothing.
    const auto values = lock->values;
    for (int i = 0; i < int(values.size()); ++i) Traits::use(*lock, i);
    EXPECT_EQ(lock->values, values);
  }
}

}  // namespace
}  // namespace puzzle_world_test
