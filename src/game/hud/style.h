#pragma once
// The HUD's style kit: four colours and the four makers every HUD widget is built with (flat
// style, label, panel, button), so that panels, screens and the map share one look.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/text/font.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/style.h"
#include "game/assets.h"
#include "game/palette.h"

namespace game {

using eng::ui::Color;

inline const Color GOLD = palette::UI_GOLD;               // headings, borders, the experience fill
inline const Color PARCH{0.93f, 0.87f, 0.74f, 1.0f};      // ordinary text
inline const Color DARK{0.09f, 0.07f, 0.05f, 0.92f};      // panel background
inline const Color DARK_SOFT{0.13f, 0.1f, 0.07f, 0.88f};  // button background

inline constexpr const char* HUD_FONT_PATH = FONT_FILE;

// A flat style with one corner radius, one border, and content margins 14 left and right, 8 top
// and bottom.
eng::ui::FlatStyle _sb(Color bg, float radius = 10, Color border = {0, 0, 0, 0},
                       float border_width = 0);

// The makers need the two faces, so they live with them; the HUD is a StyleKit.
struct StyleKit {
  std::shared_ptr<eng::Font> font;
  // The same file: a bold label is drawn in the regular face. Bold markup in a text, in either,
  // is drawn in the font's bold cut.
  std::shared_ptr<eng::Font> font_bold;

  // Loads both faces from the game font, with its bold cut for bold markup.
  void load_fonts();

  // Every label has a black shadow at 0.8, one pixel right and one down.
  std::unique_ptr<eng::ui::Label> _label(std::string_view text, float size, Color color = PARCH,
                                         eng::ui::HAlign align = eng::ui::HAlign::Right,
                                         bool bold = false) const;
  // A panel in a flat style that lets touches through.
  std::unique_ptr<eng::ui::Panel> _panel(Color color = DARK, float radius = 10) const;
  // At least 120 × 52, text in the bold face; pressing it runs `action`.
  std::unique_ptr<eng::ui::Button> _button(std::string_view text, std::function<void()> action,
                                           float size = 22) const;
};

}  // namespace game
