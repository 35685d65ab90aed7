#include "game/state/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "game/state/files.h"
#include "game/state/game.h"

namespace game {

namespace {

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
  if (auto v = number(g, setting::QUALITY)) s.quality = int(std::lround(std::clamp(*v, 0.0, 2.0)));
  if (auto v = number(g, setting::INTERFACE_SIZE)) {
    int best = INTERFACE_SIZES[0];
    for (int size : INTERFACE_SIZES)
      if (std::abs(*v - size) < std::abs(*v - best)) best = size;
    s.interface_size = best;
  }
  return s;
}

void apply_render_settings(const Settings& s, eng::RenderSettings& out) {
  const QualityStep q = quality_step(s.quality);
  out.shadows = s.shadows;
  out.shadow_map_size = q.shadow_map_size;
  out.render_scale = q.render_scale;
  out.glow = q.glow;
}

}  // namespace game
