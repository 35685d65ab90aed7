// Tap points are where a finger must land, in the window's points: a tap there presses the button,
// whatever the window's points per logical pixel.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/ui_root.h"
#include "game/hud/tap_points.h"
#include "game/hud/touch_controls.h"
#include "game/session/session_fixture.h"

namespace session_test {
namespace {

class TapPoints : public SessionFixture {
 protected:
  game::TapPoints points() { return game::tap_points(h().tree().root(), h().ui(), s().touch()); }

  glm::vec2 find_button_size(std::string_view text) {
    eng::ui::Button* b = game::find_button(h().tree().root(), h().ui(), text);
    return b ? b->global_rect().size : glm::vec2(0);
  }

  // A finger down and up at a place given in window points, routed as the platform's would be.
  void tap_points_at(glm::vec2 p) {
    const glm::vec2 logical = h().ui().points_to_logical(p);
    h().tap(logical);
  }
};

TEST_F(TapPoints, TheMenuButtonsAreWhereATapPressesThem) {
  // A phone-sized window: fewer points than logical pixels, and pixels at twice the points.
  for (const glm::vec2 window : {glm::vec2(1280, 720), glm::vec2(1200, 540)}) {
    SCOPED_TRACE(window.x);
    fs::remove(game::save_path());  // the main menu as at the first start, New game asking nothing
    launch();
    h().ui().set_window(window, 2.0f * window);
    const game::TapPoints p = points();
    ASSERT_EQ(p.buttons.count(NEW_GAME), 1u);
    ASSERT_EQ(p.sizes.count(NEW_GAME), 1u);
    // The size is in points too: the button's logical size over the logical pixels per point.
    const float per_point = h().ui().logical_size().x / window.x;
    EXPECT_NEAR(p.sizes.at(NEW_GAME).x * per_point, find_button_size(NEW_GAME).x, 0.01f);
    EXPECT_NEAR(p.sizes.at(NEW_GAME).y * per_point, find_button_size(NEW_GAME).y, 0.01f);
    EXPECT_LE(p.buttons.at(NEW_GAME).x, window.x);
    EXPECT_LE(p.buttons.at(NEW_GAME).y, window.y);
    tap_points_at(p.buttons.at(NEW_GAME));
    EXPECT_EQ(modal()["title"], "البداية");
  }
}

TEST_F(TapPoints, HiddenOrCoveredButtonsAreNotOffered) {
  launch();
  // The menu row stands under the main menu's backdrop, and the touch controls stand aside.
  const game::TapPoints p = points();
  EXPECT_EQ(p.buttons.count("إيقاف"), 0u);
  EXPECT_EQ(p.buttons.count("جري"), 0u);
  ASSERT_TRUE(h().press(NEW_GAME));
  ASSERT_TRUE(h().press(DONE));
  EXPECT_EQ(points().buttons.count("إيقاف"), 1u);
  EXPECT_EQ(points().buttons.count("جري"), 1u);
  EXPECT_EQ(points().buttons.count(NEW_GAME), 0u);
}

TEST_F(TapPoints, TheStickPointIsTheStickBase) {
  launch();
  h().ui().set_window({640, 360}, {1280, 720});
  const glm::vec2 stick = points().stick;  // lays the new window out first
  const glm::vec2 base = s().touch().stick_base();
  EXPECT_GT(base.y, 360.0f);  // near the bottom of the logical window
  EXPECT_NEAR(h().ui().points_to_logical(stick).x, base.x, 0.01f);
  EXPECT_NEAR(h().ui().points_to_logical(stick).y, base.y, 0.01f);
}

}  // namespace
}  // namespace session_test
