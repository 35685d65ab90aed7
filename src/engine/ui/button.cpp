/*
 * Draws a text button and turns touches and the accept key into signals. on_touch keeps the finger
 * that pressed and whether it is still over the button; current_look combines those with the
 * hover, toggle and disabled states to pick a style and a colour. Taps and the accept key both end
 * in activate, which emits the signals. Text goes through block(), which sets the font before
 * measuring or drawing.
 */
#include "engine/ui/button.h"

#include "engine/ui/canvas.h"
#include "engine/ui/ui_root.h"

namespace eng::ui {

Button::Button(std::string_view text, std::string name) : Control(std::move(name)) {
  set_focusable(true);
  block_.set_text(text);
  block_.set_align(HAlign::Center);
  const Margins m{12, 6, 12, 6};
  looks_[int(ButtonLook::Normal)] = {{0.2f, 0.2f, 0.2f, 0.9f}, 6, {0, 0, 0, 0}, 0, m};
  looks_[int(ButtonLook::Hovered)] = {{0.28f, 0.28f, 0.28f, 0.9f}, 6, {0, 0, 0, 0}, 0, m};
  looks_[int(ButtonLook::Pressed)] = {{0.12f, 0.12f, 0.12f, 0.95f}, 6, {0, 0, 0, 0}, 0, m};
  looks_[int(ButtonLook::Focused)] = {{0, 0, 0, 0}, 6, {0.9f, 0.9f, 0.9f, 0.8f}, 1, m};
  looks_[int(ButtonLook::Disabled)] = {{0.2f, 0.2f, 0.2f, 0.5f}, 6, {0, 0, 0, 0}, 0, m};
  colors_[int(ButtonLook::Normal)] = {0.9f, 0.9f, 0.9f, 1};
  colors_[int(ButtonLook::Hovered)] = {1, 1, 1, 1};
  colors_[int(ButtonLook::Pressed)] = {1, 1, 1, 1};
  colors_[int(ButtonLook::Focused)] = {1, 1, 1, 1};
  colors_[int(ButtonLook::Disabled)] = {0.6f, 0.6f, 0.6f, 0.7f};
}

void Button::set_text(std::string_view text) {
  if (text == block_.source()) return;
  block_.set_text(text);
  queue_layout();
}

void Button::set_font(std::shared_ptr<Font> font) {
  font_ = std::move(font);
  queue_layout();
}

void Button::set_font_size(float size) {
  font_size_ = size;
  queue_layout();
}

float Button::font_size() const { return font_size_ > 0 ? font_size_ : theme_font_size(); }

// Queues a layout and not just a redraw, because the margins of the Normal look are part of the
// minimum size.
void Button::set_look(ButtonLook look, const FlatStyle& style) {
  looks_[int(look)] = style;
  queue_layout();
}

void Button::set_text_color(ButtonLook look, Color color) {
  colors_[int(look)] = color;
  queue_redraw();
}

void Button::set_toggle_mode(bool toggle) {
  toggle_ = toggle;
  queue_redraw();
}

void Button::set_on(bool on) {
  if (on == on_) return;
  on_ = on;
  queue_redraw();
}

void Button::set_disabled(bool disabled) {
  if (disabled == disabled_) return;
  disabled_ = disabled;
  queue_redraw();
}

// The order decides: a disabled button shows Disabled even while held, and on_ counts only in
// toggle mode.
ButtonLook Button::current_look() const {
  if (disabled_) return ButtonLook::Disabled;
  if (is_held() || (toggle_ && on_)) return ButtonLook::Pressed;
  if (is_hovered()) return ButtonLook::Hovered;
  return ButtonLook::Normal;
}

// Sets the font on each use, so a new theme font is picked up at the next measure or draw.
TextBlock& Button::block() {
  block_.set_font(font_ ? font_ : theme_font(), font_size());
  return block_;
}

Vec2 Button::content_min_size() {
  return block().natural_size() + looks_[int(ButtonLook::Normal)].margins.size();
}

void Button::draw(Canvas& canvas) {
  const ButtonLook look = current_look();
  const Rect box{{0, 0}, size()};
  canvas.draw_style(box, looks_[int(look)]);
  if (has_focus() && focusable()) canvas.draw_style(box, looks_[int(ButtonLook::Focused)]);
  const TextLayout& l = block().layout(0);
  // Normal's margins are used in every look, so the text does not shift between looks. With an
  // inner area 100 wide and a text 40 wide, the text starts 30 from the inner left edge.
  const Rect inner = inset(box, looks_[int(ButtonLook::Normal)].margins);
  const Vec2 at = inner.pos + (inner.size - Vec2(l.box_width, l.height)) * 0.5f;
  TextPaint paint;
  paint.color = colors_[int(look)];
  canvas.draw_text(at, block_.font(), l, paint);
}

void Button::on_touch(const TouchEvent& e) {
  switch (e.phase) {
    case TouchPhase::Down:
      // A second finger going down takes over, and the lift of the first is then ignored.
      finger_ = e.index;
      inside_ = true;
      queue_redraw();
      break;
    case TouchPhase::Move:
      if (e.index == finger_ && inside_ != has_point(e.position)) {
        inside_ = !inside_;
        queue_redraw();
      }
      break;
    case TouchPhase::Up:
      if (e.index != finger_) break;
      // Cleared before activate, so handlers see is_held() false and nothing here touches the
      // button after they run.
      finger_ = -1;
      queue_redraw();
      if (!e.canceled && has_point(e.position) && !disabled_ && visible_in_tree()) activate();
      break;
  }
}

bool Button::on_nav(NavKey key) {
  if (key != NavKey::Accept || disabled_ || !visible_in_tree()) return false;
  activate();
  return true;
}

void Button::activate() {
  if (UiRoot* u = ui()) u->button_pressed.emit();  // first: a handler may end the whole screen
  // A handler may free the button or the screen it stands on.
  const Handle<Node> self = handle();
  if (toggle_) {
    on_ = !on_;
    toggled.emit(on_);
    if (!self) return;
  }
  pressed.emit();
}

}  // namespace eng::ui
