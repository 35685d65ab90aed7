// Touch routing: who gets a press, who keeps a finger, what reaches the unhandled-touch listeners,
// releases that are never lost, buttons that act on a completed tap, and SDL's events turned into
// touches.
#include <SDL.h>

#include "engine/ui/input.h"
#include "ui_fixture.h"

namespace {

using eng::ui::AnchorPreset;
using eng::ui::Button;
using eng::ui::ButtonLook;
using eng::ui::TouchFilter;
using eng::ui::TouchPhase;
using eng::ui::Vec2;

class UiRouting : public UiFixture {
 protected:
  Probe* probe(Vec2 pos, Vec2 size, TouchFilter filter = TouchFilter::Take,
               eng::Node* parent = nullptr) {
    auto* p = (parent ? parent : layer)->add<Probe>();
    p->place(AnchorPreset::TopLeft, size, pos);
    p->set_touch_filter(filter);
    return p;
  }
  Button* button(Vec2 pos, Vec2 size = {120, 52}) {
    auto* b = add<Button>("تم");
    b->place(AnchorPreset::TopLeft, size, pos);
    b->pressed.connect([this] { ++acted; }).release();
    return b;
  }
  static std::vector<TouchPhase> phases(const Probe* p) {
    std::vector<TouchPhase> out;
    for (const auto& e : p->events) out.push_back(e.phase);
    return out;
  }
  int acted = 0;
};

TEST_F(UiRouting, PressGoesToTheTopMostControlThatDoesNotIgnoreIt) {
  struct Case {
    TouchFilter top, bottom;
    bool top_hidden;
    bool top_sees, bottom_sees, listener_sees;
    const char* holder;  // "top", "bottom" or "" (the listeners)
  };
  const Case cases[] = {
      {TouchFilter::Take, TouchFilter::Take, false, true, false, false, "top"},
      {TouchFilter::Pass, TouchFilter::Take, false, true, true, false, "bottom"},
      {TouchFilter::Ignore, TouchFilter::Take, false, false, true, false, "bottom"},
      {TouchFilter::Pass, TouchFilter::Pass, false, true, true, true, ""},
      {TouchFilter::Ignore, TouchFilter::Ignore, false, false, false, true, ""},
      {TouchFilter::Take, TouchFilter::Take, true, false, true, false, "bottom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.top) << int(c.bottom) << c.top_hidden);
    auto* scene = add<eng::ui::Control>();
    scene->set_anchor_preset(AnchorPreset::FullRect);
    scene->set_touch_filter(TouchFilter::Ignore);
    Probe* bottom = probe({100, 100}, {200, 200}, c.bottom, scene);
    Probe* top = probe({150, 150}, {50, 50}, c.top, scene);
    top->set_visible(!c.top_hidden);
    ListenerLog log(ui);
    down({160, 160}, 3);
    EXPECT_EQ(!top->events.empty(), c.top_sees);
    EXPECT_EQ(!bottom->events.empty(), c.bottom_sees);
    EXPECT_EQ(!log.events.empty(), c.listener_sees);
    const eng::ui::Control* want = std::string(c.holder) == "top"      ? top
                                   : std::string(c.holder) == "bottom" ? bottom
                                                                       : nullptr;
    EXPECT_EQ(ui.finger_holder(3), want);
    EXPECT_TRUE(ui.finger_held(3));
    if (!top->events.empty()) {
      EXPECT_EQ(top->events[0].position, Vec2(10, 10))
          << "positions reach a control in its own space";
      EXPECT_EQ(top->events[0].global_position, Vec2(160, 160));
    }
    up({160, 160}, 3);
    EXPECT_FALSE(ui.finger_held(3));
    scene->queue_free();
    tree.advance(0);
  }
}

TEST_F(UiRouting, HigherLayerAndLaterChildrenComeFirst) {
  auto* upper = tree.scene()->add<eng::ui::CanvasLayer>("upper", 10);
  Probe* over = upper->add<Probe>();
  over->place(AnchorPreset::TopLeft, {100, 100});
  // Added afterwards, but in a lower layer.
  Probe* under = probe({0, 0}, {100, 100});
  Probe* later = probe({0, 0}, {100, 100});
  down({50, 50});
  EXPECT_EQ(ui.finger_holder(0), over);
  up({50, 50});
  upper->set_draw_index(1);
  down({50, 50});
  EXPECT_EQ(ui.finger_holder(0), later) << "the later sibling is drawn above";
  up({50, 50});
  EXPECT_TRUE(under->events.empty());
  // Children of a control that ignores touches still take them.
  auto* parent = add<eng::ui::Control>();
  parent->set_anchor_preset(AnchorPreset::FullRect);
  parent->set_touch_filter(TouchFilter::Ignore);
  Probe* kid = probe({400, 400}, {10, 10}, TouchFilter::Take, parent);
  down({405, 405});
  EXPECT_EQ(ui.finger_holder(0), kid);
}

TEST_F(UiRouting, TheTakingControlKeepsItsFingerUntilItLifts) {
  Probe* a = probe({0, 0}, {100, 100});
  Probe* b = probe({200, 0}, {100, 100});
  down({50, 50}, 0);
  down({250, 50}, 1);
  move({250, 60}, 0);  // finger 0 slides onto b
  move({50, 60}, 1);   // finger 1 slides onto a
  up({250, 60}, 0);
  up({50, 60}, 1);
  EXPECT_EQ(phases(a), (std::vector{TouchPhase::Down, TouchPhase::Move, TouchPhase::Up}));
  EXPECT_EQ(phases(b), (std::vector{TouchPhase::Down, TouchPhase::Move, TouchPhase::Up}));
  for (const auto& e : a->events) EXPECT_EQ(e.index, 0);
  EXPECT_EQ(a->events[1].relative, Vec2(200, 10));
  EXPECT_EQ(a->events[2].position, Vec2(250, 60)) << "still in a's own space, outside it";
}

TEST_F(UiRouting, UnhandledTouchesReachListenersWhoKeepTheFinger) {
  ListenerLog log(ui);
  Button* b = button({500, 500});
  down({100, 100}, 2);
  move({510, 510}, 2);  // over the button, which never got the press
  up({520, 520}, 2);    // lifts over it: the release still reaches the listener
  ASSERT_EQ(log.events.size(), 3u);
  EXPECT_EQ(log.events[0].phase, TouchPhase::Down);
  EXPECT_EQ(log.events[1].phase, TouchPhase::Move);
  EXPECT_EQ(log.events[1].relative, Vec2(410, 410));
  EXPECT_EQ(log.events[2].phase, TouchPhase::Up);
  EXPECT_FALSE(log.events[2].canceled);
  EXPECT_EQ(log.events[2].position, Vec2(520, 520)) << "listeners see window positions";
  EXPECT_EQ(acted, 0);
  EXPECT_FALSE(b->is_held());

  // A press on the button never reaches the listeners, nor do its moves.
  down({510, 510}, 2);
  move({100, 100}, 2);
  up({100, 100}, 2);
  EXPECT_EQ(log.events.size(), 3u);
}

TEST_F(UiRouting, NoFingerStaysHeldWhenItsReleaseIsLost) {
  ListenerLog log(ui);
  Button* b = button({500, 500});
  // Focus loss, pause, cancel: everything held is released, nothing acts.
  down({510, 510}, 0);
  down({100, 100}, 1);
  EXPECT_TRUE(b->is_held());
  ui.release_all();
  EXPECT_FALSE(ui.finger_held(0));
  EXPECT_FALSE(ui.finger_held(1));
  EXPECT_FALSE(b->is_held());
  EXPECT_EQ(acted, 0);
  ASSERT_EQ(log.events.size(), 2u);
  EXPECT_EQ(log.events[1].phase, TouchPhase::Up);
  EXPECT_TRUE(log.events[1].canceled);
  // The real lifts that come later change nothing.
  up({510, 510}, 0);
  up({100, 100}, 1);
  EXPECT_EQ(acted, 0);
  EXPECT_EQ(log.events.size(), 2u);

  // A press on an index that is still held: the old holder lets go first, without acting.
  down({510, 510}, 4);
  down({100, 100}, 4);
  EXPECT_FALSE(b->is_held());
  EXPECT_EQ(ui.finger_holder(4), nullptr);
  up({510, 510}, 4);
  EXPECT_EQ(acted, 0);
  ASSERT_EQ(log.events.size(), 4u);
  EXPECT_EQ(log.events[2].phase, TouchPhase::Down);
  EXPECT_EQ(log.events[3].phase, TouchPhase::Up);

  // And the other way: a listener's stale finger is cancelled for the listener.
  down({100, 100}, 5);
  down({510, 510}, 5);
  ASSERT_EQ(log.events.size(), 6u);
  EXPECT_TRUE(log.events[5].canceled);
  EXPECT_EQ(ui.finger_holder(5), b);

  // A control hidden while it holds a finger lets it go.
  b->hide();
  EXPECT_FALSE(ui.finger_held(5));
  EXPECT_FALSE(b->is_held());
}

TEST_F(UiRouting, ButtonActsOnlyWhenTheTapCompletesOverIt) {
  struct Case {
    const char* what;
    Vec2 press;
    std::vector<Vec2> moves;
    Vec2 lift;
    bool acts;
  };
  const Case cases[] = {
      {"tap inside", {510, 510}, {}, {515, 515}, true},
      {"press inside, lift outside", {510, 510}, {{700, 700}}, {700, 700}, false},
      {"slide out and back", {510, 510}, {{700, 700}, {600, 520}}, {600, 520}, true},
      {"press outside, lift inside", {400, 400}, {{510, 510}}, {510, 510}, false},
  };
  Button* b = button({500, 500});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    acted = 0;
    down(c.press);
    for (Vec2 m : c.moves) move(m);
    up(c.lift);
    EXPECT_EQ(acted, c.acts ? 1 : 0);
  }
  // Held inside: the pressed look; dragged away: normal again.
  down({510, 510});
  EXPECT_EQ(b->current_look(), ButtonLook::Pressed);
  move({800, 800});
  EXPECT_EQ(b->current_look(), ButtonLook::Normal);
  up({800, 800});
  EXPECT_TRUE(b->has_focus()) << "a press focuses a button";

  b->set_disabled(true);
  acted = 0;
  ui.tap({510, 510});
  EXPECT_EQ(acted, 0);
  EXPECT_EQ(b->current_look(), ButtonLook::Disabled);
}

TEST_F(UiRouting, ToggleButtonFlipsOnEachCompletedTap) {
  Button* run = button({1000, 400}, {96, 96});
  run->set_toggle_mode(true);
  std::vector<bool> told;
  auto conn = run->toggled.connect([&](bool on) { told.push_back(on); });
  ui.tap({1040, 440});
  EXPECT_TRUE(run->is_on());
  EXPECT_EQ(run->current_look(), ButtonLook::Pressed) << "on looks pressed";
  down({1040, 440});
  up({1300, 440});  // not completed: no flip
  ui.tap({1040, 440});
  EXPECT_EQ(told, (std::vector{true, false}));
  EXPECT_EQ(acted, 2);
  EXPECT_EQ(run->current_look(), ButtonLook::Normal);
}

TEST_F(UiRouting, HoverFollowsTheMouseThroughControlsThatPass) {
  Button* b = button({500, 500});
  Probe* overlay = probe({0, 0}, {1280, 720}, TouchFilter::Pass);
  ui.hover({510, 510});
  EXPECT_EQ(b->current_look(), ButtonLook::Hovered);
  EXPECT_EQ(ui.hovered(), b);
  ui.hover({10, 10});
  EXPECT_EQ(b->current_look(), ButtonLook::Normal);
  ui.hover({510, 510});
  ui.hover_exit();
  EXPECT_EQ(ui.hovered(), nullptr);
  EXPECT_TRUE(overlay->events.empty());
}

// --- SDL events ----------------------------------------------------------------------------------

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, float dx = 0, float dy = 0) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 7;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.dx = dx;
  e.tfinger.dy = dy;
  return e;
}

