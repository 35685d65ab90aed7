#pragma once
// Toggle: an on/off switch drawn as a rounded track with a knob at its "on" or "off" end. A tap
// that completes over it flips it, as does the accept key while it has focus; `toggled` tells the
// new state.
#include <string>

#include "engine/core/signal.h"
#include "engine/ui/control.h"

namespace eng::ui {

class Toggle : public Control {
 public:
  explicit Toggle(std::string name = {});

  void set_on(bool on);  // without raising `toggled`
  bool is_on() const { return on_; }
  // "On" puts the knob at the left end, for right-to-left screens.
  void set_mirrored(bool mirrored);
  bool is_held() const { return finger_ >= 0 && inside_; }
  void set_colors(Color off, Color on, Color knob, Color focus);

  bool on_nav(NavKey key) override;

  Signal<bool> toggled;

 protected:
  Vec2 content_min_size() override { return {64, 34}; }
  void draw(Canvas& canvas) override;
  void on_touch(const TouchEvent& event) override;
  void on_focus_changed() override { queue_redraw(); }

 private:
  void flip();

  bool on_ = false;
  bool mirrored_ = false;
  int finger_ = -1;
  bool inside_ = false;
  Color off_{0.3f, 0.3f, 0.3f, 0.9f}, on_color_{0.8f, 0.7f, 0.35f, 1},
      knob_{0.95f, 0.92f, 0.85f, 1}, focus_{1, 1, 1, 0.9f};
};

}  // namespace eng::ui
