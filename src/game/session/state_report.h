#pragma once
// The whole running game as one JSON object, for the scripts that drive it (the headless driver's
// `state`, the browser page's qarmandisState()): progress, the player and camera, the HUD, every
// puzzle and door, the sounds the caller heard since it last asked, and the save file as it is.
#include <span>

#include "engine/audio/sound_play.h"
#include "engine/core/json.h"

namespace game {

class Game;
class Session;

[[nodiscard]] eng::Json state_report(Session& session, const Game& game,
                                     std::span<const eng::SoundPlay> sounds);

}  // namespace game
