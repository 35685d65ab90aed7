/*
 * Turns the character grid in rows into hedge blocks and adds lanterns, a trap, a chest and an
 * exit at fixed cells. After build, two area signals drive the play: entering the trap sends the
 * player to the stored entrance and starts a cooldown that process counts down, and entering the
 * exit solves the puzzle. Both handlers stop once done is set, so restore only has to set it for a
 * solved maze. The chest is restored separately, from its own flag.
 */
#include "game/puzzles/hedge_maze.h"

#include <utility>

#include "game/audio/sfx.h"
#include "game/player/player.h"
#include "game/puzzles/chest.h"
#include "game/puzzles/stele.h"
#include "game/state/game.h"
#include "game/world/util.h"

namespace game {

namespace {
// The trap lies on the short way, down column 1 and east along row 5; going east along row 1 and
// down column 5 reaches the exit without crossing it.
constexpr int TRAP_X = 2, TRAP_Y = 5;
constexpr int EXIT_X = 4, EXIT_Y = 5;
}  // namespace

glm::vec3 HedgeMaze::cell_center(int x, int y) {
  // Cell (3, 3) is the middle of the grid and falls on the anchor; the trap at (2, 5) gives (-2.4,
  // 0, 4.8).
  return {float(x - 3) * CELL, 0.0f, float(y - 3) * CELL};
}

HedgeMaze::HedgeMaze(Game& game, Sfx& sfx, Notices* notices, std::string name)
    : Puzzle({ID, TITLE, REWARD}, game, sfx, notices, std::move(name)) {}

void HedgeMaze::build(const glm::vec3& pos, Player* p) {
  // Must come before the loop, because the entrance is taken through global_transform().
  set_position(pos);
  if (p) player = p->handle_as<Player>();

  const eng::MaterialRef hedge = Util::noise_material(palette::MAZE_HEDGE);
  for (int y = 0; y < int(rows.size()); ++y) {
    for (int x = 0; x < int(rows[std::size_t(y)].size()); ++x) {
      const char c = rows[std::size_t(y)][std::size_t(x)];
      // A full cell each: neighbouring blocks join into solid walls.
      if (c == '#')
        Util::solid(this, cell_center(x, y) + glm::vec3(0.0f, 1.1f, 0.0f), {CELL, 2.2f, CELL},
                    hedge);
      if (c == 'S')
        entrance = glm::vec3(global_transform() *
                             glm::vec4(cell_center(x, y) + glm::vec3(0.0f, 0.3f, 0.0f), 1.0f));
    }
  }

  // Lanterns on the hedges in the turns farthest from the open sky, so that the walls deep inside
  // stand in a warm half-light and never sink to black.
  const eng::MaterialRef bracket = Util::mat({0.22f, 0.16f, 0.1f}, 0.8f);
  const eng::MaterialRef flame = Util::emissive({1.0f, 0.72f, 0.36f}, 2.2f);
  for (const auto& [x, y] : LANTERNS) {
    const glm::vec3 face =
        cell_center(x, y) + glm::vec3(0.5f * CELL, LANTERN_HEIGHT, 0.0f);  // the east face
    Util::box(this, face + glm::vec3(0.12f, 0.0f, 0.0f), {0.24f, 0.05f, 0.05f}, bracket)
        ->set_name("LanternBracket");
    Util::sphere(this, face + glm::vec3(0.26f, -0.1f, 0.0f), 0.09f, flame, Util::ROUND_SMALL)
        ->set_name("Lantern");
    // At 0.4 m from the face the light is just outside the flame sphere, which ends at 0.26 + 0.09
    // = 0.35.
    Util::omni(this, face + glm::vec3(0.4f, -0.1f, 0.0f), {1.0f, 0.74f, 0.42f}, LANTERN_ENERGY,
               LANTERN_RANGE)
        ->set_name("LanternLight");
  }

  // The plate and its area are 0.8 of a cell wide, which leaves 0.24 m on each side where a step
  // does not spring the trap.
  const glm::vec3 trap_at = cell_center(TRAP_X, TRAP_Y);
  Util::box(this, trap_at + glm::vec3(0.0f, 0.06f, 0.0f), {0.8f * CELL, 0.12f, 0.8f * CELL},
            Util::mat({0.35f, 0.18f, 0.15f}, 0.9f))
      ->set_name("TrapPlate");
  trap_area =
      Util::area(this, trap_at + glm::vec3(0.0f, 0.46f, 0.0f), {0.8f * CELL, 0.8f, 0.8f * CELL});
  trap_area->set_name("Trap");
  trap_conn_ = trap_area->body_entered.connect([this](eng::Node*) { _on_trap_entered(); });

  const glm::vec3 exit_at = cell_center(EXIT_X, EXIT_Y);
  // Qualified, since inside the class the member chest hides the function of that name.
  chest = game::chest(this, notices_, exit_at, "maze_relic", "خاتم قديم", TITLE,
                      "في نهاية المتاهة وجدتَ خاتمًا قديمًا منقوشًا، كُتب عليه: «من عبر "
                      "المتاهة فهم الطريق».");
  exit_area = Util::area(this, exit_at + glm::vec3(0.0f, 0.8f, 0.0f), {CELL, 1.8f, CELL});
  exit_area->set_name("Exit");
  exit_conn_ = exit_area->body_entered.connect([this](eng::Node*) { _on_exit_entered(); });

  // 4.6 cells north of the centre, outside the north hedge.
  stele(this, notices_, {0.0f, 0.0f, -4.6f * CELL}, "متاهة الشجيرات", TITLE,
        "متاهة من الشجيرات الكثيفة، في داخلها فخّ يعيد من يطؤه إلى البداية. ويُقال إن "
        "في نهايتها شيئًا مخبّأً.",
        0.0f, "المتاهة");
}

void HedgeMaze::restore(const Game& game) {
  restore_chest(chest, "maze_relic", game);
  if (game.is_solved(ID)) done = true;
}

glm::vec3 HedgeMaze::spark_origin() const {
  return chest ? chest->global_position() + glm::vec3(0.0f, 1.0f, 0.0f) : Puzzle::spark_origin();
}

eng::Json HedgeMaze::describe() const {
  return eng::Json{{"done", done}, {"trap_cooldown", trap_cooldown}};
}

void HedgeMaze::process(double dt) {
  if (trap_cooldown > 0.0f) trap_cooldown -= float(dt);
}

void HedgeMaze::_on_trap_entered() {
  Player* p = player.get();
  if (done || !p) return;
  // Entries during the rest are ignored, and as only an entry calls this, a player who stays on
  // the plate must step off and on again.
  if (trap_cooldown > 0.0f) return;
  trap_cooldown = TRAP_COOLDOWN;
  sfx_.play("wrong", 0.7f, -4.0f);
  _toast(TRAP_TOAST);
  p->teleport(entrance + glm::vec3(0.0f, 0.3f, 0.0f));
}

void HedgeMaze::_on_exit_entered() {
  if (done) return;
  _solve();
}

}  // namespace game
