/*
 * Dragging, the wheel and scroll_into_view() all end in set_scroll(), which stores the offset and
 * queues a layout. layout_children() then measures the content, works out how far it can slide,
 * limits the offset and places the child. Input between layouts is limited by the range the last
 * layout found.
 */
#include "engine/ui/scroll_box.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"

namespace eng::ui {

ScrollBox::ScrollBox(std::string name) : Control(std::move(name)) { set_clip_children(true); }

void ScrollBox::set_max_height(float height) {
  max_height_ = height;
  queue_layout();
}

void ScrollBox::set_scroll(float offset) {
  if (offset == scroll_) return;
  scroll_ = offset;
  queue_layout();
}

void ScrollBox::set_indicator_color(Color color) {
  indicator_ = color;
  queue_redraw();
}

void ScrollBox::scroll_into_view(const Rect& r) {
  const Rect box = global_rect();
  float offset = scroll_;
  if (r.bottom() > box.bottom()) offset += r.bottom() - box.bottom();
  // The top is checked after the bottom, so it wins when the rectangle is taller than the frame.
  // With a frame of 0 to 100 and a rectangle of 20 to 150, the first step adds 50, the second
  // takes back 30, and the top ends at the frame's top.
  if (r.top() - (offset - scroll_) < box.top())
    offset -= box.top() - (r.top() - (offset - scroll_));
  set_scroll(std::clamp(offset, 0.0f, max_scroll_));
}

Control* ScrollBox::content() {
  Control* found = nullptr;
  for_each_child_control([&found](Control& c) {
    if (!found && c.visible()) found = &c;
  });
  return found;
}

Vec2 ScrollBox::content_min_size() {
  Control* c = content();
  if (!c) return {0, 0};
  const Vec2 m = c->minimum_size();
  return {m.x, max_height_ > 0 ? std::min(m.y, max_height_) : 0.0f};
}

float ScrollBox::content_min_height_for(float width) {
  Control* c = content();
  if (!c || max_height_ <= 0) return 0;
  return std::min(c->minimum_height_for(width), max_height_);
}

void ScrollBox::layout_children() {
  Control* c = content();
  if (!c) {
    content_height_ = max_scroll_ = scroll_ = 0;
    return;
  }
  const Vec2 box = size();
  // Short content is stretched to fill the frame. Content 500 high in a frame of 200 leaves 300 to
  // scroll.
  content_height_ = std::max(box.y, c->minimum_height_for(box.x));
  max_scroll_ = std::max(0.0f, content_height_ - box.y);
  // Offsets out of range from set_scroll(), or left over after the content shrank, are brought
  // back here.
  scroll_ = std::clamp(scroll_, 0.0f, max_scroll_);
  // Whole pixels: text that slides by fractions would shimmer.
  fit_child(*c, {{0, -std::round(scroll_)}, {box.x, content_height_}});
}

void ScrollBox::draw_over(Canvas& canvas) {
  if (max_scroll_ <= 0 || indicator_.a <= 0) return;
  const Vec2 box = size();
  // A frame of 200 over content of 800 gives a bar 50 high; halfway down it sits at 75. Since y is
  // taken from the bar's final height, a bar held at the minimum of 24 still stops at the frame's
  // end.
  const float h = std::max(24.0f, box.y * box.y / content_height_);
  const float y = (box.y - h) * (scroll_ / max_scroll_);
  canvas.draw_rounded_rect({{box.x - 5, y}, {3, h}}, 1.5f, indicator_);
}

void ScrollBox::on_touch(const TouchEvent& e) {
  switch (e.phase) {
    case TouchPhase::Down:
      // The latest finger down takes over the drag, and moves of an earlier one are then ignored.
      finger_ = e.index;
      last_y_ = e.position.y;
      break;
    case TouchPhase::Move:
      if (e.index != finger_) break;
      set_scroll(std::clamp(scroll_ - (e.position.y - last_y_), 0.0f, max_scroll_));
      // Updated even when the offset is held at an end, so turning the finger round scrolls back
      // at once.
      last_y_ = e.position.y;
      break;
    case TouchPhase::Up:
      if (e.index == finger_) finger_ = -1;
      break;
  }
}

// Mostly sideways drags are left alone: a travel of (4, 12) scrolls, (12, 12) does not.
bool ScrollBox::wants_drag(Vec2 total) {
  return max_scroll_ > 0 && std::abs(total.y) >= DRAG_THRESHOLD &&
         std::abs(total.y) > std::abs(total.x);
}

bool ScrollBox::on_wheel(float steps) {
  // Content that fits leaves the wheel unused; at an end of longer content it still counts as
  // used.
  if (max_scroll_ <= 0) return false;
  set_scroll(std::clamp(scroll_ - steps * WHEEL_STEP, 0.0f, max_scroll_));
  return true;
}

}  // namespace eng::ui
