#pragma once
// A device-independent touch: a press, a move or a release of one finger, in logical pixels.
// The mouse's left button is one more finger.
#include "engine/ui/geometry.h"

namespace eng::ui {

// A key of keyboard or gamepad navigation, given to the focused control: a direction, or accept.
enum class NavKey : std::uint8_t { Left, Right, Up, Down, Accept };

enum class TouchPhase : std::uint8_t { Down, Move, Up };

struct TouchEvent {
  TouchPhase phase = TouchPhase::Down;
  int index = 0;        // small per-finger number, reused after the finger lifts
  Vec2 position{0, 0};  // logical pixels: in the window, or in the receiving control
  Vec2 global_position{0, 0};
  Vec2 relative{0, 0};    // movement since the finger's last event (Move)
  bool canceled = false;  // Up without a real lift: focus lost, app paused, finger re-pressed
};

}  // namespace eng::ui
