// The slider and the toggle (drag, tap, keys), navigation between focusable controls, and the
// interface scale enlarging the whole layout.
#include <cmath>

#include "ui_fixture.h"

namespace {

using eng::ui::AnchorPreset;
using eng::ui::NavKey;
using eng::ui::Slider;
using eng::ui::Toggle;
using eng::ui::Vec2;

class UiControls : public UiFixture {
 protected:
  // A slider 0..100 at (100, 100), 226 wide: the knob travels 200 px from x = 113 to 313.
  Slider* slider(bool from_right = false) {
    auto* s = add<Slider>("s");
    s->place(AnchorPreset::TopLeft, {226, 40}, {100, 100});
    s->set_range(0, 100);
    s->set_from_right(from_right);
    s->value_changed.connect([this](float v) { changes.push_back(v); }).release();
    s->committed.connect([this](float v) { commits.push_back(v); }).release();
    layout();
    return s;
  }
  std::vector<float> changes, commits;
};

TEST_F(UiControls, SliderFollowsTheDragAndCommitsOnceWhenItLifts) {
  struct Case {
    bool from_right;
    float press_x, drag_x, want_press, want_drag;
  };
  // Past the ends the value stays at the range's ends.
  for (const Case& c : {Case{false, 163, 400, 25, 100}, Case{true, 163, 50, 75, 100},
                        Case{false, 313, 0, 100, 0}}) {
    SCOPED_TRACE(c.from_right);
    changes.clear();
    commits.clear();
    Slider* s = slider(c.from_right);
    down({c.press_x, 120});
    EXPECT_FLOAT_EQ(s->value(), c.want_press);  // the press jumps the knob
    move({(c.press_x + c.drag_x) / 2, 200});    // off the track vertically still drags
    move({c.drag_x, 120});
    EXPECT_FLOAT_EQ(s->value(), c.want_drag);
    EXPECT_TRUE(commits.empty());
    EXPECT_GE(changes.size(), 2u);
    up({c.drag_x, 120});
    EXPECT_EQ(commits, std::vector<float>{c.want_drag});
    EXPECT_FALSE(s->dragging());
    s->queue_free();
    tree.advance(0);
  }
}

TEST_F(UiControls, SliderKeysStepSnapAndStopAtTheEnds) {
  Slider* s = slider();
  s->set_step(1);
  s->set_key_step(30);
  s->set_value(55.4f);
  EXPECT_FLOAT_EQ(s->value(), 55);  // set_value snaps and raises nothing
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(s->on_nav(NavKey::Right));
  EXPECT_TRUE(s->on_nav(NavKey::Right));  // 85, then the end
  EXPECT_TRUE(s->on_nav(NavKey::Right));  // at the end: still taken, nothing changes
  EXPECT_EQ(commits, (std::vector<float>{85, 100}));
  EXPECT_FALSE(s->on_nav(NavKey::Up));  // up and down move the focus on
  EXPECT_FALSE(s->on_nav(NavKey::Accept));
  s->set_from_right(true);  // right now points toward the minimum
  EXPECT_TRUE(s->on_nav(NavKey::Right));
  EXPECT_FLOAT_EQ(s->value(), 70);
  s->set_value(std::nanf(""));
  EXPECT_FLOAT_EQ(s->value(), 0);
}

TEST_F(UiControls, ToggleFlipsOnACompletedTapOrAcceptOnly) {
  auto* t = add<Toggle>("t");
  t->place(AnchorPreset::TopLeft, {64, 34}, {100, 100});
  std::vector<bool> seen;
  t->toggled.connect([&](bool on) { seen.push_back(on); }).release();
  down({120, 110});
  up({120, 110});
  down({120, 110});
  move({400, 400});
  up({400, 400});  // slid off before lifting: no flip
  EXPECT_TRUE(t->on_nav(NavKey::Accept));
  EXPECT_FALSE(t->on_nav(NavKey::Left));
  t->set_on(true);  // silent
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_TRUE(t->is_on());
}

TEST_F(UiControls, NavigationMovesFocusByDirectionAndKeysGoToTheFocused) {
  // A slider above a row of two buttons; a button outside the scope is never reached.
  auto* scope = add<eng::ui::Control>("scope");
  scope->set_anchor_preset(AnchorPreset::FullRect);
  auto* s = scope->add<Slider>("s");
  s->place(AnchorPreset::TopLeft, {226, 40}, {100, 100});
  auto* left = scope->add<eng::ui::Button>("أ");
  left->place(AnchorPreset::TopLeft, {100, 50}, {100, 200});
  auto* right = scope->add<eng::ui::Button>("ب");
  right->place(AnchorPreset::TopLeft, {100, 50}, {260, 200});
  auto* outside = add<eng::ui::Button>("خارج");
  outside->place(AnchorPreset::TopLeft, {100, 50}, {500, 200});
  int pressed = 0;
  right->pressed.connect([&] { ++pressed; }).release();

  EXPECT_TRUE(ui.navigate(NavKey::Down, *scope));  // nothing focused: the first
  EXPECT_EQ(ui.focused(), s);
  EXPECT_TRUE(ui.navigate(NavKey::Right, *scope));  // the slider takes left and right
  EXPECT_EQ(ui.focused(), s);
  EXPECT_GT(s->value(), 0);
  EXPECT_TRUE(ui.navigate(NavKey::Down, *scope));
  EXPECT_EQ(ui.focused(), left);  // the nearer one below
  EXPECT_TRUE(ui.navigate(NavKey::Right, *scope));
  EXPECT_EQ(ui.focused(), right);
  EXPECT_FALSE(ui.navigate(NavKey::Right, *scope));  // nothing further that way in the scope
  EXPECT_EQ(ui.focused(), right);
  EXPECT_TRUE(ui.navigate(NavKey::Accept, *scope));
  EXPECT_EQ(pressed, 1);
  right->hide();  // a hidden focused control is passed over
  EXPECT_TRUE(ui.navigate(NavKey::Up, *scope));
  EXPECT_EQ(ui.focused(), s);
}

TEST_F(UiControls, InterfaceScaleShrinksTheLogicalSpaceAndFollowsTheWindow) {
  struct Case {
    Vec2 window;
    float scale;
    Vec2 logical;
  };
  for (const Case& c :
       {Case{{1280, 720}, 1.0f, {1280, 720}}, Case{{1280, 720}, 1.5f, {1280 / 1.5f, 480}},
        Case{{2400, 1080}, 1.5f, {1600 / 1.5f, 480}},
        Case{{2400, 1080}, 9.0f, {1600 / 3.0f, 240}}}) {
    ui.set_interface_scale(1);
    ui.set_window(c.window);
    std::vector<Vec2> told;
    auto conn = ui.viewport_resized.connect([&](Vec2 v) { told.push_back(v); });
    ui.set_interface_scale(c.scale);
    EXPECT_NEAR(ui.logical_size().x, c.logical.x, 0.01f);
    EXPECT_NEAR(ui.logical_size().y, c.logical.y, 0.01f);
    EXPECT_NEAR(ui.scale() * ui.logical_size().y, c.window.y, 0.01f);  // still fills the window
    EXPECT_EQ(told.size(), c.scale == 1.0f ? 0u : 1u);
  }
  // A control anchored bottom-right keeps its logical margin: on screen it is 1.5 times as far in.
  ui.set_window({1280, 720});
  ui.set_interface_scale(1.5f);
  auto* b = add<eng::ui::Button>("تم");
  b->place(AnchorPreset::BottomRight, {100, 50}, {20, 20});
  layout();
  EXPECT_NEAR(b->global_rect().right() * ui.scale(), 1280 - 30, 0.01f);
}

}  // namespace
