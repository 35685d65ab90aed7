#include "game/puzzles/symbol_dials.h"

#include <cmath>
#include <utility>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "game/player/interactable.h"
#include "game/puzzles/stele.h"
#include "game/world/util.h"

namespace game {

namespace {

constexpr const char* STELE_TEXT = "قمر ← شمس ← نجم";
// The sign's place in an unturned dial: 1 cm above the plate's top face, and far enough out
// that no turn of the word reaches into the wall 0.15 m behind the dial's axis.
constexpr glm::vec3 SIGN_AT{0.0f, 0.11f + 0.01f, -0.35f};
constexpr const char* NOTE_TITLE = "رموز الأقراص";
constexpr const char* STELE_BODY =
    "على الجدار ثلاثة أقراص تحمل رموزًا منقوشة. "
    "ويسمّي النقشُ القرصَ الأول قمرًا، والثاني شمسًا، والثالث نجمًا.";

// Dial `disc` at symbol `value`: a quarter turn per symbol, set from the value so a full round
// lands exactly where it started. The word turns with the dial but keeps its place on the
// plate's outer half, clear of the wall.
void show_value(eng::Node3D& disc, eng::Label3D& sign, int value) {
  sign.set_text(SymbolDials::SYMBOLS[std::size_t(value)]);
  const float turn = glm::radians(90.0f * float(value));
  disc.set_rotation({0.0f, turn, 0.0f});
  const float c = std::cos(turn), sn = std::sin(turn);
  sign.set_position({c * SIGN_AT.x - sn * SIGN_AT.z, SIGN_AT.y, sn * SIGN_AT.x + c * SIGN_AT.z});
}

}  // namespace

SymbolDials::SymbolDials(Game& game, Sfx& sfx, Notices* notices, std::string name)
    : CyclingLock({ID, TITLE, REWARD},
                  {.code = TARGET, .settings = int(SYMBOLS.size()), .key = "values", .click_db = -8.0f}, game, sfx,
                  notices, std::move(name)) {}

void SymbolDials::build(const glm::vec3& pos) {
  set_position(pos);
  Util::solid(this, {0.0f, 1.4f, 0.0f}, {9.0f, 2.8f, 0.8f}, Util::mat({0.46f, 0.42f, 0.37f}, 0.85f));
  const eng::MaterialRef plate = Util::mat({0.6f, 0.55f, 0.45f}, 0.7f);
  for (int i = 0; i < 3; ++i) {
    auto* node = add<eng::Node3D>("Dial" + std::to_string(i));
    node->set_position({-2.8f + 2.8f * float(i), 1.7f, -0.55f});
    Util::cyl(node, glm::vec3(0.0f), 0.85f, 0.22f, plate, 20);
    // Lying just above the plate's top face, on the half that stands out of the wall; at the
    // first symbol it reads upright from the -z side, where the player stands.
    eng::Label3D* sign = Util::label3d(node, SIGN_AT, SYMBOLS[0], 52, {1.0f, 0.92f, 0.7f}, 0.005f);
    sign->set_rotation({-0.5f * glm::pi<float>(), glm::pi<float>(), 0.0f});
    auto* point = node->add<Interactable>("TurnPoint");
    point->setup("أدر القرص", [this, i] { cycle_dial(i); });
    discs[std::size_t(i)] = node;
    labels[std::size_t(i)] = sign;
  }
  stele(this, notices_, {4.6f, 0.0f, 2.2f}, STELE_TEXT, TITLE, STELE_BODY, 0.0f, NOTE_TITLE);
}

void SymbolDials::cycle_dial(int i) { _cycle(i); }

void SymbolDials::_show(std::size_t k) { show_value(*discs[k], *labels[k], values[k]); }

}  // namespace game
