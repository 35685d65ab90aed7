#include "game/puzzles/light_disc.h"

#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "game/audio/sfx.h"
#include "game/player/interactable.h"
#include "game/puzzles/stele.h"
#include "game/state/game.h"
#include "game/world/util.h"

namespace game {

LightDisc::LightDisc(Game& game, Sfx& sfx, Notices* notices, std::string name)
    : Puzzle({ID, TITLE, REWARD}, game, sfx, notices, std::move(name)) {}

void LightDisc::build(const glm::vec3& pos, Player* /*player*/) {
  set_position(pos);
  const eng::MaterialRef stone = Util::mat({0.46f, 0.42f, 0.36f}, 0.85f);

  Util::solid(this, {0.0f, 0.4f, 0.0f}, {2.4f, 0.8f, 2.4f}, stone)->set_name("Base");

  statue = add<eng::Node3D>("Statue");
  statue->set_position({0.0f, 1.0f, 0.0f});
  statue->set_rotation({0.0f, glm::radians(START_DEG), 0.0f});
  Util::cyl(statue, {0.0f, 0.9f, 0.0f}, 0.4f, 1.8f, stone, 12)->set_name("Column");
  // Upright, its faces along the statue's z axis.
  eng::MeshInstance3D* disc = Util::cyl(statue, {0.0f, 2.1f, 0.0f}, 0.85f, 0.16f,
                                        Util::emissive({1.0f, 0.85f, 0.4f}, 1.2f), 24);
  disc->set_name("SunDisc");
  disc->set_rotation({glm::half_pi<float>(), 0.0f, 0.0f});

  spot = statue->add<eng::SpotLight3D>("Spot");
  spot->set_position({0.0f, 2.1f, 0.0f});
  // Along the statue's -z, 10 degrees below the horizontal.
  spot->set_rotation({glm::radians(-10.0f), 0.0f, 0.0f});
  spot->color = {1.0f, 0.85f, 0.45f};
  spot->energy = 3.2f;
  spot->range = 30.0f;
  spot->angle_deg = 16.0f;
  spot->shadow = false;

  // On the puzzle, not the statue: the point stays put while the statue turns.
  point = add<Interactable>("TurnPoint");
  point->set_position({0.0f, 1.6f, 0.0f});
  point->setup("أدر القرص", [this] { turn_statue(); });

  Util::solid(this, {7.8f, 0.4f, 7.8f}, {1.4f, 0.8f, 1.4f}, stone)->set_name("TargetPedestal");
  Util::sphere(this, target, 0.3f, Util::emissive({0.95f, 0.75f, 0.3f}, 1.6f), Util::ROUND)
      ->set_name("TargetOrb");
  // On the base's corner toward the glowing stone, lit once the light has found it.
  _build_lamp(this, {0.85f, 0.8f + 0.14f, 0.85f});

  stele(this, notices_, {-2.4f, 0.0f, 2.4f}, "وجّه الشمس", TITLE,
        "تمثال قديم يحمل قرصًا يشعّ بالنور. أدِر التمثال خطوةً بعد خطوة حتى يسقط ضوؤه "
        "على الحجر المتوهّج.",
        0.0f, TITLE);
}

void LightDisc::turn_statue() {
  if (done) return;
  turns = (turns + 1) % TURNS_PER_ROUND;
  // Set from the step count, not accumulated, so every round comes back to the same pose.
  statue->set_rotation({0.0f, glm::radians(START_DEG + TURN_DEG * float(turns)), 0.0f});
  sfx_.play("click", 0.9f, -8.0f);
}

int LightDisc::statue_deg() const { return int(START_DEG + TURN_DEG * float(turns)) % 360; }

eng::Json LightDisc::describe() const {
  return eng::Json{{"done", done}, {"turns", turns}, {"angle", statue_deg()}};
}

void LightDisc::restore(const Game& game) {
  if (done || !game.is_solved(ID)) return;
  // Three steps from the start: 225 degrees, south-east onto the glowing stone.
  constexpr int SOLVING_TURNS = 3;
  done = true;
  _light_lamp();
  turns = SOLVING_TURNS;
  if (statue) statue->set_rotation({0.0f, glm::radians(START_DEG + TURN_DEG * float(turns)), 0.0f});
}

void LightDisc::physics_process(double /*dt*/) { _check_light(); }

void LightDisc::_check_light() {
  if (done || !spot) return;
  const glm::mat4 light = spot->global_transform();
  const glm::vec3 aim = glm::normalize(glm::vec3(light * glm::vec4(0.0f, 0.0f, -1.0f, 0.0f)));
  const glm::vec3 from = glm::vec3(light[3]);
  const glm::vec3 goal = glm::vec3(global_transform() * glm::vec4(target, 1.0f));
  const glm::vec3 to_t = glm::normalize(goal - from);
  if (glm::dot(aim, to_t) <= SOLVE_DOT) return;
  _solve();
}

}  // namespace game
