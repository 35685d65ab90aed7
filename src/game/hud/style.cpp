/*
 * Loads the HUD's typeface and builds labels, panels and buttons, each handed to the caller as an
 * owned widget that has no parent yet. load_fonts has to run before any label or button is made,
 * since those makers pass on whatever the two font pointers hold at that moment. Panels need no
 * font; they and the buttons take their backgrounds from _sb.
 */
#include "game/hud/style.h"

#include "engine/ui/theme.h"

namespace game {

using eng::ui::ButtonLook;

eng::ui::FlatStyle _sb(Color bg, float radius, Color border, float border_width) {
  eng::ui::FlatStyle s;
  s.bg = bg;
  s.corner_radius = radius;
  s.border_color = border;
  s.border_width = border_width;
  s.margins = {14, 8, 14, 8};
  return s;
}

void StyleKit::load_fonts() {
  font = eng::ui::load_font(HUD_FONT_PATH, BOLD_FONT_FILE);
  font_bold = eng::ui::load_font(HUD_FONT_PATH, BOLD_FONT_FILE);
}

std::unique_ptr<eng::ui::Label> StyleKit::_label(std::string_view text, float size, Color color,
                                                 eng::ui::HAlign align, bool bold) const {
  auto l = std::make_unique<eng::ui::Label>(text);
  l->set_font(bold ? font_bold : font);
  l->set_font_size(size);
  l->set_color(color);
  l->set_h_align(align);
  l->set_synthetic_bold(false);
  l->set_shadow({0, 0, 0, 0.8f}, {1, 1});
  return l;
}

std::unique_ptr<eng::ui::Panel> StyleKit::_panel(Color color, float radius) const {
  auto p = std::make_unique<eng::ui::Panel>(_sb(color, radius));
  p->set_touch_filter(eng::ui::TouchFilter::Ignore);
  return p;
}

std::unique_ptr<eng::ui::Button> StyleKit::_button(std::string_view text,
                                                   std::function<void()> action, float size) const {
  auto b = std::make_unique<eng::ui::Button>(text);
  // A default that callers may replace: the settings choices set 80 or 96 wide.
  b->set_min_size({120, 52});
  b->set_font(font_bold);
  b->set_font_size(size);
  const Color gold_dim = eng::ui::darkened(GOLD, 0.4f);
  b->set_look(ButtonLook::Normal, _sb(DARK_SOFT, 10, gold_dim, 1));
  b->set_look(ButtonLook::Hovered, _sb({0.22f, 0.17f, 0.1f, 0.95f}, 10, GOLD, 1));
  b->set_look(ButtonLook::Pressed, _sb({0.3f, 0.23f, 0.12f, 0.98f}, 10, GOLD, 2));
  // The fill is fully transparent, so this look contributes only its gold border.
  b->set_look(ButtonLook::Focused, _sb({0, 0, 0, 0}, 10, GOLD, 1));
  b->set_text_color(ButtonLook::Normal, PARCH);
  b->set_text_color(ButtonLook::Hovered, {1, 1, 1, 1});
  b->set_text_color(ButtonLook::Pressed, PARCH);
  // An empty action connects nothing, which lets the settings choices pass {} and attach their own
  // handler to pressed.
  if (action) b->pressed.connect(std::move(action)).release();
  return b;
}

}  // namespace game
