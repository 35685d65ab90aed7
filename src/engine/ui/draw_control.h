#pragma once
// DrawControl: a control that draws what its callback draws, in its own coordinates. Call
// queue_redraw() when what it shows changes; it is not redrawn otherwise. (A subclass of Control
// that overrides draw() does the same.)
#include <functional>
#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/control.h"

namespace eng::ui {

class DrawControl : public Control {
 public:
  using DrawFn = std::function<void(Canvas& canvas, Vec2 size)>;

  explicit DrawControl(DrawFn fn = {}, std::string name = {})
      : Control(std::move(name)), fn_(std::move(fn)) {}
  void set_draw(DrawFn fn) {
    fn_ = std::move(fn);
    queue_redraw();
  }

 protected:
  void draw(Canvas& canvas) override {
    if (fn_) fn_(canvas, size());
  }

 private:
  DrawFn fn_;
};

}  // namespace eng::ui
