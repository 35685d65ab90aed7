#pragma once
// The desktop keys and the gamepad's buttons as the game reads them, and the action each gives:
// the one table that the program (from SDL's keys and controllers) and the headless driver (from
// key and button names) both drive. Held keys also steer: their shares add up to the key stick.
//   Escape, B, Back, Start: back (close the dialog, or pause)     Enter: press the focused control
//   Space, A: press the focused control in a dialog, else jump    E, X: interact
//   the arrows, the d-pad: move a dialog's focus (held arrows also steer outside one)
//   WASD and the arrows held: the stick           Shift held: run
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include <glm/vec2.hpp>

#include "game/session/pad.h"

namespace game {

enum class Key { Escape, Enter, Space, Up, Down, Left, Right, E, W, A, S, D, Shift };

enum class InputAction {
  None,
  Back,          // close the open dialog by its Close button, or pause a running game
  Accept,        // press the focused control of the open dialog
  AcceptOrJump,  // Accept in a dialog, jump outside one
  Interact,
  FocusUp,
  FocusDown,
  FocusLeft,
  FocusRight,
};

struct KeyBinding {
  Key key;
  std::string_view name;  // as the driver names it
  InputAction press;      // on each press
  bool repeats;           // a key held down presses again at the system's repeat rate
  glm::vec2 steer;        // its share of the key stick while held: x right, y down
  bool run;               // held: run
};

// Every key, in the order of Key.
std::span<const KeyBinding> key_bindings();
const KeyBinding& key_binding(Key key);
std::optional<Key> key_named(std::string_view name);
// The stick and the run that the keys held now give.
glm::vec2 key_stick(const std::function<bool(Key)>& held);
bool key_run(const std::function<bool(Key)>& held);

// What a gamepad button gives on its press (the sticks and triggers steer, look and run).
InputAction pad_action(PadButton button);

}  // namespace game
