#include "game/puzzles/number_lock.h"

#include <utility>

#include <glm/gtc/constants.hpp>

#include "game/player/interactable.h"
#include "game/puzzles/stele.h"
#include "game/world/util.h"

namespace game {

namespace {

constexpr const char* STELE_TEXT = "أربعة نقوش في القرية";
constexpr float SIGN_OUT = 0.55f + 0.05f;  // the wheel's radius, and a little more
constexpr const char* STELE_BODY =
    "يُفتح هذا القفل بأربعة أرقام، كُتب كلٌّ منها على نقشٍ حجري في أنحاء القرية. "
    "اقرأ النقوش الأربعة، ثم ارجع إليها في دفتر الأدلة وأدخل الأرقام بالترتيب.";

struct Clue {
  glm::vec3 pos;  // relative to the lock
  const char* text_3d;
  const char* title;
  const char* body;
};

// The first stands north of the second mirror, beyond its reach, so reading it never turns the
// mirror.
const std::array<Clue, 4> CLUES = {{
    {{-16.5f, 0.0f, -16.4f}, "النقش الأول: ٧", "النقش الأول", "يقول الحجر: الرقم الأول هو سبعة."},
    {{16.0f, 0.0f, 13.0f}, "النقش الثاني: ٣", "النقش الثاني", "يقول الحجر: الرقم الثاني هو ثلاثة."},
    {{-17.0f, 0.0f, 13.5f}, "النقش الثالث: ١", "النقش الثالث", "يقول الحجر: الرقم الثالث هو واحد."},
    {{17.5f, 0.0f, -13.5f}, "النقش الرابع: ٩", "النقش الرابع", "يقول الحجر: الرقم الرابع هو تسعة."},
}};

}  // namespace

// The clicks' pitch rises from west to east; the wheels themselves do not turn.
NumberLock::NumberLock(Game& game, Sfx& sfx, Notices* notices, std::string name)
    : CyclingLock(
          {ID, TITLE, REWARD},
          {.code = CODE, .settings = 10, .key = "values", .click_db = -8.0f, .click_step = 0.05f},
          game, sfx, notices, std::move(name)) {}

std::string NumberLock::digit(int n) {
  // U+0660 + n in UTF-8: D9 A0 to D9 A9.
  return std::string{char(0xD9), char(0xA0 + (n % 10 + 10) % 10)};
}

void NumberLock::build(const glm::vec3& pos) {
  set_position(pos);
  Util::solid(this, {0.0f, 1.5f, 0.0f}, {7.4f, 3.0f, 0.8f},
              Util::mat(palette::DRESSED_STONE, 0.85f));
  const eng::MaterialRef plate = Util::mat({0.62f, 0.56f, 0.46f}, 0.7f);
  for (int i = 0; i < 4; ++i) {
    auto* node = add<eng::Node3D>("Wheel" + std::to_string(i));
    node->set_position({-2.4f + 1.6f * float(i), 1.9f, -0.55f});
    Util::cyl(node, glm::vec3(0.0f), 0.55f, 0.2f, plate, 18);
    // On the front of the wheel's rim, just off it, reading from the -z side where the player
    // stands, as on the steles.
    eng::Label3D* sign =
        Util::label3d(node, {0.0f, 0.0f, -SIGN_OUT}, digit(0), 56, {1.0f, 0.92f, 0.7f}, 0.005f);
    sign->set_rotation({0.0f, glm::pi<float>(), 0.0f});
    auto* point = node->add<Interactable>("TurnPoint");
    point->setup("أدر الرقم", [this, i] { cycle_wheel(i); });
    labels[std::size_t(i)] = sign;
  }
  _build_lamp(this, {0.0f, 3.0f + 0.14f, 0.0f});
  stele(this, notices_, {0.0f, 0.0f, 2.4f}, STELE_TEXT, TITLE, STELE_BODY, 0.0f, TITLE);
  for (std::size_t i = 0; i < CLUES.size(); ++i) {
    // Each clue hangs from a group of its own at the lock's origin.
    auto* group = add<eng::Node3D>("Clue" + std::to_string(i + 1));
    stele(group, notices_, CLUES[i].pos, CLUES[i].text_3d, CLUES[i].title, CLUES[i].body, 0.0f,
          CLUES[i].title);
    clues[i] = group;
  }
}

void NumberLock::cycle_wheel(int i) { _cycle(i); }

void NumberLock::_show(std::size_t k) { labels[k]->set_text(digit(values[k])); }

}  // namespace game
