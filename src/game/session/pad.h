#pragma once
// The gamepad as the game reads it, whatever delivers it (SDL's game controllers in the program,
// the driver's commands headless): named buttons and axes, and the sticks' dead zone.
//   left stick: move          right stick: look (with the look sensitivity and inversion)
//   A: jump, or press the focused dialog button     X: interact
//   B / Back: close the open dialog (as Escape)     Start: pause, or close the open dialog
//   a shoulder or a trigger held: run               d-pad or left stick in a dialog: move the focus
#include <optional>
#include <string_view>

#include <glm/vec2.hpp>

namespace game {

enum class PadButton {
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight
};
inline constexpr int PAD_BUTTONS = 12;
enum class PadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };
inline constexpr int PAD_AXES = 6;

// A stick deflection below this length counts as none; beyond it the deflection is rescaled so
// that it starts from 0 at the dead zone's edge and reaches 1 at full tilt.
inline constexpr float PAD_DEAD_ZONE = 0.2f;
// A trigger past this counts as held.
inline constexpr float PAD_TRIGGER_HELD = 0.5f;
// In a dialog the left stick moves the focus once each time it is pushed past this.
inline constexpr float PAD_NAV_PUSH = 0.6f;
// The look the right stick gives at full tilt, in drag pixels a second (before the sensitivity).
inline constexpr float PAD_LOOK_SPEED = 700.0f;

// Raw axes in -1..1 (x right, y down) with the radial dead zone applied; length at most 1.
glm::vec2 pad_stick(glm::vec2 raw);

// "a", "b", "x", "y", "back", "start", "left_shoulder", "right_shoulder", "dpad_up", "dpad_down",
// "dpad_left", "dpad_right"; and "left_x", "left_y", "right_x", "right_y", "trigger_left",
// "trigger_right".
std::optional<PadButton> pad_button_named(std::string_view name);
std::optional<PadAxis> pad_axis_named(std::string_view name);

}  // namespace game