SDL_Event mouse_button(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event mouse_motion(int x, int y, int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

TEST_F(UiRouting, SdlFingersAndTheMouseBecomeTouchesInLogicalPixels) {
  ui.set_window({2400, 1080});  // logical 1600 × 720
  eng::ui::SdlInput input(ui);
  ListenerLog log(ui);
  Button* b = button({1500, 600});
  const SDL_FingerID big = SDL_FingerID(0x7fffffff00000001LL),
                     other = SDL_FingerID(0x7fffffff00000002LL);

  input.handle(finger(SDL_FINGERDOWN, big, 0.25f, 0.5f));
  input.handle(finger(SDL_FINGERDOWN, other, 0.95f, 0.85f));  // on the button
  input.handle(finger(SDL_FINGERMOTION, big, 0.3f, 0.5f, 0.05f, 0));
  ASSERT_EQ(log.events.size(), 2u);
  EXPECT_EQ(log.events[0].index, 0);
  EXPECT_EQ(log.events[0].position, Vec2(400, 360));
  EXPECT_NEAR(log.events[1].relative.x, 80, 1e-3f);
  EXPECT_EQ(ui.finger_holder(1), b);
  input.handle(finger(SDL_FINGERUP, other, 0.95f, 0.85f));
  EXPECT_EQ(acted, 1);

  // The same finger pressed again without its release: the listener hears it let go first.
  input.handle(finger(SDL_FINGERDOWN, big, 0.1f, 0.1f));
  ASSERT_EQ(log.events.size(), 4u);
  EXPECT_TRUE(log.events[2].canceled);
  EXPECT_EQ(log.events[3].phase, TouchPhase::Down);

  // Focus lost: every finger is let go; the next press starts from index 0 again.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  input.handle(focus);
  EXPECT_FALSE(ui.finger_held(0));
  EXPECT_EQ(input.fingers_down(), 0u);
  input.handle(finger(SDL_FINGERUP, big, 0.1f, 0.1f));
  EXPECT_EQ(log.events.size(), 5u);

  // The left mouse button is a finger; mouse events SDL makes from touches are not.
  // Mouse positions are window points: here 1.5 of them to a logical pixel.
  input.handle(mouse_button(SDL_MOUSEBUTTONDOWN, 2265, 915, SDL_TOUCH_MOUSEID));
  EXPECT_FALSE(ui.finger_held(0));
  input.handle(mouse_motion(2265, 915, 5, 5));
  EXPECT_EQ(b->current_look(), ButtonLook::Hovered);
  input.handle(mouse_button(SDL_MOUSEBUTTONDOWN, 2265, 915));
  EXPECT_EQ(ui.finger_holder(0), b);
  EXPECT_EQ(b->current_look(), ButtonLook::Pressed);
  input.handle(mouse_button(SDL_MOUSEBUTTONUP, 2268, 918));
  EXPECT_EQ(acted, 2);

  SDL_Event background{};
  background.type = SDL_APP_WILLENTERBACKGROUND;
  input.handle(mouse_button(SDL_MOUSEBUTTONDOWN, 100, 100));
  EXPECT_TRUE(ui.finger_held(0));
  input.handle(background);
  EXPECT_FALSE(ui.finger_held(0));
}

}  // namespace
