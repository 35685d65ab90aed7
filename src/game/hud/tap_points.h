#pragma once
// Where a finger has to land to press what the player sees: the visible buttons that a tap on
// their centre would reach, and the stick's centre. For tools that play the game by touch (the
// headless harness, the browser test through the page).
#include <map>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace eng {
class Node;
namespace ui {
class Button;
class UiRoot;
}  // namespace ui
}  // namespace eng

namespace game {

class TouchControls;

// The first button in scene order with this text that is enabled, visible, not on its way out,
// and the control a tap on its centre reaches; null when there is none.
eng::ui::Button* find_button(eng::Node& root, eng::ui::UiRoot& ui, std::string_view text);

struct TapPoints {
  std::map<std::string, glm::vec2> buttons;  // text -> centre; the first such button in scene order
  std::map<std::string, glm::vec2> sizes;    // text -> that button's width and height
  glm::vec2 stick{0.0f};
};

// In the window's points (the units touches arrive in: CSS pixels in a browser).
TapPoints tap_points(eng::Node& root, eng::ui::UiRoot& ui, const TouchControls& touch);

}  // namespace game
