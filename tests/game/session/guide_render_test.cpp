// The guide as the player sees it: the map at three moments of the game (the start, after the
// key, near the end), the question New game asks over a save, and the pause screen's row read
// right to left.
#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/render/gl_window.h"
#include "game/hud/map_canvas.h"
#include "game/session/frame.h"
#include "game/session/session_fixture.h"
#include "game/session/story.h"
#include "game/session/story_steps.h"

namespace session_test {
namespace {

class GuideRender : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  }
  Frame shoot(const std::string& name) {
    Frame f;
    EXPECT_TRUE(h().render_frame(f.rgba));
    const fs::path dir = QARM_ARTIFACT_DIR;
    fs::create_directories(dir);
    EXPECT_TRUE(eng::write_png(dir / ("guide_" + name + ".png"), W, H, f.rgba));
    return f;
  }
  // The map's objective ring, drawn in its gold where the map says.
  void expect_ring(const Frame& f) {
    game::MapCanvas& map = *hud().map_canvas();
    const game::MapCanvas::Shape* ring = map.find("objective");
    ASSERT_NE(ring, nullptr);
    const eng::ui::Vec2 at = map.global_position() + ring->at + eng::ui::Vec2(ring->radius, 0);
    const glm::vec3 c = f.at({at.x, at.y}, 0);
    EXPECT_GT(c.r, 0.7f);
    EXPECT_GT(c.r, c.b + 0.35f);
  }
};

TEST_F(GuideRender, TheMapAtTheStartAfterTheKeyAndNearTheEnd) {
  launch(W, H);
  if (!h().ok()) GTEST_SKIP() << h().error();
  new_game_and_settle();
  ASSERT_TRUE(h().press("خريطة"));
  h().frames(1);
  expect_ring(shoot("map_start"));
  ASSERT_TRUE(h().press("إغلاق"));

  auto steps = story_steps(h());
  for (std::size_t i = 0; i < steps.size() && steps[i].first != "first room"; ++i) {
    if (steps[i].first == "numbers") {  // read on the way: the map fills their squares
      point_of(*s().puzzles().at("numbers"), "اقرأ")->interact(&player());
      while (hud().blocking && h().press(DONE)) {
      }
    }
    steps[i].second();
    while (hud().blocking && h().press(DONE)) {
    }
    if (steps[i].first == "key") {
      h().teleport({0.0f, 0.3f, -45.0f}, 0.0f);  // in the cave, turned back toward the village
      h().seconds(3.5);                          // the toasts gone
      ASSERT_TRUE(h().press("خريطة"));
      h().frames(1);
      expect_ring(shoot("map_after_key"));
      ASSERT_TRUE(h().press("إغلاق"));
    }
  }
  h().teleport({-20.0f, 0.3f, -8.0f}, -1.5707963f);  // west of the square, facing west
  h().seconds(3.5);
  ASSERT_TRUE(h().press("خريطة"));
  h().frames(1);
  const Frame late = shoot("map_near_end");
  expect_ring(late);
  // The solved puzzles are green on the plan.
  game::MapCanvas& map = *hud().map_canvas();
  const eng::ui::Vec2 dials =
      map.global_position() + map.find("puzzle:dials")->at + eng::ui::Vec2(5, 0);
  const glm::vec3 c = late.at({dials.x, dials.y}, 0);
  EXPECT_GT(c.g, c.r + 0.2f);
}

TEST_F(GuideRender, TheQuestionOverASaveAndThePauseRowReadRightToLeft) {
  write_save({0.0f, 0.02f, -30.0f}, 1.0f, "القرية المنسية", 700, 4);
  launch(W, H);
  if (!h().ok()) GTEST_SKIP() << h().error();
  shoot("main_menu");
  const auto right_of = [&](const std::string& a, const std::string& b) {
    return h().find_button(a)->global_rect().left() > h().find_button(b)->global_rect().right();
  };
  EXPECT_TRUE(right_of(CONTINUE, NEW_GAME));
  EXPECT_TRUE(right_of(NEW_GAME, ABOUT));
  ASSERT_TRUE(h().press(NEW_GAME));
  h().frames(1);
  shoot("new_game_question");
  EXPECT_TRUE(right_of(std::string(game::story::NEW_GAME_CONFIRM),
                       std::string(game::story::NEW_GAME_CANCEL)));
  ASSERT_TRUE(h().press(std::string(game::story::NEW_GAME_CONFIRM)));
  ASSERT_TRUE(h().press(DONE));
  h().frames(30);
  ASSERT_TRUE(h().press("إيقاف"));
  h().frames(1);
  shoot("pause");
  EXPECT_TRUE(right_of("استكمال", "حفظ اللعبة"));
  EXPECT_TRUE(right_of("الإعدادات", "القائمة الرئيسية"));
  // A toast raised over the dialog is read over it, not dimmed behind its backdrop.
  hud().toast(std::string(game::story::ALREADY_RUNNING_NOTICE));
  h().frames(1);
  const Frame over = shoot("toast_over_dialog");
  const auto* box =
      dynamic_cast<eng::ui::Control*>(hud().find_child("toast_layer")->find_child("toast_box"));
  ASSERT_NE(box, nullptr);
  const eng::ui::Rect r = box->global_rect();
  float brightest = 0;
  for (float x = r.left() + 20; x < r.right() - 20; x += 2) {
    const glm::vec3 c = over.at({x, r.center().y}, 0);
    brightest = std::max(brightest, c.r);
  }
  EXPECT_GT(brightest, 0.85f) << "its letters at full strength";
  ASSERT_TRUE(h().press("القائمة الرئيسية"));
  h().frames(1);
  shoot("main_menu_with_backup");
}

}  // namespace
}  // namespace session_test
