/*
 * Keeps each key's press action, repeat, steering share and run flag in one table and answers
 * lookups from it. Presses are looked up by key or by name, while key_stick and key_run ask the
 * caller's `held` about the keys, so no input state is kept here. Gamepad buttons go through a
 * separate switch to the same actions.
 */
#include "game/session/input_actions.h"

namespace game {

namespace {

using A = InputAction;
constexpr glm::vec2 NONE{0.0f, 0.0f};

// Rows must stay in the order of Key, since key_binding uses the enum's value as the index.
constexpr KeyBinding KEYS[] = {
    {Key::Escape, "escape", A::Back, false, NONE, false},
    {Key::Enter, "enter", A::Accept, false, NONE, false},
    {Key::Space, "space", A::AcceptOrJump, false, NONE, false},
    {Key::Up, "up", A::FocusUp, true, {0.0f, -1.0f}, false},
    {Key::Down, "down", A::FocusDown, true, {0.0f, 1.0f}, false},
    {Key::Left, "left", A::FocusLeft, true, {-1.0f, 0.0f}, false},
    {Key::Right, "right", A::FocusRight, true, {1.0f, 0.0f}, false},
    {Key::E, "e", A::Interact, false, NONE, false},
    {Key::W, "w", A::None, false, {0.0f, -1.0f}, false},
    {Key::A, "a", A::None, false, {-1.0f, 0.0f}, false},
    {Key::S, "s", A::None, false, {0.0f, 1.0f}, false},
    {Key::D, "d", A::None, false, {1.0f, 0.0f}, false},
    {Key::Shift, "shift", A::None, false, NONE, true},
};

// Two keys held along one axis (A and Left) push it as one.
float axis(const std::function<bool(Key)>& held, bool x, float sign) {
  // Exact float comparison works because the shares are written as 0, 1 or -1.
  for (const KeyBinding& b : KEYS)
    if ((x ? b.steer.x : b.steer.y) == sign && held(b.key)) return sign;
  return 0.0f;
}

}  // namespace

std::span<const KeyBinding> key_bindings() { return KEYS; }

const KeyBinding& key_binding(Key key) { return KEYS[int(key)]; }

// Matches the table's lower-case names exactly; an unknown name gives nullopt.
std::optional<Key> key_named(std::string_view name) {
  for (const KeyBinding& b : KEYS)
    if (b.name == name) return b.key;
  return std::nullopt;
}

// Opposite keys cancel to 0. A diagonal is not normalized: W and D give (1, -1), about 1.41 long.
glm::vec2 key_stick(const std::function<bool(Key)>& held) {
  return {axis(held, true, -1.0f) + axis(held, true, 1.0f),
          axis(held, false, -1.0f) + axis(held, false, 1.0f)};
}

bool key_run(const std::function<bool(Key)>& held) {
  for (const KeyBinding& b : KEYS)
    if (b.run && held(b.key)) return true;
  return false;
}

InputAction pad_action(PadButton button) {
  switch (button) {
    case PadButton::A:
      return A::AcceptOrJump;
    case PadButton::B:
    case PadButton::Back:
    case PadButton::Start:
      return A::Back;
    case PadButton::X:
      return A::Interact;
    case PadButton::DpadUp:
      return A::FocusUp;
    case PadButton::DpadDown:
      return A::FocusDown;
    case PadButton::DpadLeft:
      return A::FocusLeft;
    case PadButton::DpadRight:
      return A::FocusRight;
    default:
      return A::None;
  }
}

}  // namespace game
