/*
 * Turns a screen's pixel measures into percentages for drawing the interface. The UiRoot overload
 * only gathers the measures for the one that does the arithmetic. Its result goes to
 * interface_size_in_effect, which picks the size by the settings.
 */
#include "game/hud/interface_fit.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_root.h"
#include "game/state/settings.h"

namespace game {

InterfaceFit fit_interface(eng::ui::Vec2 pixels, float fitted_scale, float pixel_mm) {
  InterfaceFit out;
  if (!(fitted_scale > 0) || !(pixels.x > 0) || !(pixels.y > 0)) {
    out.offered = {INTERFACE_MIN};
    return out;
  }
  const float mm = pixel_mm > 0 ? pixel_mm : FALLBACK_PIXEL_MM;
  const eng::ui::Vec2 fitted = pixels / fitted_scale;
  const float room = std::min(fitted.x / SMALLEST_LAYOUT.x, fitted.y / SMALLEST_LAYOUT.y);
  // At 1920 × 1080 and scale 1.5 the fitted layout is 1280 × 720, so room is 1.6, holds 160 and
  // `largest` 150; the tiny addend keeps float error from losing a percent.
  const int holds =
      std::clamp(int(std::floor(room * 100.0f + 1e-3f)), INTERFACE_MIN, INTERFACE_MAX);
  out.largest = INTERFACE_MIN + (holds - INTERFACE_MIN) / INTERFACE_STEP * INTERFACE_STEP;
  // The smallest size at which both the target and the text are big enough, in steps of 5 %.
  const float mm_per_logical = fitted_scale * mm;
  const float need = std::max(TARGET_MM / (SMALLEST_TARGET * mm_per_logical),
                              TEXT_MM / (BODY_TEXT_SIZE * mm_per_logical));
  const int wanted = int(std::ceil(need * 100.0f / 5.0f - 1e-3f)) * 5;
  // Bounded by `holds`, not `largest`, so it may fall between the offered steps.
  out.automatic = std::clamp(wanted, INTERFACE_MIN, holds);
  for (int s = INTERFACE_MIN; s <= out.largest; s += INTERFACE_STEP) out.offered.push_back(s);
  return out;
}

InterfaceFit fit_interface(const eng::ui::UiRoot& ui) {
  return fit_interface(ui.pixel_size(), ui.fitted_scale(), ui.pixel_mm());
}

int interface_size_in_effect(const Settings& s, const InterfaceFit& fit) {
  if (s.interface_auto) return fit.automatic;
  return std::clamp(s.interface_size, INTERFACE_MIN, fit.largest);
}

}  // namespace game
