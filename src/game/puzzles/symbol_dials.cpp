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
// Where each dial's word stands from the dial's centre: upright on the front half of the plate,
// clear of its top face and half a metre out from the wall, facing the player at -z. It does not
// turn with the dial, so it always reads the right way up.
constexpr glm::vec3 WORD_AT{0.0f, 0.11f + 0.2f, -0.35f};
constexpr const char* NOTE_TITLE = "رموز الأقراص";
constexpr const char* STELE_BODY =
    "على الجدار ثلاثة أقراص تحمل رموزًا منقوشة. "
    "ويسمّي النقشُ القرصَ الأول قمرًا، والثاني شمسًا، والثالث نجمًا.";

}  // namespace

SymbolDials::SymbolDials(Game& game, Sfx& sfx, Notices* notices, std::string name)
    : CyclingLock(
          {ID, TITLE, REWARD},
          {.code = TARGET, .settings = int(SYMBOLS.size()), .key = "values", .click_db = -8.0f},
          game, sfx, notices, std::move(name)) {}

void SymbolDials::build(const glm::vec3& pos) {
  set_position(pos);
  Util::solid(this, {0.0f, 1.4f, 0.0f}, {9.0f, 2.8f, 0.8f},
              Util::mat({0.46f, 0.42f, 0.37f}, 0.85f));
  const eng::MaterialRef plate = Util::mat({0.6f, 0.55f, 0.45f}, 0.7f);
  const eng::MaterialRef notch = Util::mat({0.32f, 0.27f, 0.2f}, 0.8f);
  for (int i = 0; i < 3; ++i) {
    const glm::vec3 at{-2.8f + 2.8f * float(i), 1.7f, -0.55f};
    auto* node = add<eng::Node3D>("Dial" + std::to_string(i));
    node->set_position(at);
    Util::cyl(node, glm::vec3(0.0f), 0.85f, 0.22f, plate, 20);
    // A notch on the rim shows the plate's quarter turns.
    Util::box(node, {0.0f, 0.0f, -0.82f}, {0.14f, 0.24f, 0.1f}, notch);
    eng::Label3D* sign =
        Util::label3d(this, at + WORD_AT, SYMBOLS[0], 52, {1.0f, 0.92f, 0.7f}, 0.005f);
    sign->set_name("Word" + std::to_string(i));
    sign->set_rotation({0.0f, glm::pi<float>(), 0.0f});
    auto* point = node->add<Interactable>("TurnPoint");
    point->setup("أدر القرص", [this, i] { cycle_dial(i); });
    discs[std::size_t(i)] = node;
    labels[std::size_t(i)] = sign;
  }
  // Clear of the wall's east end, so the wall hides none of it from the dials' side.
  stele(this, notices_, {5.3f, 0.0f, 2.2f}, STELE_TEXT, TITLE, STELE_BODY, 0.0f, NOTE_TITLE);
  _build_lamp(this, {0.0f, 2.8f + 0.14f, 0.0f});
}

void SymbolDials::cycle_dial(int i) { _cycle(i); }

void SymbolDials::_show(std::size_t k) {
  // A quarter turn per symbol, set from the value so a full round lands exactly where it started.
  labels[k]->set_text(SYMBOLS[std::size_t(values[k])]);
  discs[k]->set_rotation({0.0f, glm::radians(90.0f * float(values[k])), 0.0f});
}

}  // namespace game
