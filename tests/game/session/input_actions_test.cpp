// The one table of keys and gamepad buttons: each key found by its name and by itself, the keys
// held adding up to one stick, and what each press does.
#include <gtest/gtest.h>

#include <set>

#include "game/session/input_actions.h"

namespace {

using game::InputAction;
using game::Key;

TEST(InputActions, EveryKeyIsFoundByItselfAndByItsName) {
  for (const game::KeyBinding& b : game::key_bindings()) {
    EXPECT_EQ(game::key_binding(b.key).name, b.name);
    EXPECT_EQ(game::key_named(b.name), b.key) << b.name;
  }
  EXPECT_EQ(game::key_named("f11"), std::nullopt);
  EXPECT_EQ(game::key_named("E"), std::nullopt) << "names are lower case";
}

TEST(InputActions, HeldKeysAddUpToOneStickAndTheRun) {
  struct Case {
    std::set<Key> held;
    glm::vec2 stick;
    bool run;
  };
  const Case cases[] = {
      {{}, {0, 0}, false},
      {{Key::W}, {0, -1}, false},
      {{Key::Down}, {0, 1}, false},
      {{Key::A, Key::Left}, {-1, 0}, false},  // two keys for one way push it as one
      {{Key::A, Key::D}, {0, 0}, false},      // opposite ways cancel
      {{Key::W, Key::Right, Key::Shift}, {1, -1}, true},
      {{Key::Shift}, {0, 0}, true},
      {{Key::E, Key::Space, Key::Escape}, {0, 0}, false},  // pressed keys that do not steer
  };
  for (const Case& c : cases) {
    const auto held = [&c](Key k) { return c.held.count(k) > 0; };
    EXPECT_EQ(game::key_stick(held), c.stick) << c.held.size() << " held";
    EXPECT_EQ(game::key_run(held), c.run);
  }
}

TEST(InputActions, KeysAndPadButtonsGiveTheSameActions) {
  using B = game::PadButton;
  const std::pair<Key, B> alike[] = {
      {Key::Escape, B::B},        {Key::Space, B::A},       {Key::E, B::X},
      {Key::Up, B::DpadUp},       {Key::Down, B::DpadDown}, {Key::Left, B::DpadLeft},
      {Key::Right, B::DpadRight},
  };
  for (const auto& [key, button] : alike)
    EXPECT_EQ(game::key_binding(key).press, game::pad_action(button))
        << game::key_binding(key).name;
  EXPECT_EQ(game::pad_action(B::Start), InputAction::Back);
  EXPECT_EQ(game::pad_action(B::Back), InputAction::Back);
  EXPECT_EQ(game::pad_action(B::LeftShoulder), InputAction::None) << "held: run";
  EXPECT_EQ(game::key_binding(Key::Enter).press, InputAction::Accept);
  // Only the arrows step a dialog's focus again while held.
  for (const game::KeyBinding& b : game::key_bindings())
    EXPECT_EQ(b.repeats,
              b.key == Key::Up || b.key == Key::Down || b.key == Key::Left || b.key == Key::Right)
        << b.name;
}

}  // namespace
