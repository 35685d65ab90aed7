/*
 * Rescales raw stick axes around the dead zone and looks up buttons and axes by their text names,
 * keeping no state between calls.
 */
#include "game/session/pad.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace game {

glm::vec2 pad_stick(glm::vec2 raw) {
  // A NaN or infinite axis would pass the dead zone test below and make the direction NaN.
  if (!std::isfinite(raw.x) || !std::isfinite(raw.y)) return {0.0f, 0.0f};
  const float len = glm::length(raw);
  // Also keeps a centred stick from dividing by zero below.
  if (len <= PAD_DEAD_ZONE) return {0.0f, 0.0f};
  // A raw (0.6, 0) gives (0.6 - 0.2) / 0.8 = 0.5; a corner push (1, 1), length 1.41, is capped at
  // 1.
  const float scaled = std::min(1.0f, (len - PAD_DEAD_ZONE) / (1.0f - PAD_DEAD_ZONE));
  return raw / len * scaled;
}

std::optional<PadButton> pad_button_named(std::string_view n) {
  // Must follow the order of PadButton, since the matching index is cast to it.
  static constexpr std::string_view NAMES[PAD_BUTTONS] = {"a",
                                                          "b",
                                                          "x",
                                                          "y",
                                                          "back",
                                                          "start",
                                                          "left_shoulder",
                                                          "right_shoulder",
                                                          "dpad_up",
                                                          "dpad_down",
                                                          "dpad_left",
                                                          "dpad_right"};
  for (int i = 0; i < PAD_BUTTONS; ++i)
    if (NAMES[i] == n) return PadButton(i);
  return std::nullopt;
}

std::optional<PadAxis> pad_axis_named(std::string_view n) {
  // Same rule: the order of PadAxis.
  static constexpr std::string_view NAMES[PAD_AXES] = {"left_x",  "left_y",       "right_x",
                                                       "right_y", "trigger_left", "trigger_right"};
  for (int i = 0; i < PAD_AXES; ++i)
    if (NAMES[i] == n) return PadAxis(i);
  return std::nullopt;
}

}  // namespace game
