/*
 * Moves three seals from the bag to their seats and solves the gate when the last one is down.
 * build creates the seats and the points whose callbacks run place_seal; restore brings back the
 * same look from Game without solving anything. Index i means the same seat in SEAL_IDS, pedestals
 * and points, and placed equals the number of filled pedestals. build has to run before either of
 * the others, as it creates the slots they recolour.
 */
#include "game/puzzles/seal_gate.h"

#include <utility>

#include "game/audio/sfx.h"
#include "game/player/interactable.h"
#include "game/puzzles/puzzle_kit.h"
#include "game/puzzles/seal_mark.h"
#include "game/puzzles/stele.h"
#include "game/state/game.h"
#include "game/world/util.h"

namespace game {

SealGate::SealGate(Game& game, Sfx& sfx, Notices* notices, std::string name)
    : Puzzle({ID, TITLE, REWARD}, game, sfx, notices, std::move(name)) {}

void SealGate::build(const glm::vec3& pos) {
  set_position(pos);
  const eng::MaterialRef stone = Util::mat(palette::DRESSED_STONE, 0.85f);

  Util::solid(this, {0.0f, 2.0f, -2.2f}, {11.0f, 4.0f, 0.9f}, stone)->set_name("Wall");
  Util::label3d(this, {0.0f, 4.4f, -2.2f}, "بوابة الأختام", 64, palette::TITLE_INK, 0.007f)
      ->set_name("Sign");

  // One material for the three empty slots; a filled slot gets its own gold.
  const eng::MaterialRef empty_slot = Util::emissive({0.5f, 0.5f, 0.6f}, 0.4f);
  // Each seat is carved on its front with the mark of the seal it takes, inlaid in old gold.
  const eng::MaterialRef inlay = Util::mat({0.72f, 0.56f, 0.26f}, 0.5f, 0.6f);
  for (int i = 0; i < 3; ++i) {
    auto* node = add<eng::Node3D>("Pedestal" + std::to_string(i));
    // Centred on the gate: i = 0, 1, 2 gives x = -3.4, 0, 3.4.
    node->set_position({-3.4f + 3.4f * float(i), 0.0f, 1.4f});
    Util::solid(node, {0.0f, 0.6f, 0.0f}, {1.2f, 1.2f, 1.2f}, stone);
    Pedestal& p = pedestals[std::size_t(i)];
    p.slot = Util::box(node, {0.0f, 1.28f, 0.0f}, {0.7f, 0.12f, 0.7f}, empty_slot);
    p.slot->set_name("Slot");
    p.seal_id = SEAL_IDS[std::size_t(i)];
    // The block's front is at z = 0.6, so the mark at 0.605 stands slightly proud of it. The stone
    // is passed as the face because the moon's crescent is cut by a disc of that material.
    seal_mark(node, p.seal_id, {0.0f, 0.62f, 0.605f}, 0.62f, inlay, stone);
    Interactable* point = node->add<Interactable>("PlacePoint");
    point->set_position({0.0f, 1.0f, 0.0f});
    // i is copied, as the loop variable is gone by the time the callback runs.
    point->setup("ضع الختم", [this, i] { place_seal(i); });
    points[std::size_t(i)] = point;
  }

  stele(this, notices_, {6.6f, 0.0f, 1.4f}, "ثلاثة أختام", TITLE,
        "ثلاثة مقاعد حجرية، ينتظر كلٌّ منها ختمه: ختم الشمس، ثم ختم القمر، ثم ختم "
        "النجمة. والأختام الثلاثة مخبّأة في الغرف السرية الثلاث.",
        0.0f, TITLE);
}

void SealGate::place_seal(int i) {
  if (i < 0 || i >= int(pedestals.size())) return;
  Pedestal& p = pedestals[std::size_t(i)];
  // A seat counts once; otherwise placed could reach 3 with a seat still empty.
  if (done || p.filled) return;
  // Each seat takes only its own seal; holding another does not help.
  if (!game_.has_item(p.seal_id)) {
    _toast(REFUSAL);
    sfx_.play("wrong", 0.9f, -8.0f);
    return;
  }
  game_.remove_item(p.seal_id, 1);
  // With the seal out of the bag, this flag is what tells a loaded game where it went; without it
  // reconcile_loaded_game would put the seal back in its chest.
  game_.set_flag(placed_flag(p.seal_id), true);
  p.filled = true;
  p.slot->material = Util::emissive(PuzzleKit::GOLD, 2.0f);
  points[std::size_t(i)]->enabled = false;  // the seat is taken: its prompt goes
  ++placed;
  sfx_.play("unlock", 1.0f, 0.0f);
  if (placed < 3) return;
  // The third seal's unlock is the solve's only sound.
  _solve(Chime::None);
}

std::string SealGate::placed_flag(const std::string& seal_id) { return "placed_" + seal_id; }

void SealGate::restore(const Game& game) {
  if (done) return;
  const bool solved = game.is_solved(ID);
  for (std::size_t i = 0; i < pedestals.size(); ++i) {
    Pedestal& p = pedestals[i];
    // A solved gate fills every seat whatever the flags say. Unsolved, with only the flags of
    // seal_a and seal_c true, placed ends at 2 and the middle seat stays open.
    if (p.filled || (!solved && game.get_flag(placed_flag(p.seal_id)) != eng::Json(true))) continue;
    p.filled = true;
    p.slot->material = Util::emissive(PuzzleKit::GOLD, 2.0f);
    if (points[i]) points[i]->enabled = false;
    ++placed;
  }
  // Three flags without the solved mark would leave done false and no seat to use, so
  // reconcile_loaded_game has to run first.
  done = solved;
}

glm::vec3 SealGate::spark_origin() const {
  const eng::MeshInstance3D* middle = pedestals[1].slot;
  return middle ? middle->global_position() + glm::vec3(0.0f, 0.2f, 0.0f) : Puzzle::spark_origin();
}

eng::Json SealGate::describe() const {
  eng::Json filled = eng::Json::array();
  // In seat order: with the first and last seats taken this reads true, false, true.
  for (const Pedestal& p : pedestals) filled.push_back(p.filled);
  return eng::Json{{"done", done}, {"placed", placed}, {"filled", filled}};
}

}  // namespace game
