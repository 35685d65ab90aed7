/*
 * Builds a wall with three turnable dials and a stele carrying the clue, and tracks what each dial
 * shows. Using a dial leads to cycle_dial, which advances its value, redraws it and compares the
 * whole row with TARGET; the first match closes the puzzle and reports it to the game. build must
 * run before any turn, since it fills the discs and labels that cycle_dial writes through.
 */
#include "game/symbol_dials.h"

#include <utility>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "game/audio_bank.h"
#include "game/game_state.h"
#include "game/interactable.h"
#include "game/util.h"

namespace game {

namespace {

constexpr const char* STELE_TEXT = "قمر ← شمس ← نجم";
constexpr const char* NOTE_TITLE = "رموز الأقراص";
constexpr const char* STELE_BODY =
    "على الجدار ثلاثة أقراص تحمل رموزًا منقوشة. "
    "ويسمّي النقشُ القرصَ الأول قمرًا، والثاني شمسًا، والثالث نجمًا.";

}  // namespace

SymbolDials::SymbolDials(Game& game, Sfx& sfx, std::string name)
    : Puzzle(std::move(name)), game_(game), sfx_(sfx) {}

void SymbolDials::build(const glm::vec3& pos) {
  set_position(pos);
  Util::solid(this, {0.0f, 1.4f, 0.0f}, {9.0f, 2.8f, 0.8f}, Util::mat({0.46f, 0.42f, 0.37f}, 0.85f));
  const eng::MaterialRef plate = Util::mat({0.6f, 0.55f, 0.45f}, 0.7f);
  for (int i = 0; i < 3; ++i) {
    auto* node = add<eng::Node3D>("Dial" + std::to_string(i));
    // Centres at x -2.8, 0 and 2.8. A player facing +z has -x on the right, so dial 0 is the
    // rightmost and the row runs right to left, as the stele's text does.
    node->set_position({-2.8f + 2.8f * float(i), 1.7f, -0.55f});
    Util::cyl(node, glm::vec3(0.0f), 0.85f, 0.22f, plate, 20);
    eng::Label3D* sign = Util::label3d(node, {0.0f, 0.0f, -0.2f}, SYMBOLS[0], 52,
                                       {1.0f, 0.92f, 0.7f}, 0.005f);
    // Read from the -z side, where the player stands before the dials, as on the steles.
    sign->set_rotation({0.0f, glm::pi<float>(), 0.0f});
    auto* point = node->add<Interactable>("TurnPoint");
    point->setup("أدر القرص", [this, i] { cycle_dial(i); });
    discs[std::size_t(i)] = node;
    labels[std::size_t(i)] = sign;
  }
  PuzzleKit::stele(this, {4.6f, 0.0f, 2.2f}, STELE_TEXT, TITLE, STELE_BODY, 0.0f, NOTE_TITLE);
}

void SymbolDials::cycle_dial(int i) {
  if (done || i < 0 || i >= int(values.size())) return;
  const std::size_t k = std::size_t(i);
  values[k] = (values[k] + 1) % int(SYMBOLS.size());
  labels[k]->set_text(SYMBOLS[std::size_t(values[k])]);
  // Set from the value, so a full round of uses lands exactly where it started.
  discs[k]->set_rotation({0.0f, glm::radians(90.0f * float(values[k])), 0.0f});
  sfx_.play("click", 1.0f, -8.0f);
  if (values != TARGET) return;
  // Set before solve and tested on entry, so the solve is reported once even if it leads back
  // here.
  done = true;
  sfx_.play("correct", 1.0f, 0.0f);
  game_.solve(ID, TITLE, REWARD);
}

eng::Json SymbolDials::describe() const {
  return eng::Json{{"done", done}, {"values", values}};
}

}  // namespace game
