/*
 * New values pass through clamp_snap() before they are stored. set_value() and the range and step
 * setters store silently, while touches and keys go through change(), which raises value_changed.
 * x_of() and value_at() map between values and positions, both mirrored when the minimum is on the
 * right, so the knob is drawn where a touch would set it, apart from snapping.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"

namespace eng::ui {

Slider::Slider(std::string name) : Control(std::move(name)) { set_focusable(true); }

void Slider::set_range(float min_value, float max_value) {
  min_ = min_value;
  // A reversed range collapses to its minimum, because std::clamp needs its bounds in order.
  max_ = std::max(min_value, max_value);
  value_ = clamp_snap(value_);
  queue_redraw();
}

void Slider::set_step(float step) {
  step_ = std::max(0.0f, step);
  value_ = clamp_snap(value_);
  queue_redraw();
}

void Slider::set_key_step(float step) { key_step_ = std::max(0.0f, step); }

float Slider::clamp_snap(float v) const {
  // NaN and both infinities become the minimum, so even positive infinity does not land on the
  // maximum.
  if (!std::isfinite(v)) v = min_;
  v = std::clamp(v, min_, max_);
  // Steps count from the minimum, and the maximum stays reachable when it is not on a step: in 0
  // to 10 with step 4, 9 snaps to 8, while 10 rounds up to 12 and is cut to 10.
  if (step_ > 0) v = std::min(max_, min_ + std::round((v - min_) / step_) * step_);
  return v;
}

void Slider::set_value(float value) {
  const float v = clamp_snap(value);
  if (v == value_) return;
  value_ = v;
  queue_redraw();
}

bool Slider::change(float v) {
  v = clamp_snap(v);
  // Compared after snapping, so a drag within one step raises nothing. The value is stored before
  // the signal, so listeners read the new one.
  if (v == value_) return false;
  value_ = v;
  queue_redraw();
  value_changed.emit(value_);
  return true;
}

float Slider::ratio() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::set_from_right(bool from_right) {
  from_right_ = from_right;
  queue_redraw();
}

void Slider::set_colors(Color track, Color fill, Color knob, Color focus) {
  track_ = track;
  fill_ = fill;
  knob_ = knob;
  focus_ = focus;
  queue_redraw();
}

// The knob's centre stays one radius inside each end. At a width of 126 the span is 100, so a
// quarter of the range lies at 13 + 25 = 38, or at 88 when mirrored.
float Slider::x_of(float value) const {
  const float span = std::max(0.0f, size().x - 2 * KNOB_RADIUS);
  float r = max_ > min_ ? (std::clamp(value, min_, max_) - min_) / (max_ - min_) : 0.0f;
  if (from_right_) r = 1 - r;
  return KNOB_RADIUS + r * span;
}

float Slider::value_at(float x) const {
  const float span = size().x - 2 * KNOB_RADIUS;
  // With no room to slide, a touch yields the current value and so changes nothing.
  if (span <= 0) return value_;
  float r = std::clamp((x - KNOB_RADIUS) / span, 0.0f, 1.0f);
  if (from_right_) r = 1 - r;
  return min_ + r * (max_ - min_);
}

bool Slider::on_nav(NavKey key) {
  if (key != NavKey::Left && key != NavKey::Right) return false;
  const float step = key_step_ > 0 ? key_step_ : (max_ - min_) / 20;
  // The key moves the knob the way it points, whichever end the minimum is drawn at.
  const bool toward_max = (key == NavKey::Right) != from_right_;
  if (change(value_ + (toward_max ? step : -step))) committed.emit(value_);
  return true;  // at an end the key is still the slider's: focus stays
}

void Slider::on_touch(const TouchEvent& e) {
  switch (e.phase) {
    case TouchPhase::Down:
      // While one finger holds the knob, others are ignored.
      if (finger_ >= 0) break;
      finger_ = e.index;
      change(value_at(e.position.x));
      // Needed even if the value stayed the same, since the held knob is drawn larger.
      queue_redraw();
      break;
    case TouchPhase::Move:
      if (e.index == finger_) change(value_at(e.position.x));
      break;
    case TouchPhase::Up:
      if (e.index != finger_) break;
      // Cleared before committed is raised, so listeners already see dragging() as false.
      finger_ = -1;
      queue_redraw();
      // A cancelled drag keeps where it got to: the value already took effect while dragged.
      committed.emit(value_);
      break;
  }
}

void Slider::draw(Canvas& canvas) {
  const Vec2 s = size();
  const float cy = s.y * 0.5f;
  // Keeps the track's width from going negative in a very narrow control.
  const float x0 = KNOB_RADIUS, x1 = std::max(x0, s.x - KNOB_RADIUS);
  const float kx = x_of(value_);
  canvas.draw_rounded_rect({{x0, cy - TRACK_HEIGHT / 2}, {x1 - x0, TRACK_HEIGHT}}, TRACK_HEIGHT / 2,
                           track_);
  // The fill runs from the minimum's end to the knob, whichever side that end is on.
  const float a = from_right_ ? kx : x0, b = from_right_ ? x1 : kx;
  if (b > a)
    canvas.draw_rounded_rect({{a, cy - TRACK_HEIGHT / 2}, {b - a, TRACK_HEIGHT}}, TRACK_HEIGHT / 2,
                             fill_);
  if (has_focus()) canvas.draw_ring({kx, cy}, KNOB_RADIUS + 4, 2, focus_);
  canvas.draw_circle({kx, cy}, dragging() ? KNOB_RADIUS + 2 : KNOB_RADIUS, knob_);
}

}  // namespace eng::ui
