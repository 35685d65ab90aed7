/*
 * Fills the world under one root: ten puzzles first, then three rooms from a table. spawn_all
 * takes Game and Sfx from the root's tree and passes them to each node, adds the node, builds it
 * at its named anchor and files the puzzles by id. The ids tie the parts together: a room's door
 * is given a puzzle id, and its chest a seal that SealGate asks for.
 */
#include "game/puzzles/puzzle_kit.h"

#include <memory>

#include "engine/scene/scene_tree.h"
#include "game/audio/sfx.h"
#include "game/player/player.h"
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
#include "game/state/game.h"

namespace game {

namespace {

// A name that is not in the map gives the world origin instead of failing, so a misspelt anchor
// shows up as a puzzle standing at (0, 0, 0).
glm::vec3 anchor(const std::map<std::string, glm::vec3>& anchors, const std::string& name) {
  const auto it = anchors.find(name);
  return it == anchors.end() ? glm::vec3(0.0f) : it->second;
}

struct RoomRow {
  const char* anchor;
  // Turn about y. The door is on the room's local -z side, so 180 makes it face +z and -90 makes
  // it face +x.
  float rot_deg;
  const char* req;
  // Has to be one of SealGate::SEAL_IDS, since a seat looks for exactly this item in the bag.
  const char* seal_id;
  const char* seal_name;
  const char* title;
  const char* body;
  SecretRoom::Look look;  // as its text tells of it
};

constexpr RoomRow ROOMS[] = {
    {"secret_a", 45.0f, "plates", "seal_a", "ختم الشمس", "الغرفة السرية الأولى",
     "وجدتَ غرفة صغيرة مظلمة خلف الألواح، وعلى حجرها نقشٌ يقول: «الشمس تحرس البداية.»",
     SecretRoom::Look::Dark},
    {"secret_b", -90.0f, "dials", "seal_b", "ختم القمر", "الغرفة السرية الثانية",
     "هذه غرفة تحت الأرض، وعلى جدارها نقشٌ يقول: «القمر يحرس الطريق.»", SecretRoom::Look::Sunk},
    {"secret_c", 180.0f, "numbers", "seal_c", "ختم النجمة", "الغرفة السرية الثالثة",
     "في زاوية الغرفة صندوق حجري، وعلى غطائه نُقش: «النجمة تحرس النهاية.»",
     SecretRoom::Look::StoneBox},
};

}  // namespace

Game* PuzzleKit::game_of(const eng::Node* node) {
  return node && node->tree() ? node->tree()->service<Game>() : nullptr;
}

Sfx* PuzzleKit::sfx_of(const eng::Node* node) {
  return node && node->tree() ? node->tree()->service<Sfx>() : nullptr;
}

std::map<std::string, Puzzle*> PuzzleKit::spawn_all(eng::Node3D* root,
                                                    const std::map<std::string, glm::vec3>& anchors,
                                                    Player* player, Notices* notices) {
  // Plain pointers to nodes under root, good only while those nodes live.
  std::map<std::string, Puzzle*> out;
  Game* game = game_of(root);
  Sfx* sfx = sfx_of(root);
  // Both are dereferenced below into references the puzzles keep, so a null has to stop here,
  // before anything is added.
  if (!game || !sfx) return out;

  // Each puzzle joins the world before it builds, so its world position is known while it does.
  // In roster order: their physics steps run in this order too.
  auto* plates = root->add<PlateSequence>(*game, *sfx, notices);
  plates->build(anchor(anchors, "plates"));
  out["plates"] = plates;

  auto* push = root->add<PushBlockPuzzle>(*game, *sfx, notices);
  push->build(anchor(anchors, "push"), player);
  out["push"] = push;

  auto* mirror = root->add<MirrorBeam>(*game, *sfx, notices);
  mirror->build(anchor(anchors, "mirror"), player);
  out["mirror"] = mirror;

  auto* dials = root->add<SymbolDials>(*game, *sfx, notices);
  dials->build(anchor(anchors, "dials"));
  out["dials"] = dials;

  auto* numbers = root->add<NumberLock>(*game, *sfx, notices);
  numbers->build(anchor(anchors, "numbers"));
  out["numbers"] = numbers;

  auto* disc = root->add<LightDisc>(*game, *sfx, notices);
  disc->build(anchor(anchors, "disc"), player);
  out["disc"] = disc;

  auto* maze = root->add<HedgeMaze>(*game, *sfx, notices);
  maze->build(anchor(anchors, "maze"), player);
  out["maze"] = maze;

  auto* levers = root->add<LeversPuzzle>(*game, *sfx, notices);
  levers->build(anchor(anchors, "levers"));
  out["levers"] = levers;

  auto* seals = root->add<SealGate>(*game, *sfx, notices);
  seals->build(anchor(anchors, "seals"));
  out["seals"] = seals;

  // Stands at the anchor `key`, filed under its puzzle id.
  auto* key = root->add<CaveKey>(*game, *sfx, notices);
  key->build(anchor(anchors, "key"));
  out["cave_key"] = key;

  // A SecretRoom is a Node3D but not a Puzzle, so the map cannot hold it and a loop over the map
  // does not reach it.
  for (const RoomRow& row : ROOMS) {
    // Added before build because the room works on its parent: it moves rocks there out of its
    // way, and a sunk room opens the ground only if that parent is the World.
    auto* room = root->add<SecretRoom>(*game, *sfx, notices);
    room->build(anchor(anchors, row.anchor), row.rot_deg, row.req, row.seal_id, row.seal_name,
                row.title, row.body, row.look);
  }
  return out;
}

}  // namespace game
