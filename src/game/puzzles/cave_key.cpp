#include "game/puzzles/cave_key.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/gtc/constants.hpp>

#include "engine/render/nodes.h"
#include "engine/scene/scene_tree.h"
#include "game/audio/sfx.h"
#include "game/player/interactable.h"
#include "game/state/game.h"
#include "game/world/util.h"

namespace game {

const std::string& CaveKey::note_body() {
  static const std::string body =
      "مفتاح قديم ثقيل نُقشت عليه خريطة مدينة كاملة، وكُتب عليه: «من يحمل هذا المفتاح يفتح "
      "أبواب المدينة المنسية».";
  return body;
}

const std::string& CaveKey::story_body() {
  static const std::string body =
      "يقبض آدم على المفتاح، فترتجف الأرض قليلًا.\n"
      "على وجهه نقشُ مدينة كاملة لم تعد على أي خريطة.\n\n"
      "[color=#d9b45a]المهمة الجديدة:[/color] عُد إلى القرية وابحث عن الأبواب التي يفتحها هذا "
      "المفتاح.";
  return body;
}

CaveKey::CaveKey(Game& game, Sfx& sfx, Notices* notices, std::string name)
    : Puzzle({ID, TITLE, REWARD}, game, sfx, notices, std::move(name)) {}

void CaveKey::build(const glm::vec3& pos) {
  set_position(pos);
  // Polished metal, lit by the chamber's light rather than glowing itself.
  const eng::MaterialRef gold = Util::mat(palette::METAL_GOLD, 0.25f, 0.95f);

  key = add<eng::Node3D>("Key");
  key->set_position({0.0f, HEIGHT, 0.0f});
  // The ring lies flat: the torus's axis is the figure's vertical.
  auto* ring = key->add<eng::MeshInstance3D>("Ring");
  ring->mesh = eng::PrimitiveMesh::torus(0.16f, 0.28f, 16, 8);
  ring->material = gold;
  Util::box(key, {0.0f, -0.55f, 0.0f}, {0.09f, 0.75f, 0.09f}, gold)->set_name("Shaft");
  Util::box(key, {0.13f, -0.85f, 0.0f}, {0.22f, 0.09f, 0.09f}, gold)->set_name("LowerTooth");
  Util::box(key, {0.13f, -0.7f, 0.0f}, {0.18f, 0.09f, 0.09f}, gold)->set_name("UpperTooth");
  // A glint on the ring's rim that flares now and then as the key turns: a small cross of light.
  glint = key->add<eng::Node3D>("Glint");
  glint->set_position({0.28f, 0.06f, 0.0f});
  const eng::MaterialRef shine = Util::emissive({1.0f, 0.93f, 0.7f}, 3.0f);
  // Casting no shadow: the shadow map is not drawn again for its every flare.
  Util::box(glint, glm::vec3(0.0f), {0.025f, 0.3f, 0.025f}, shine)->cast_shadow = false;
  Util::box(glint, glm::vec3(0.0f), {0.3f, 0.025f, 0.025f}, shine)->cast_shadow = false;
  glint->set_scale(glm::vec3(0.001f));

  // The light and the point belong to the puzzle and stay still.
  Util::omni(this, {0.0f, 1.7f, 0.0f}, {1.0f, 0.82f, 0.35f}, 2.2f, 8.0f)->set_name("KeyLight");
  point = add<Interactable>("TakePoint");
  point->set_position({0.0f, 1.6f, 0.0f});
  point->setup(
      "خذ المفتاح", [this] { take_key(); }, true);
}

void CaveKey::process(double dt) {
  if (!key || taken) return;
  key->rotate_y(SPIN * float(dt));
  const double t = tree() ? double(tree()->ticks_msec()) : 0.0;
  glm::vec3 p = key->position();
  p.y = HEIGHT + BOB * float(std::sin(t / BOB_MSEC));
  key->set_position(p);
  // A flare of a third of a second every GLINT_MSEC.
  const double phase = std::fmod(t, GLINT_MSEC) / 350.0;
  const float flare = phase < 1.0 ? float(std::sin(glm::pi<double>() * phase)) : 0.0f;
  glint->set_scale(glm::vec3(std::max(flare, 0.001f)));
}

void CaveKey::take_key() {
  if (taken) return;
  taken = true;
  game_.add_item(ITEM_ID, TITLE);
  sfx_.play("key", 1.0f, 0.0f);
  if (key) key->set_visible(false);
  // The key's own sound is the solve's; doors open and the session saves inside this call.
  _solve(Chime::None);
  // The note comes after the solve's save: write it at once too, so a crash before the next
  // autosave cannot lose it.
  game_.add_note(TITLE, note_body());
  (void)game_.save_game();  // a failed save keeps the note for the next autosave
  _dialog(TITLE, story_body());
}

void CaveKey::restore(const Game& game) {
  if (taken || !game.is_solved(ID)) return;
  taken = true;
  done = true;
  if (key) key->set_visible(false);
  if (point) point->used = true;
}

glm::vec3 CaveKey::spark_origin() const {
  return key ? key->global_position() : Puzzle::spark_origin();
}

eng::Json CaveKey::describe() const { return eng::Json{{"done", done}, {"taken", taken}}; }

}  // namespace game
