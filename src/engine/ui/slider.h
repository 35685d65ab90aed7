#pragma once
// Slider: a value within a range, set by dragging along a track (a press on the track jumps the
// knob there), by the mouse as one finger, and by the left and right navigation keys while it has
// focus, one key step a press. `value_changed` follows every change as it happens; `committed`
// comes once a drag lifts, or after a key step: what is worth writing down.
#include <string>

#include "engine/core/signal.h"
#include "engine/ui/control.h"

namespace eng::ui {

class Slider : public Control {
 public:
  static constexpr float KNOB_RADIUS = 13;
  static constexpr float TRACK_HEIGHT = 8;

  explicit Slider(std::string name = {});

  void set_range(float min_value, float max_value);
  // Values snap to multiples of `step` from the minimum (0: any value).
  void set_step(float step);
  // The change of one left or right key; 0: a twentieth of the range.
  void set_key_step(float step);
  // Set without raising the signals; kept within the range and snapped.
  void set_value(float value);
  float value() const { return value_; }
  float min_value() const { return min_; }
  float max_value() const { return max_; }
  float ratio() const;  // 0..1
  // The minimum lies at the right end, for right-to-left screens; the keys follow the look.
  void set_from_right(bool from_right);
  bool dragging() const { return finger_ >= 0; }

  void set_colors(Color track, Color fill, Color knob, Color focus);

  // Where along the track (in the slider's own space) the value lies, and the value at an x.
  float x_of(float value) const;
  float value_at(float x) const;

  bool on_nav(NavKey key) override;

  Signal<float> value_changed;
  Signal<float> committed;

 protected:
  Vec2 content_min_size() override { return {4 * KNOB_RADIUS, 2 * KNOB_RADIUS + 8}; }
  void draw(Canvas& canvas) override;
  void on_touch(const TouchEvent& event) override;
  void on_focus_changed() override { queue_redraw(); }

 private:
  float clamp_snap(float v) const;
  // Sets the value and raises value_changed when it changed; true then.
  bool change(float v);

  float min_ = 0, max_ = 1, value_ = 0;
  float step_ = 0, key_step_ = 0;
  bool from_right_ = false;
  int finger_ = -1;
  Color track_{0.2f, 0.2f, 0.2f, 0.9f}, fill_{0.8f, 0.7f, 0.35f, 1}, knob_{0.95f, 0.92f, 0.85f, 1},
      focus_{1, 1, 1, 0.9f};
};

}  // namespace eng::ui
