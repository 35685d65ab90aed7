/*
 * Steps a row of positions through their settings and compares the whole row with the code after
 * each use. Subclasses supply how a position looks, through _show and _move.
 */
#include "game/puzzles/cycling_lock.h"

#include <utility>

#include "game/audio/sfx.h"
#include "game/state/game.h"

namespace game {

template <class T, std::size_t N>
CyclingLock<T, N>::CyclingLock(const Entry& entry, const Rules& rules, Game& game, Sfx& sfx,
                               Notices* notices, std::string name)
    : Puzzle(entry, game, sfx, notices, std::move(name)), rules_(rules) {}

template <class T, std::size_t N>
void CyclingLock<T, N>::_cycle(int i) {
  if (done || i < 0 || i >= int(N)) return;
  const std::size_t k = std::size_t(i);
  // With 4 settings, 3 goes to (3 + 1) % 4 = 0; with 2, a bool flips.
  values[k] = T((int(values[k]) + 1) % rules_.settings);
  _move(k);
  sfx_.play("click", 1.0f + rules_.click_step * float(i), rules_.click_db);
  if (values == rules_.code) _solve();
}

template <class T, std::size_t N>
void CyclingLock<T, N>::restore(const Game& game) {
  if (done || !game.is_solved(entry_.id)) return;
  done = true;
  values = rules_.code;
  // _show rather than _move, so no position animates; the levers' handles must be built by now.
  for (std::size_t k = 0; k < N; ++k) _show(k);
  _light_lamp();
}

template <class T, std::size_t N>
eng::Json CyclingLock<T, N>::describe() const {
  return eng::Json{{"done", done}, {rules_.key, values}};
}

// The rows in play: three symbol dials, four number wheels, three levers.
template class CyclingLock<int, 3>;
template class CyclingLock<int, 4>;
template class CyclingLock<bool, 3>;

}  // namespace game
