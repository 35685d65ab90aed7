#pragma once
// How large the interface can and should be drawn on a screen, in percent of the layout fitted
// to 1280 × 720. The default ("automatic") is the smallest size at which the smallest touch
// target is big enough for a finger and the dialogs' body text big enough to read, as far as
// the screen holds it; the sizes offered go up in steps of 25 to the largest that leaves every
// screen room to lay out.
#include <vector>

#include "engine/ui/geometry.h"

namespace eng::ui {
class UiRoot;
}

namespace game {

struct Settings;

// What the HUD builds, in logical pixels: its smallest touch target (menu row, settings rows)
// and the dialogs' body text.
inline constexpr float SMALLEST_TARGET = 46;
inline constexpr float BODY_TEXT_SIZE = 21;
// What a finger and an eye need: 44 CSS pixels of a phone (a CSS pixel there is about 1/160
// inch) and 2.5 mm of text.
inline constexpr float TARGET_MM = 44.0f * 25.4f / 160.0f;
inline constexpr float TEXT_MM = 2.5f;
// The room every screen needs at the largest size: the dialog frame and its margins across,
// title, a few lines of body and the button row down.
inline constexpr eng::ui::Vec2 SMALLEST_LAYOUT{800, 400};
// A pixel's size where the platform does not say: a 96 dpi desktop screen.
inline constexpr float FALLBACK_PIXEL_MM = 25.4f / 96.0f;

inline constexpr int INTERFACE_STEP = 25;  // percent
inline constexpr int INTERFACE_MIN = 100;
inline constexpr int INTERFACE_MAX = 300;

struct InterfaceFit {
  int automatic = 100;       // percent
  int largest = 100;         // the largest size offered: what the screen holds, in steps of 25
  std::vector<int> offered;  // 100, 125, ... up to `largest`
};

// `pixels`: the window's framebuffer; `fitted_scale`: its pixels per logical pixel at 100 %;
// `pixel_mm`: a pixel's size on the screen (0: unknown).
InterfaceFit fit_interface(eng::ui::Vec2 pixels, float fitted_scale, float pixel_mm);
InterfaceFit fit_interface(const eng::ui::UiRoot& ui);

// The size the settings ask for on this screen: automatic, or the stored size brought down to
// the largest the screen holds.
int interface_size_in_effect(const Settings& s, const InterfaceFit& fit);

}  // namespace game
