#include "game/puzzles/reconcile.h"

#include <string>

#include "engine/core/json.h"
#include "game/puzzles/cave_key.h"
#include "game/puzzles/chest.h"
#include "game/puzzles/seal_gate.h"
#include "game/state/game.h"

namespace game {

namespace {

bool flag_true(const Game& game, const std::string& key) {
  return game.get_flag(key) == eng::Json(true);
}

}  // namespace

void reconcile_loaded_game(Game& game) {
  // Every seat filled is the gate solved: nothing else could ever solve it.
  bool all_placed = true;
  for (const char* seal : SealGate::SEAL_IDS)
    all_placed = all_placed && flag_true(game, SealGate::placed_flag(seal));
  if (all_placed) game.solved[SealGate::ID] = true;

  // The key in the bag was taken: left on its pedestal it would give a second one.
  if (game.has_item(CaveKey::ITEM_ID)) game.solved[CaveKey::ID] = true;

  // A seal's chest stays spent only while the seal is somewhere: in the bag or on its seat, or the
  // gate is solved. Otherwise it would be lost for good, and the chest holds it again.
  const bool gate_done = game.is_solved(SealGate::ID);
  for (const char* seal : SealGate::SEAL_IDS)
    if (!gate_done && !game.has_item(seal) && !flag_true(game, SealGate::placed_flag(seal)))
      game.flags.erase(chest_flag(seal));
}

}  // namespace game
