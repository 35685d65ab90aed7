/*
 * Turns the loosely typed settings map into a plain struct of usable values, then turns that
 * struct into renderer settings. Reading starts from the struct's defaults and replaces a field
 * only when the stored value has the right kind, so a bad entry costs only itself. Nothing here
 * writes to the map.
 */
#include "game/state/settings.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "game/state/files.h"
#include "game/state/game.h"

namespace game {

namespace {

// Non-finite values count as absent, because std::clamp would let a NaN through to the integer
// conversions.
std::optional<double> number(const Game& g, std::string_view key) {
  const auto it = g.settings.find(std::string(key));
  if (it == g.settings.end() || !it->second.is_number()) return std::nullopt;
  const double v = it->second.get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

bool flag(const Game& g, std::string_view key, bool fallback) {
  const auto it = g.settings.find(std::string(key));
  return it != g.settings.end() && it->second.is_boolean() ? it->second.get<bool>() : fallback;
}

}  // namespace

QualityStep quality_step(int quality) {
  switch (std::clamp(quality, QUALITY_LOW, QUALITY_HIGH)) {
    case QUALITY_LOW:
      return {0.6f, 1024, false};
    case QUALITY_HIGH:
      return {1.0f, 4096, true};
    default:
      return {1.0f, 2048, true};
  }
}

Settings read_settings(const Game& g) {
  Settings s;
  if (auto v = number(g, setting::VOLUME)) s.volume = float(std::clamp(*v, 0.0, 1.0));
  s.shadows = flag(g, setting::SHADOWS, s.shadows);
  if (auto v = number(g, setting::SENSITIVITY))
    s.sensitivity = float(std::clamp(*v, double(SENSITIVITY_MIN), double(SENSITIVITY_MAX)));
  s.invert_y = flag(g, setting::INVERT_Y, s.invert_y);
  // Clamped before rounding so lround stays in range; halves round up, so 1.5 gives 2.
  if (auto v = number(g, setting::QUALITY)) s.quality = int(std::lround(std::clamp(*v, 0.0, 2.0)));
  const auto size = number(g, setting::INTERFACE_SIZE);
  if (size) {
    // Counts steps of 25: 130 / 25 = 5.2 rounds to 5, giving 125.
    const double steps = std::round(std::clamp(*size, 100.0, 300.0) / 25.0);
    s.interface_size = int(steps) * 25;
  }
  // A usable size without this key turns automatic sizing off; a size of the wrong kind counts as
  // none.
  s.interface_auto = flag(g, setting::INTERFACE_AUTO, !size.has_value());
  s.haptics = flag(g, setting::HAPTICS, s.haptics);
  s.adaptive_resolution = flag(g, setting::ADAPTIVE_RESOLUTION, s.adaptive_resolution);
  return s;
}

void apply_render_settings(const Settings& s, eng::RenderSettings& out, float governor_scale,
                           float pixels_per_point) {
  const QualityStep q = quality_step(s.quality);
  out.shadows = s.shadows;
  out.shadow_map_size = q.shadow_map_size;
  out.render_scale = q.render_scale;
  if (s.adaptive_resolution) {
    // At 3 pixels a point the cap is 2/3; with quality scale 1.0 and governor 0.5 the result is
    // about 0.33.
    const float cap =
        pixels_per_point > MAX_PIXELS_PER_POINT ? MAX_PIXELS_PER_POINT / pixels_per_point : 1.0f;
    const float governed =
        std::isfinite(governor_scale) ? std::clamp(governor_scale, 0.1f, 1.0f) : 1.0f;
    out.render_scale = q.render_scale * governed * cap;
  }
  out.glow = q.glow;
}

}  // namespace game
