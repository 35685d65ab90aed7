#include "game/puzzles/levers_puzzle.h"

#include <utility>

#include <glm/trigonometric.hpp>

#include "engine/scene/tween.h"
#include "game/player/interactable.h"
#include "game/puzzles/stele.h"
#include "game/world/util.h"

namespace game {

namespace {

constexpr const char* STELE_TEXT = "أعلى ← أسفل ← أعلى";
constexpr const char* NOTE_TITLE = "ترتيب الرافعات";
constexpr const char* STELE_BODY =
    "على الجدار لوحة صغيرة كُتب عليها: «الرافعة الأولى إلى أعلى، والثانية إلى أسفل، "
    "والثالثة إلى أعلى».";

// The handle's tilt about x, in radians, for a lever up or down: the handle juts out of the wall
// from its knob, and the tilt raises or lowers its end.
float pose(bool up) { return glm::radians(up ? LeversPuzzle::UP_DEG : LeversPuzzle::DOWN_DEG); }

}  // namespace

LeversPuzzle::LeversPuzzle(Game& game, Sfx& sfx, Notices* notices, std::string name)
    : CyclingLock({ID, TITLE, REWARD},
                  {.code = TARGET, .settings = 2, .key = "states", .click_db = -6.0f}, game, sfx,
                  notices, std::move(name)) {}

void LeversPuzzle::build(const glm::vec3& pos) {
  set_position(pos);
  // A pale limestone wall and dark iron handles: the levers read against it even in its shade.
  const eng::MaterialRef stone = Util::mat({0.58f, 0.53f, 0.46f}, 0.85f);
  Util::solid(this, {0.0f, 1.3f, 0.0f}, {7.0f, 2.6f, 0.7f}, stone);
  const eng::MaterialRef metal = Util::mat({0.16f, 0.15f, 0.14f}, 0.6f, 0.3f);
  // Brass, to catch the eye.
  const eng::MaterialRef grip = Util::mat({0.98f, 0.78f, 0.4f}, 0.35f, 0.25f);
  for (int i = 0; i < 3; ++i) {
    auto* node = add<eng::Node3D>("Lever" + std::to_string(i));
    node->set_position({-2.2f + 2.2f * float(i), 1.2f, -0.45f});
    eng::MeshInstance3D* knob = Util::cyl(node, glm::vec3(0.0f), 0.16f, 0.3f, metal, 10);
    knob->set_rotation({glm::radians(90.0f), 0.0f, 0.0f});  // points out of the wall
    // The handle turns at the knob: from there it reaches HANDLE_LENGTH out toward the player,
    // ending in a grip, so an up lever's grip stands above its knob and a down lever's below.
    auto* handle = node->add<eng::Node3D>("Handle");
    handle->set_rotation({glm::radians(DOWN_DEG), 0.0f, 0.0f});
    Util::box(handle, {0.0f, 0.0f, -0.5f * HANDLE_LENGTH}, {0.14f, 0.14f, HANDLE_LENGTH}, metal);
    Util::sphere(handle, {0.0f, 0.0f, -HANDLE_LENGTH}, 0.11f, grip, Util::ROUND_SMALL);
    auto* point = node->add<Interactable>("PullPoint");
    point->setup("اسحب الرافعة", [this, i] { toggle_lever(i); });
    handles[std::size_t(i)] = handle;
  }
  // Clear of the wall's east end, so the wall hides none of it from the levers' side.
  stele(this, notices_, {4.3f, 0.0f, 1.8f}, STELE_TEXT, TITLE, STELE_BODY, 0.0f, NOTE_TITLE);
  _build_lamp(this, {0.0f, 2.6f + 0.14f, 0.0f});
  // The wall faces away from the evening sun: a lantern by its west end (clear of the lamp on
  // its crest), and the light thrown from well out in front, so that the wall is lit evenly and
  // a grip up reads as plainly as one down.
  Util::box(this, {-3.1f, 2.2f, -0.42f}, {0.2f, 0.26f, 0.14f},
            Util::emissive({1.0f, 0.74f, 0.42f}, 1.1f))
      ->set_name("LeversLantern");
  Util::omni(this, {0.0f, 1.7f, -2.4f}, {1.0f, 0.84f, 0.64f}, 2.6f, 7.5f)->set_name("LeversLight");
}

void LeversPuzzle::toggle_lever(int i) { _cycle(i); }

void LeversPuzzle::_move(std::size_t k) {
  eng::Node3D* h = handles[k];
  // A pull during a swing stops it: the handle then swings from where it is to the new pose.
  h->kill_tweens();
  const float to = pose(states[k]);
  h->create_tween().property<float>([h] { return h->rotation().x; },
                                    [h](const float& x) {
                                      glm::vec3 r = h->rotation();
                                      r.x = x;
                                      h->set_rotation(r);
                                    },
                                    to, SWING_SECONDS, eng::Ease::Linear);
}

void LeversPuzzle::_show(std::size_t k) {
  glm::vec3 r = handles[k]->rotation();
  r.x = pose(states[k]);
  handles[k]->set_rotation(r);
}

float LeversPuzzle::handle_deg(int i) const {
  return glm::degrees(handles[std::size_t(i)]->rotation().x);
}

glm::vec3 LeversPuzzle::handle_tip(int i) const {
  return glm::vec3(handles[std::size_t(i)]->global_transform() *
                   glm::vec4(0.0f, 0.0f, -HANDLE_LENGTH, 1.0f));
}

}  // namespace game
