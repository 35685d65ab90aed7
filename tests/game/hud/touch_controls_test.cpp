// The touch controls inside the HUD layer: the stick's zone, travel and release, the look drag,
// the three round buttons, and the rule that a finger some control took never steers or looks.
#include <cmath>

#include "game/hud/hud_fixture.h"

namespace hud_test {
namespace {

using eng::ui::ButtonLook;

class TouchControlsTest : public HudFixture {
 protected:
  Vec2 base() const { return touch->stick_base(); }
  Vec2 center_of(eng::ui::Button* b) {
    ui.update_layout();
    return b->global_rect().center();
  }
};

TEST_F(TouchControlsTest, ButtonsSitAtTheirCornerDistancesWithTheirLabelsAndSizes) {
  struct Case {
    eng::ui::Button* button;
    const char* label;
    float side, font;
    Vec2 centre;
  };
  const Case cases[] = {
      {touch->interact_button, "تفاعل", 132, 36, {1280 - 106, 720 - 106}},
      {touch->jump_button, "قفز", 108, 30, {1280 - 244, 720 - 110}},
      {touch->run_button, "جري", 96, 26, {1280 - 104, 720 - 224}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.button->text(), c.label);
    EXPECT_EQ(c.button->size(), Vec2(c.side, c.side));
    EXPECT_EQ(c.button->global_rect().center(), c.centre);
    EXPECT_FLOAT_EQ(c.button->font_size(), c.font);
    EXPECT_FLOAT_EQ(c.button->look(ButtonLook::Normal).corner_radius, c.side / 2);
    EXPECT_FALSE(c.button->focusable());
    // The whole square takes touches, the corners outside the circle included.
    EXPECT_EQ(ui.control_at(c.button->global_rect().pos + Vec2(2, 2)), c.button);
  }
  EXPECT_EQ(touch->stick_base(), Vec2(150, 560));
}

TEST_F(TouchControlsTest, StickZoneIsTheOpenDiscOf190AroundTheBase) {
  struct Case {
    float distance;
    bool takes_stick;
  };
  for (Case c :
       {Case{0, true}, Case{189, true}, Case{189.9f, true}, Case{190, false}, Case{250, false}}) {
    SCOPED_TRACE(c.distance);
    // Straight up from the base: nothing else lies there.
    down(base() + Vec2(0, -c.distance), 1);
    EXPECT_EQ(touch->joy_active, c.takes_stick);
    EXPECT_EQ(touch->joy_index, c.takes_stick ? 1 : -1);
    EXPECT_EQ(touch->look_index, c.takes_stick ? -1 : 1);
    EXPECT_EQ(touch->move_vec, glm::vec2(0)) << "the press itself does not deflect";
    up(base() + Vec2(0, -c.distance), 1);
    EXPECT_EQ(touch->joy_index, -1);
    EXPECT_EQ(touch->look_index, -1);
  }
}

TEST_F(TouchControlsTest, StickFollowsTheFingerUpToItsTravelAndLetsGoOnRelease) {
  down(base() + Vec2(10, 0), 0);
  down(base() + Vec2(-10, 0), 1);  // a second finger in the zone becomes the look finger
  down(base(), 2);                 // a third does nothing
  EXPECT_EQ(touch->joy_index, 0);
  EXPECT_EQ(touch->look_index, 1);

  struct Case {
    Vec2 at;
    glm::vec2 knob, move;
  };
  const Case cases[] = {
      {{200, 0}, {96, 0}, {1, 0}},
      {{0, -48}, {0, -48}, {0, -0.5f}},
      {{30, 40}, {30, 40}, {30 / 96.0f, 40 / 96.0f}},
      {{-600, -800}, {-57.6f, -76.8f}, {-0.6f, -0.8f}},  // far away: full deflection, same way
  };
  for (const Case& c : cases) {
    move(base() + c.at, 0);
    EXPECT_NEAR(touch->knob.x, c.knob.x, 1e-4f);
    EXPECT_NEAR(touch->knob.y, c.knob.y, 1e-4f);
    EXPECT_NEAR(touch->move_vec.x, c.move.x, 1e-5f);
    EXPECT_NEAR(touch->move_vec.y, c.move.y, 1e-5f);
    EXPECT_LE(glm::length(touch->move_vec), 1.0f + 1e-6f);
  }
  move(base() + Vec2(-200, 0), 2);  // the ignored third finger steers nothing
  EXPECT_NEAR(touch->move_vec.x, -0.6f, 1e-5f);
  EXPECT_EQ(touch->consume_look(), glm::vec2(0));

  up(base() + Vec2(-600, -800), 0);
  EXPECT_FALSE(touch->joy_active);
  EXPECT_EQ(touch->move_vec, glm::vec2(0));
  EXPECT_EQ(touch->knob, glm::vec2(0));
}

TEST_F(TouchControlsTest, ConsumeLookHandsOutTheSumOnceEvenAfterTheFingerLifted) {
  const Vec2 start{700, 300};
  down(start, 3);
  move(start + Vec2(5, 1), 3);
  move(start + Vec2(12, -3), 3);
  move(start + Vec2(10, -10), 3);
  EXPECT_EQ(touch->consume_look(), glm::vec2(10, -10));
  EXPECT_EQ(touch->consume_look(), glm::vec2(0));
  move(start + Vec2(40, -10), 3);
  up(start + Vec2(40, -10), 3);
  EXPECT_EQ(touch->look_index, -1);
  EXPECT_EQ(touch->consume_look(), glm::vec2(30, 0)) << "the last movements still arrive once";
  EXPECT_EQ(touch->consume_look(), glm::vec2(0));
}

TEST_F(TouchControlsTest, AFingerThatBeganOnAControlNeverSteersNorLooks) {
  int jumps = 0;
  auto conn = touch->jump_pressed.connect([&] { ++jumps; });
  // From Jump onto the stick zone, lifting there: no steering, no look, no jump.
  down(center_of(touch->jump_button), 4);
  move(base() + Vec2(20, 0), 4);
  move(base() + Vec2(60, 0), 4);
  EXPECT_EQ(touch->joy_index, -1);
  EXPECT_EQ(touch->look_index, -1);
  EXPECT_EQ(touch->move_vec, glm::vec2(0));
  up(base() + Vec2(60, 0), 4);
  EXPECT_EQ(jumps, 0);
  EXPECT_EQ(touch->consume_look(), glm::vec2(0));

  // A press on a menu-row button neither.
  const Vec2 bag = button("حقيبة")->global_rect().center();
  down(bag, 5);
  move(bag + Vec2(100, 300), 5);
  EXPECT_EQ(touch->look_index, -1);
  up(bag + Vec2(100, 300), 5);

  // The status panels let touches through: a press on the area panel is a look.
  down(widget<eng::ui::Label>("area")->global_rect().center(), 6);
  EXPECT_EQ(touch->look_index, 6);
  up(widget<eng::ui::Label>("area")->global_rect().center(), 6);

  // While a dialog is open its backdrop takes the stick zone, but the buttons above still work.
  hud->show_dialog_buttons("عنوان", "نص", {});
  down(base(), 7);
  EXPECT_EQ(touch->joy_index, -1);
  up(base(), 7);
  down(center_of(touch->jump_button), 7);
  up(center_of(touch->jump_button), 7);
  EXPECT_EQ(jumps, 1);
}

TEST_F(TouchControlsTest, JumpAndInteractActOnACompletedTapRunIsASwitch) {
  int jumps = 0, interacts = 0;
  std::vector<bool> runs;
  auto c1 = touch->jump_pressed.connect([&] { ++jumps; });
  auto c2 = touch->interact_pressed.connect([&] { ++interacts; });
  auto c3 = touch->run_changed.connect([&](bool on) { runs.push_back(on); });

  const Vec2 jump = center_of(touch->jump_button);
  down(jump, 0);
  EXPECT_EQ(touch->jump_button->current_look(), ButtonLook::Pressed) << "gold while held";
  move(jump + Vec2(200, 0), 0);  // slides off: the tap does not complete
  up(jump + Vec2(200, 0), 0);
  EXPECT_EQ(jumps, 0);
  down(jump, 0);
  up(jump, 0);
  EXPECT_EQ(jumps, 1);
  down(center_of(touch->interact_button), 0);
  up(center_of(touch->interact_button), 0);
  EXPECT_EQ(interacts, 1);

  const Vec2 run = center_of(touch->run_button);
  down(run, 0);
  up(run, 0);
  EXPECT_TRUE(touch->running);
  EXPECT_EQ(touch->run_button->current_look(), ButtonLook::Pressed) << "gold while switched on";
  EXPECT_EQ(touch->run_button->look(ButtonLook::Pressed).bg, game::TouchControls::HELD_FILL);
  down(run, 0);
  up(run, 0);
  EXPECT_FALSE(touch->running);
  EXPECT_EQ(touch->run_button->current_look(), ButtonLook::Normal);
  EXPECT_EQ(runs, (std::vector<bool>{true, false}));
}

TEST_F(TouchControlsTest, NoLostReleaseLeavesTheStickOrTheLookHeld) {
  // Focus loss, app pause or touch cancel: both let go.
  down(base(), 0);
  move(base() + Vec2(50, 0), 0);
  down({800, 300}, 1);
  ui.release_all();
  EXPECT_FALSE(touch->joy_active);
  EXPECT_EQ(touch->move_vec, glm::vec2(0));
  EXPECT_EQ(touch->look_index, -1);

  // A dialog opens while both are held; they lift over its backdrop and are still released.
  down(base(), 0);
  move(base() + Vec2(50, 0), 0);
  down({800, 300}, 1);
  hud->show_dialog("عنوان", "نص");
  up(base() + Vec2(50, 0), 0);
  up({800, 300}, 1);
  EXPECT_FALSE(touch->joy_active);
  EXPECT_EQ(touch->look_index, -1);
  hud->close_modal();

  // The same index pressing again while held: the stale binding goes first.
  down(base(), 2);
  move(base() + Vec2(0, 40), 2);
  down({900, 200}, 2);  // its release was lost; now it is a look finger far from the stick
  EXPECT_FALSE(touch->joy_active);
  EXPECT_EQ(touch->move_vec, glm::vec2(0));
  EXPECT_EQ(touch->look_index, 2);
  up({900, 200}, 2);
  down(base(), 3);
  EXPECT_EQ(touch->joy_index, 3) << "the stick is free again";
}

TEST_F(TouchControlsTest, ResizingMovesTheStickWithTheBottomEdgeAndKeepsCornerDistances) {
  ui.set_window({1280, 900});  // taller: the logical space is 1280 × 900
  ui.update_layout();
  EXPECT_EQ(touch->stick_base(), Vec2(150, 740));
  down({150, 740 - 189}, 0);
  EXPECT_TRUE(touch->joy_active);
  up({150, 740 - 189}, 0);
  EXPECT_EQ(touch->interact_button->global_rect().center(), Vec2(1280 - 106, 900 - 106));
  EXPECT_EQ(touch->run_button->global_rect().center(), Vec2(1280 - 104, 900 - 224));

  ui.set_window({2560, 1080});  // wide: 1706.7 × 720
  ui.update_layout();
  const Vec2 size = ui.logical_size();
  EXPECT_FLOAT_EQ(size.y, 720);
  EXPECT_EQ(touch->stick_base(), Vec2(150, 560));
  EXPECT_NEAR(touch->jump_button->global_rect().center().x, size.x - 244, 1e-3f);
}

TEST_F(TouchControlsTest, SafeInsetsMoveTheHudAndControlsButNotTheBackdrop) {
  // A notch on the left and the home bar at the bottom of a phone held sideways.
  const Vec2 stick = base();
  const Vec2 jump = center_of(touch->jump_button);
  const Vec2 row = widget("menu_row")->global_rect().pos;
  ui.set_safe_insets({40, 0, 30, 20});
  ui.update_layout();
  EXPECT_EQ(base(), stick + Vec2(40, -20));
  EXPECT_EQ(center_of(touch->jump_button), jump - Vec2(30, 20));
  EXPECT_EQ(widget("menu_row")->global_rect().pos, row + Vec2(40, 0));
  down(base() + Vec2(0, -60), 0);  // the stick takes a press at its new place
  EXPECT_TRUE(touch->joy_active);
  up(base(), 0);

  hud->show_dialog("عنوان", "نص");
  ui.update_layout();
  EXPECT_EQ(widget("backdrop")->global_rect(), (eng::ui::Rect{{0, 0}, ui.logical_size()}));
  const eng::ui::Rect frame = widget("centre")->global_rect();
  EXPECT_EQ(frame.left(), 40);
  EXPECT_EQ(frame.right(), ui.logical_size().x - 30);
  EXPECT_EQ(frame.bottom(), ui.logical_size().y - 20);
}

}  // namespace
}  // namespace hud_test
