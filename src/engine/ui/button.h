#pragma once
// Button: a text on a flat style, one style per look (normal, hovered, pressed, disabled; the
// focused look is drawn over the others). It acts when a tap completes over it: the finger that
// pressed it lifts while still over it. In toggle mode every completed tap flips it on or off.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/ui/control.h"
#include "engine/ui/style.h"
#include "engine/ui/text_block.h"

namespace eng::ui {

enum class ButtonLook : std::uint8_t { Normal, Hovered, Pressed, Focused, Disabled };
inline constexpr int BUTTON_LOOKS = 5;

class Button : public Control {
 public:
  explicit Button(std::string_view text = {}, std::string name = {});

  void set_text(std::string_view text);
  const std::string& text() const { return block_.source(); }
  void set_font(std::shared_ptr<Font> font);  // null: the theme's
  void set_font_size(float size);             // 0: the theme's
  float font_size() const;

  void set_look(ButtonLook look, const FlatStyle& style);
  const FlatStyle& look(ButtonLook look) const { return looks_[int(look)]; }
  // Text colour per look; the focused look keeps the colour of the look beneath it.
  void set_text_color(ButtonLook look, Color color);
  Color text_color(ButtonLook look) const { return colors_[int(look)]; }

  void set_toggle_mode(bool toggle);
  bool toggle_mode() const { return toggle_; }
  // The toggle state, set without raising `toggled`.
  void set_on(bool on);
  bool is_on() const { return on_; }
  void set_disabled(bool disabled);
  bool disabled() const { return disabled_; }

  // A finger is down on the button and still over it.
  bool is_held() const { return finger_ >= 0 && inside_; }
  // Normal, Hovered, Pressed or Disabled: the look drawn under any focus look.
  ButtonLook current_look() const;

  bool on_nav(NavKey key) override;  // accept presses it, as a completed tap does

  Signal<> pressed;      // a tap completed over it
  Signal<bool> toggled;  // toggle mode: the new state, before `pressed`

 protected:
  Vec2 content_min_size() override;
  void draw(Canvas& canvas) override;
  void on_touch(const TouchEvent& event) override;

 private:
  TextBlock& block();
  void activate();

  TextBlock block_;
  std::shared_ptr<Font> font_;
  float font_size_ = 0;
  FlatStyle looks_[BUTTON_LOOKS];
  Color colors_[BUTTON_LOOKS];
  bool toggle_ = false;
  bool on_ = false;
  bool disabled_ = false;
  int finger_ = -1;
  bool inside_ = false;
};

}  // namespace eng::ui
