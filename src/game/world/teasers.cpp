/*
 * Places two labelled stone platforms beyond the east and west gates, the east one with a rock
 * wall along its +z side and the west one with a row of columns. Each is a group of its own, so
 * the positions of its parts are relative to that group's centre.
 */
#include "game/world/teasers.h"

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "game/world/util.h"
#include "game/world/world.h"

namespace game {

void build_teasers(World& w) {
  auto* east = w.add<eng::Node3D>("EastTeaser");
  east->set_position({48.0f, 0.0f, 0.0f});
  Util::box(east, {0.0f, 0.05f, 0.0f}, {14.0f, 0.1f, 12.0f}, w.stone_mat);
  Util::label3d(east, {0.0f, 2.2f, 0.0f}, "المدينة تحت الأرض\nالمرحلة الثانية", 64,
                palette::TITLE_INK, 0.007f);
  Util::solid(east, {0.0f, 1.0f, 5.5f}, {14.0f, 2.0f, 0.8f}, w.rock_mat);

  auto* west = w.add<eng::Node3D>("WestTeaser");
  west->set_position({-50.0f, 0.0f, 0.0f});
  Util::box(west, {0.0f, 0.05f, 0.0f}, {16.0f, 0.1f, 14.0f}, w.stone_mat);
  // Local x -4, -1.4, 1.2 and 3.8.
  for (int j = 0; j < 4; ++j)
    Util::solid(west, {-4.0f + 2.6f * float(j), 3.0f, -6.0f}, {1.4f, 6.0f, 1.4f}, w.stone_mat);
  // Just before the colonnade's front (+z) faces, not among the columns.
  Util::label3d(west, {0.0f, 3.0f, -5.2f}, "المعبد الأخير", 64, palette::TITLE_INK, 0.007f);
}

}  // namespace game
