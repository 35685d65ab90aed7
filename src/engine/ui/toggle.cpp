/*
 * Keeps one on/off state that changes by two routes: set_on writes it silently, while a completed
 * touch or the accept key goes through flip, which also emits `toggled`. A touch is followed by
 * the finger that pressed first, and draw combines that press, the state and the mirroring to
 * place the knob.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/ui/canvas.h"

namespace eng::ui {

Toggle::Toggle(std::string name) : Control(std::move(name)) { set_focusable(true); }

void Toggle::set_on(bool on) {
  if (on == on_) return;
  on_ = on;
  queue_redraw();
}

void Toggle::set_mirrored(bool mirrored) {
  mirrored_ = mirrored;
  queue_redraw();
}

void Toggle::set_colors(Color off, Color on, Color knob, Color focus) {
  off_ = off;
  on_color_ = on;
  knob_ = knob;
  focus_ = focus;
  queue_redraw();
}

void Toggle::flip() {
  on_ = !on_;
  queue_redraw();
  toggled.emit(on_);
}

bool Toggle::on_nav(NavKey key) {
  if (key != NavKey::Accept || !visible_in_tree()) return false;
  flip();
  return true;
}

void Toggle::on_touch(const TouchEvent& e) {
  switch (e.phase) {
    case TouchPhase::Down:
      // While one finger is held a second press is ignored, so only the first finger's release can
      // flip.
      if (finger_ >= 0) break;
      finger_ = e.index;
      inside_ = true;
      queue_redraw();
      break;
    case TouchPhase::Move:
      if (e.index == finger_) inside_ = has_point(e.position);
      break;
    case TouchPhase::Up:
      if (e.index != finger_) break;
      finger_ = -1;
      queue_redraw();
      if (!e.canceled && has_point(e.position) && visible_in_tree()) flip();
      break;
  }
}

void Toggle::draw(Canvas& canvas) {
  const Vec2 s = size();
  const float h = std::min(s.y, 34.0f), w = std::min(s.x, 64.0f);
  const Rect track{{(s.x - w) * 0.5f, (s.y - h) * 0.5f}, {w, h}};
  canvas.draw_rounded_rect(track, h / 2, on_ ? on_color_ : off_);
  if (has_focus())
    canvas.draw_rounded_rect({track.pos - Vec2(4, 4), track.size + Vec2(8, 8)}, h / 2 + 4,
                             {0, 0, 0, 0}, 2, focus_);
  // Off and unmirrored compares false with false, so the knob sits left; turning on or mirroring
  // moves it to the other end, and both together bring it back.
  const bool knob_left = on_ == mirrored_;
  const float r = h / 2 - 4;
  const float cx = knob_left ? track.left() + h / 2 : track.right() - h / 2;
  canvas.draw_circle({cx, track.center().y}, is_held() ? r + 1 : r, knob_);
}

}  // namespace eng::ui
