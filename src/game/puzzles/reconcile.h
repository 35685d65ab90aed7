#pragma once
// What a loaded game is brought to before the world takes it on: the bag, the solved set and the
// flags made to agree, so that whatever the file said the game can still be finished.
namespace game {

class Game;

// Silent: no event, no reward, no save. A seal neither held nor on its seat is back in its chest;
// three seals on their seats are the gate's solve; the bronze key in the bag is the cave key's.
void reconcile_loaded_game(Game& game);

}  // namespace game
