#include "game/puzzles/plate_sequence.h"

#include <string>
#include <utility>

#include <glm/trigonometric.hpp>

#include "game/audio/sfx.h"
#include "game/puzzles/stele.h"
#include "game/state/game.h"
#include "game/world/util.h"

namespace game {

namespace {

constexpr const char* STELE_BODY =
    "نُقش على الحجر: «قِف على الألواح بالترتيب: الثاني، ثم الرابع، ثم الأول، ثم الثالث.»\n"
    "الألواح التي أمامك مرقّمة.";

}  // namespace

PlateSequence::PlateSequence(Game& game, Sfx& sfx, Notices* notices, std::string name)
    : Puzzle({ID, TITLE, REWARD}, game, sfx, notices, std::move(name)) {}

void PlateSequence::build(const glm::vec3& pos) {
  set_position(pos);
  const eng::MaterialRef plate_mat = Util::mat({0.44f, 0.41f, 0.36f}, 0.8f);
  for (int i = 0; i < 4; ++i) {
    const float x = -3.9f + 2.6f * float(i);
    Plate& p = plates[std::size_t(i)];
    p.slab = Util::box(this, {x, 0.09f, 0.0f}, {1.9f, 0.18f, 1.9f}, plate_mat);
    p.volume = Util::area(this, {x, 0.5f, 0.0f}, {1.9f, 1.0f, 1.9f});
    conns_.push_back(p.volume->body_entered.connect([this, i](eng::Node*) { plate_entered(i); }));
    conns_.push_back(p.volume->body_exited.connect([this, i](eng::Node*) { plate_left(i); }));
    // Tilted back so that the number faces up and south, toward a player walking up to the row.
    eng::Label3D* number = Util::label3d(this, {x, 0.35f, 1.15f}, std::to_string(i + 1), 40,
                                         {0.9f, 0.85f, 0.7f}, 0.005f);
    number->set_rotation({glm::radians(-60.0f), 0.0f, 0.0f});
    standing[i] = false;
  }
  stele(this, notices_, {0.0f, 0.0f, 3.4f}, "٢ ← ٤ ← ١ ← ٣", TITLE, STELE_BODY, 0.0f,
        "ترتيب الألواح");
}

void PlateSequence::plate_entered(int i) {
  if (done) return;
  if (standing[i]) return;
  standing[i] = true;
  _press(i);
}

void PlateSequence::plate_left(int i) { standing[i] = false; }

void PlateSequence::_press(int i) {
  progress.push_back(i);
  const std::size_t at = progress.size() - 1;
  if (at >= order.size() || i != order[at]) {
    // The wrong press does not begin a new attempt: the next press must again be the first plate.
    progress.clear();
    sfx_.play("wrong", 0.9f, -6.0f);
    _flash(RED);
    _toast("الترتيب خطأ — أعد المحاولة");
    return;
  }
  sfx_.play("click", 1.2f, -6.0f);
  _flash(BLUE);
  if (progress.size() == order.size()) {
    _flash(GOLD_FLASH);
    _solve();
  }
}

void PlateSequence::_flash(const glm::vec3& c) {
  // The colour stays until the next flash: red after a mistake, blue during a run, gold at the end.
  const eng::MaterialRef glow = Util::emissive(c, 1.4f);
  for (Plate& p : plates)
    if (p.slab) p.slab->material = glow;
}

void PlateSequence::restore(const Game& game) {
  if (done || !game.is_solved(ID)) return;
  done = true;
  _flash(GOLD_FLASH);
}

glm::vec3 PlateSequence::spark_origin() const {
  glm::vec3 sum(0.0f);
  int n = 0;
  for (const Plate& p : plates)
    if (p.slab) {
      sum += p.slab->global_position();
      ++n;
    }
  return n > 0 ? sum / float(n) + glm::vec3(0.0f, 0.3f, 0.0f) : Puzzle::spark_origin();
}

eng::Json PlateSequence::describe() const {
  return eng::Json{{"done", done}, {"progress", progress}};
}

}  // namespace game
