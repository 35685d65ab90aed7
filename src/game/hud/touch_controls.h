#pragma once
// TouchControls: the on-screen steering, drawn above every other HUD element. A stick at the
// bottom left, a look drag with any other finger, and three round buttons at the bottom right:
// Interact, Jump and Run (a switch). The overlay itself takes no touches: it hears only those that
// no control took, so a finger that began on a button or on an open dialog never steers or looks.
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/signal.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/touch_event.h"
#include "game/palette.h"

namespace game {

class TouchControls : public eng::ui::Control {
 public:
  static constexpr float STICK_ZONE = 190;  // a press claims the stick only closer than this
  static constexpr float RIM_RADIUS = 110;  // the travel plus 14
  static constexpr float KNOB_RADIUS = 42;
  // The most look drag, in pixels along either axis, that one motion or one frame's sum carries.
  static constexpr float MAX_LOOK_STEP = 20000;

  struct RoundButton {
    const char* label;
    float side, right, bottom;  // pixels; distances from the screen's right and bottom edges
    eng::ui::Color fill;
  };
  static inline const RoundButton INTERACT{"تفاعل", 132, 40, 40, {0.9f, 0.58f, 0.18f, 0.55f}};
  static inline const RoundButton JUMP{"قفز", 108, 190, 56, {0.24f, 0.44f, 0.82f, 0.55f}};
  static inline const RoundButton RUN{"جري", 96, 56, 176, {0.45f, 0.45f, 0.45f, 0.55f}};
  static inline const eng::ui::Color HELD_FILL{glm::vec3(palette::UI_GOLD), 0.85f};  // gold

  explicit TouchControls(std::string name = "TouchControls");
  ~TouchControls() override;

  // The stick's deflection: x right, y down, length at most 1.
  glm::vec2 move_vec{0.0f};
  int joy_index = -1;   // the finger on the stick; -1: free
  int look_index = -1;  // the look finger; -1: none
  bool joy_active = false;
  float joy_radius = 96.0f;
  glm::vec2 knob{0.0f};  // from the stick base, pixels
  bool running = false;

  // The look drag gathered since the last call, in pixels; the next call starts from zero.
  glm::vec2 consume_look();
  // The stick's centre: it follows the bottom edge.
  glm::vec2 stick_base() const;

  // A touch that no control took (what the UI root hands its listeners).
  void handle_touch(const eng::ui::TouchEvent& e);
  // While a dialog is open the controls stand aside: hidden, the stick let go, so that every tap
  // on the dialog is the dialog's. Run keeps its state.
  void stand_aside(bool aside);

  eng::Signal<> jump_pressed;
  eng::Signal<> interact_pressed;
  eng::Signal<bool> run_changed;

  eng::ui::Button* interact_button = nullptr;
  eng::ui::Button* jump_button = nullptr;
  eng::ui::Button* run_button = nullptr;

 protected:
  void on_enter_tree() override;
  void on_exit_tree() override;
  void on_resized() override { queue_redraw(); }
  void draw(eng::ui::Canvas& canvas) override;

 private:
  eng::ui::Button* _make_button(const RoundButton& round);
  void _release(int index);

  glm::vec2 look_drag_{0.0f};
  eng::Connection touch_conn_;
};

}  // namespace game
