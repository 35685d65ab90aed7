#pragma once
// The HUD as the session builds it: a scene tree with a UI window of 1280 × 720, the HUD layer
// with the touch controls added last, over the game's sandbox. Helpers press fingers by pixel, tap
// buttons by their text, find the HUD's widgets by name and advance frames.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene_tree.h"
#include "engine/ui/ui.h"
#include "game/hud/hud.h"
#include "game/hud/touch_controls.h"
#include "game/sandbox.h"

namespace hud_test {

namespace fs = std::filesystem;
using eng::ui::Vec2;
using Strings = std::vector<std::string>;

class HudFixture : public ::testing::Test, protected GameSandbox {
 protected:
  HudFixture() : GameSandbox("hud") {}

  void SetUp() override {
    plays_before_ = device_.plays.size();

    tree.use_manual_clock(true);
    ui.attach(tree);
    ui.set_window({1280, 720});
    tree.set_scene(std::make_unique<eng::Node>("Main"));
    hud = tree.scene()->add<game::HUD>(*game_, *sfx_);
    hud->add_tag("hud");
    touch = hud->add<game::TouchControls>();
    blocking_conn_ =
        hud->ui_blocking_changed.connect([this](bool v) { blocking_events.push_back(v); });
    action_conn_ = hud->menu_action.connect([this](const std::string& a) { actions.push_back(a); });
    ui.update_layout();
  }

  void TearDown() override { tree.set_scene(nullptr); }

  // One frame of `dt` seconds (tweens, then the end-of-frame removals), then layout.
  void frame(double dt = 1.0 / 60.0) {
    tree.advance(dt);
    ui.update_layout();
  }
  void frames_for(double seconds) {
    const int n = int(seconds * 60.0 + 0.5);
    for (int i = 0; i < n; ++i) frame();
  }

  void down(Vec2 p, int index = 0) { send(eng::ui::TouchPhase::Down, p, index); }
  void move(Vec2 p, int index = 0) { send(eng::ui::TouchPhase::Move, p, index); }
  void up(Vec2 p, int index = 0) { send(eng::ui::TouchPhase::Up, p, index); }
  void send(eng::ui::TouchPhase phase, Vec2 p, int index) {
    ui.update_layout();
    eng::ui::TouchEvent e;
    e.phase = phase;
    e.index = index;
    e.position = e.global_position = p;
    Vec2& last = last_[index];
    e.relative = phase == eng::ui::TouchPhase::Move ? p - last : Vec2(0, 0);
    last = p;
    ui.touch(e);
  }

  // Every visible button under `parent`, in tree order.
  static void buttons_in(const eng::Node& parent, std::vector<eng::ui::Button*>& out) {
    for (const auto& c : parent.children()) {
      auto* b = dynamic_cast<eng::ui::Button*>(c.get());
      if (b && b->visible_in_tree()) out.push_back(b);
      buttons_in(*c, out);
    }
  }
  eng::ui::Button* button(const std::string& text) {
    std::vector<eng::ui::Button*> all;
    buttons_in(*hud, all);
    for (auto* b : all)
      if (b->text() == text) return b;
    return nullptr;
  }
  // Taps the visible button with this text at its centre; false when there is none.
  bool tap(const std::string& text) {
    ui.update_layout();
    eng::ui::Button* b = button(text);
    if (!b) return false;
    const Vec2 at = b->global_rect().center();
    down(at, 9);
    up(at, 9);
    return true;
  }
  // The texts of the dialog's buttons that are still shown, left to right.
  Strings dialog_buttons() const { return hud->modal_buttons(); }
  // The HUD's widget of this name (the names are in hud.h), for where it stands and how it looks.
  template <class T = eng::ui::Control>
  T* widget(std::string_view name) const {
    T* found = dynamic_cast<T*>(named(*hud, name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  static eng::Node* named(const eng::Node& under, std::string_view name) {
    for (const auto& c : under.children()) {
      if (c->name() == name) return c.get();
      if (eng::Node* n = named(*c, name)) return n;
    }
    return nullptr;
  }
  // Sounds played since the fixture was made, by name.
  Strings sounds() const {
    Strings out;
    for (std::size_t i = plays_before_; i < device_.plays.size(); ++i)
      out.push_back(eng::RecordingAudioDevice::stem(device_.plays[i]));
    return out;
  }

  eng::ui::UiRoot ui;
  eng::SceneTree tree;
  game::HUD* hud = nullptr;
  game::TouchControls* touch = nullptr;
  std::vector<bool> blocking_events;
  Strings actions;

 private:
  std::map<int, Vec2> last_;
  std::size_t plays_before_ = 0;
  eng::Connection blocking_conn_, action_conn_;
};

}  // namespace hud_test
