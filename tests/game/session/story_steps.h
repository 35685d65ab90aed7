#pragma once
// The story step by step through each puzzle's own operations, from the key to the ending, as a
// player could take each step at that point: a room's chest is used only through its open door,
// and the ending is walked to through the west gate. A step whose puzzle is done does nothing, so
// the same steps play any game on from wherever it stands.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/node.h"
#include "game/hud/hud.h"
#include "game/player/interactable.h"
#include "game/puzzles/cave_key.h"
#include "game/puzzles/hedge_maze.h"
#include "game/puzzles/levers_puzzle.h"
#include "game/puzzles/light_disc.h"
#include "game/puzzles/mirror_beam.h"
#include "game/puzzles/number_lock.h"
#include "game/puzzles/plate_sequence.h"
#include "game/puzzles/push_block_puzzle.h"
#include "game/puzzles/seal_gate.h"
#include "game/puzzles/secret_room.h"
#include "game/puzzles/symbol_dials.h"
#include "game/session/session.h"
#include "game/world/door.h"
#include "game/world/world.h"
#include "harness/harness.h"

namespace session_test {

inline const std::string ENDING_TITLE = "نهاية المرحلة الأولى";

template <class Fn>
void each_node(eng::Node& n, const Fn& fn) {
  fn(n);
  for (const auto& c : n.children()) each_node(*c, fn);
}

inline game::Interactable* point_of(eng::Node& under, const std::string& prompt) {
  game::Interactable* found = nullptr;
  each_node(under, [&](eng::Node& n) {
    if (auto* p = dynamic_cast<game::Interactable*>(&n); p && !found && p->prompt == prompt)
      found = p;
  });
  return found;
}

inline std::vector<game::SecretRoom*> secret_rooms(game::Session& s) {
  std::vector<game::SecretRoom*> out;
  for (const auto& c : s.world().children())
    if (auto* r = dynamic_cast<game::SecretRoom*>(c.get())) out.push_back(r);
  return out;
}

using StoryStep = std::pair<std::string, std::function<void()>>;

// The steps for the session that `h` runs at the time each step is taken.
inline std::vector<StoryStep> story_steps(game::Harness& h) {
  auto puzzle = [&h](const char* id) { return h.session().puzzles().at(id); };
  auto room_chest = [&h](int i) {
    game::SecretRoom* room = secret_rooms(h.session()).at(std::size_t(i));
    // Behind a shut door no player reaches the chest.
    ASSERT_TRUE(room->door->is_open) << room->seal_item << "'s room is shut";
    point_of(*room->chest, "افتح الصندوق")->interact(&h.session().player());
  };
  auto at_maze_exit = [&h, puzzle] {
    auto& maze = *dynamic_cast<game::HedgeMaze*>(puzzle("maze"));
    h.teleport(
        maze.global_position() + game::HedgeMaze::cell_center(4, 5) + glm::vec3(0.0f, 0.3f, 0.0f),
        0.0f);
    h.frames(5);
    point_of(*maze.chest, "افتح الصندوق")->interact(&h.session().player());
  };
  return {
      {"key", [=] { dynamic_cast<game::CaveKey*>(puzzle("cave_key"))->take_key(); }},
      {"disc",
       [=, &h] {
         for (int i = 0; i < 3; ++i) dynamic_cast<game::LightDisc*>(puzzle("disc"))->turn_statue();
         h.frames(1);
       }},
      {"push",
       [=, &h] {
         auto* push = dynamic_cast<game::PushBlockPuzzle*>(puzzle("push"));
         if (!push->done) push->block->set_position(push->plate_pos);
         h.frames(1);
       }},
      {"maze", at_maze_exit},
      {"numbers",
       [=] {
         const int uses[] = {7, 3, 1, 9};
         for (int w = 0; w < 4; ++w)
           for (int i = 0; i < uses[w]; ++i)
             dynamic_cast<game::NumberLock*>(puzzle("numbers"))->cycle_wheel(w);
       }},
      {"third room", [=] { room_chest(2); }},
      {"dials",
       [=] {
         auto* d = dynamic_cast<game::SymbolDials*>(puzzle("dials"));
         d->cycle_dial(0);
         d->cycle_dial(2);
         d->cycle_dial(2);
       }},
      {"second room", [=] { room_chest(1); }},
      {"levers",
       [=] {
         dynamic_cast<game::LeversPuzzle*>(puzzle("levers"))->toggle_lever(0);
         dynamic_cast<game::LeversPuzzle*>(puzzle("levers"))->toggle_lever(2);
       }},
      {"mirror",
       [=, &h] {
         dynamic_cast<game::MirrorBeam*>(puzzle("mirror"))->turn_mirror(0);
         dynamic_cast<game::MirrorBeam*>(puzzle("mirror"))->turn_mirror(1);
         h.frames(1);
       }},
      {"plates",
       [=] {
         for (int i : {1, 3, 0, 2})
           dynamic_cast<game::PlateSequence*>(puzzle("plates"))->plate_entered(i);
       }},
      {"first room", [=] { room_chest(0); }},
      {"star seal", [=] { dynamic_cast<game::SealGate*>(puzzle("seals"))->place_seal(2); }},
      {"moon seal", [=] { dynamic_cast<game::SealGate*>(puzzle("seals"))->place_seal(1); }},
      {"sun seal", [=] { dynamic_cast<game::SealGate*>(puzzle("seals"))->place_seal(0); }},
      {"ending",
       [&h] {
         h.teleport({-35.0f, 0.5f, 0.0f}, -1.5707963f);
         h.frames(30);
         ASSERT_TRUE(h.walk_to(-46.0f, 0.0f, false, 0.5f, [&] {
           return h.session().hud().blocking;
         })) << "the west gate is shut";
         ASSERT_EQ(h.state()["hud"]["modal"]["title"], ENDING_TITLE);
       }},
  };
}

}  // namespace session_test
