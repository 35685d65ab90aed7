/*
 * Setters store a value and queue a redraw, and draw() paints the track over the whole control and
 * then the fill over ratio() of its width.
 */
#include "engine/ui/progress_bar.h"

#include <algorithm>

#include "engine/ui/canvas.h"

namespace eng::ui {

ProgressBar::ProgressBar(std::string name) : Control(std::move(name)) {
  set_touch_filter(TouchFilter::Ignore);
}

void ProgressBar::set_range(float min_value, float max_value) {
  min_ = min_value;
  max_ = max_value;
  queue_redraw();
}

// The value is kept as given, even outside the range; ratio() limits it at drawing time, so
// widening the range later shows it in its true place.
void ProgressBar::set_value(float value) {
  if (value == value_) return;
  value_ = value;
  queue_redraw();
}

float ProgressBar::ratio() const {
  // An empty or reversed range gives 0 instead of a division by zero.
  if (!(max_ > min_)) return 0;
  return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void ProgressBar::set_track_style(const FlatStyle& style) {
  track_ = style;
  queue_redraw();
}

void ProgressBar::set_fill_style(const FlatStyle& style) {
  fill_ = style;
  queue_redraw();
}

void ProgressBar::set_fill_from_right(bool from_right) {
  from_right_ = from_right;
  queue_redraw();
}

void ProgressBar::draw(Canvas& canvas) {
  const Vec2 s = size();
  canvas.draw_style({{0, 0}, s}, track_);
  const float w = s.x * ratio();
  if (w <= 0) return;
  // From the right, a quarter of a bar 200 wide is 50 long and starts at x = 150.
  canvas.draw_style({{from_right_ ? s.x - w : 0, 0}, {w, s.y}}, fill_);
}

}  // namespace eng::ui
