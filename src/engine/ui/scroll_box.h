#pragma once
// ScrollBox: a frame whose first visible child, as wide as the frame and as tall as it needs,
// slides inside it and is cut off at its edges. Dragging scrolls (also a drag that began on a
// button inside), as does the mouse wheel; the offset is kept within the content.
#include <string>

#include "engine/ui/control.h"

namespace eng::ui {

class ScrollBox : public Control {
 public:
  // A finger that travels this far up or down scrolls instead of pressing what it began on.
  static constexpr float DRAG_THRESHOLD = 10;
  static constexpr float WHEEL_STEP = 48;

  explicit ScrollBox(std::string name = {});

  // The box's minimum height follows its content up to this height (0: the content does not
  // count, only the box's own minimum size).
  void set_max_height(float height);
  float max_height() const { return max_height_; }

  float scroll() const { return scroll_; }
  void set_scroll(float offset);  // kept within 0..max_scroll() at the next layout
  float max_scroll() const { return max_scroll_; }
  float content_height() const { return content_height_; }
  void set_indicator_color(Color color);
  // Scrolls the least that brings a rectangle of the content (window space, as laid out now)
  // into the frame.
  void scroll_into_view(const Rect& global);

 protected:
  Vec2 content_min_size() override;
  float content_min_height_for(float width) override;
  void layout_children() override;
  void draw_over(Canvas& canvas) override;
  void on_touch(const TouchEvent& event) override;
  bool wants_drag(Vec2 total) override;
  bool on_wheel(float steps) override;

 private:
  Control* content();

  float max_height_ = 0;
  float scroll_ = 0;
  float max_scroll_ = 0;
  float content_height_ = 0;
  int finger_ = -1;
  float last_y_ = 0;
  Color indicator_{1, 1, 1, 0.35f};
};

}  // namespace eng::ui
