#pragma once
// Shared by the ui_* suites: a scene tree with a UI window attached, themed in the Arabic face as
// a program themes its window, one layer to build in, and ways to press fingers and read what
// was drawn.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/scene/scene_tree.h"
#include "engine/ui/ui.h"
#include "font_files.h"

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    ui.set_theme({eng::ui::load_font(ARABIC_FONT)});
    ui.attach(tree);
    tree.set_scene(std::make_unique<eng::Node>("scene"));
    layer = tree.scene()->add<eng::ui::CanvasLayer>("layer", 5);
  }

  template <class T, class... Args>
  T* add(Args&&... args) {
    return layer->add<T>(std::forward<Args>(args)...);
  }

  void layout() { ui.update_layout(); }

  void down(eng::ui::Vec2 p, int index = 0) { send(eng::ui::TouchPhase::Down, p, index); }
  void move(eng::ui::Vec2 p, int index = 0) { send(eng::ui::TouchPhase::Move, p, index); }
  void up(eng::ui::Vec2 p, int index = 0) { send(eng::ui::TouchPhase::Up, p, index); }
  void send(eng::ui::TouchPhase phase, eng::ui::Vec2 p, int index) {
    layout();
    eng::ui::TouchEvent e;
    e.phase = phase;
    e.index = index;
    e.position = e.global_position = p;
    auto& last = last_[index];
    e.relative = phase == eng::ui::TouchPhase::Move ? p - last : eng::ui::Vec2(0, 0);
    last = p;
    ui.touch(e);
  }

  eng::SceneTree tree;
  eng::ui::UiRoot ui;
  eng::ui::CanvasLayer* layer = nullptr;

 private:
  std::map<int, eng::ui::Vec2> last_;
};

// Records every touch that no control took.
struct ListenerLog {
  explicit ListenerLog(eng::ui::UiRoot& ui)
      : conn(ui.unhandled_touch.connect(
            [this](const eng::ui::TouchEvent& e) { events.push_back(e); })) {}
  std::vector<eng::ui::TouchEvent> events;
  eng::Connection conn;
};

// A control that records the touches it receives.
class Probe : public eng::ui::Control {
 public:
  using Control::Control;
  std::vector<eng::ui::TouchEvent> events;

 protected:
  void on_touch(const eng::ui::TouchEvent& e) override { events.push_back(e); }
};
