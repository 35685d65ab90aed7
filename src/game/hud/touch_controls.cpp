/*
 * Turns touches into a stick vector, a running sum of look drag and button signals. A finger gets
 * its role when it goes down and is known by its index from then on, so its moves count for that
 * role wherever it wanders, until it lifts or the controls stand aside. move_vec keeps its last
 * value between events, while look drag piles up until consume_look takes it. Touches arrive
 * through a subscription that lasts from entering the tree to leaving it.
 */
#include "game/hud/touch_controls.h"

#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/ui/canvas.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_root.h"
#include "game/hud/style.h"

namespace game {

using eng::ui::ButtonLook;
using eng::ui::TouchPhase;
using eng::ui::Vec2;

namespace {
const eng::ui::Color LABEL_INK{0.98f, 0.97f, 0.94f, 1};
const eng::ui::Color BORDER{1, 1, 1, 0.7f};

eng::ui::FlatStyle round_look(eng::ui::Color fill, float side) {
  eng::ui::FlatStyle s;
  s.bg = fill;
  // Half the side as radius makes a circle only because the buttons are placed as squares.
  s.corner_radius = side / 2;
  s.border_color = BORDER;
  s.border_width = 2;
  return s;  // no margins: the label sits in the middle of the circle
}
}  // namespace

TouchControls::TouchControls(std::string name) : Control(std::move(name)) {
  set_anchor_preset(eng::ui::AnchorPreset::FullRect);
  set_touch_filter(eng::ui::TouchFilter::Ignore);
  interact_button = _make_button(INTERACT);
  jump_button = _make_button(JUMP);
  run_button = _make_button(RUN);
  run_button->set_toggle_mode(true);
  interact_button->pressed.connect([this] { interact_pressed.emit(); }).release();
  jump_button->pressed.connect([this] { jump_pressed.emit(); }).release();
  run_button->toggled
      .connect([this](bool on) {
        // Stored before the signal goes out, so a listener that reads running sees the new state.
        running = on;
        run_changed.emit(on);
      })
      .release();
}

TouchControls::~TouchControls() = default;

eng::ui::Button* TouchControls::_make_button(const RoundButton& round) {
  auto* b = add<eng::ui::Button>(round.label);
  b->place(eng::ui::AnchorPreset::BottomRight, {round.side, round.side},
           {round.right, round.bottom});
  b->set_keep_to_safe_area(true);
  b->set_font(eng::ui::load_font(HUD_FONT_PATH, BOLD_FONT_FILE));
  // Rounded down to whole pixels: sides of 132, 108 and 96 give 36, 30 and 26.
  b->set_font_size(std::floor(0.28f * round.side));
  b->set_focusable(false);
  b->set_look(ButtonLook::Normal, round_look(round.fill, round.side));
  b->set_look(ButtonLook::Hovered, round_look(eng::ui::lightened(round.fill, 0.25f), round.side));
  b->set_look(ButtonLook::Pressed, round_look(HELD_FILL, round.side));
  for (ButtonLook look : {ButtonLook::Normal, ButtonLook::Hovered, ButtonLook::Pressed})
    b->set_text_color(look, LABEL_INK);
  return b;
}

void TouchControls::on_enter_tree() {
  if (eng::ui::UiRoot* u = ui())
    touch_conn_ =
        u->unhandled_touch.connect([this](const eng::ui::TouchEvent& e) { handle_touch(e); });
}

// Replacing the handle drops the subscription; entering a tree again makes a new one.
void TouchControls::on_exit_tree() { touch_conn_ = {}; }

glm::vec2 TouchControls::stick_base() const {
  // Without a UI root the insets count as zero. On a surface 720 high with no insets the centre is
  // at (150, 560).
  const eng::ui::Margins safe = ui() ? ui()->safe_insets() : eng::ui::Margins{};
  return {150.0f + safe.left, size().y - 160.0f - safe.bottom};
}

glm::vec2 TouchControls::consume_look() {
  const glm::vec2 out = look_drag_;
  look_drag_ = {0.0f, 0.0f};
  return out;
}

void TouchControls::_release(int index) {
  if (index == joy_index) {
    joy_index = -1;
    joy_active = false;
    move_vec = {0.0f, 0.0f};
    knob = {0.0f, 0.0f};
    queue_redraw();
  }
  if (index == look_index) look_index = -1;  // what it gathered waits for consume_look
}

void TouchControls::stand_aside(bool aside) {
  set_visible(!aside);
  if (!aside) return;
  // Passing -1 for a role nobody holds only resets what is already at rest.
  _release(joy_index);
  _release(look_index);
}

void TouchControls::handle_touch(const eng::ui::TouchEvent& e) {
  const glm::vec2 p = e.global_position;
  // A finger that began before the controls stood aside steers nothing until it lifts.
  if (!visible() && e.phase != TouchPhase::Up) return;
  switch (e.phase) {
    case TouchPhase::Down:
      // The same index pressing again means its release was lost.
      _release(e.index);
      // The zone is wider than the knob's travel, so a press beside the drawn stick still takes
      // it. With the stick held, a second finger becomes the look finger even inside the zone, and
      // a third gets no role. The knob stays centred until the first move.
      if (joy_index < 0 && glm::length(p - stick_base()) < STICK_ZONE) {
        joy_index = e.index;
        joy_active = true;
      } else if (look_index < 0) {
        look_index = e.index;
      }
      break;
    case TouchPhase::Move:
      if (e.index == joy_index) {
        glm::vec2 off = p - stick_base();
        const float len = glm::length(off);
        // Past the travel, the offset keeps its direction and is shortened: (120, 160) has length
        // 200, so it becomes (57.6, 76.8) and move_vec (0.6, 0.8).
        if (len > joy_radius) off *= joy_radius / len;
        knob = off;
        move_vec = off / joy_radius;
        queue_redraw();
      } else if (e.index == look_index) {
        // A motion no finger makes (not finite, or wider than any screen) is ignored, and the
        // sum stays within reach, so the view never turns by infinity.
        const glm::vec2 rel(e.relative);
        if (std::isfinite(rel.x) && std::isfinite(rel.y) && std::abs(rel.x) <= MAX_LOOK_STEP &&
            std::abs(rel.y) <= MAX_LOOK_STEP)
          look_drag_ = glm::clamp(look_drag_ + rel, -MAX_LOOK_STEP, MAX_LOOK_STEP);
      }
      break;
    case TouchPhase::Up:
      _release(e.index);
      break;
  }
}

void TouchControls::draw(eng::ui::Canvas& canvas) {
  const Vec2 base = stick_base();
  canvas.draw_circle(base, RIM_RADIUS, {0, 0, 0, 0.28f});
  canvas.draw_ring(base, RIM_RADIUS, 1.5f, {1, 1, 1, 0.45f});
  canvas.draw_circle(base, joy_radius, {0, 0, 0, 0.22f});
  // The knob's centre stays within the travel, but at full deflection its disc reaches 96 + 42 =
  // 138 pixels, beyond the rim at 110.
  const Vec2 k = base + Vec2(knob);
  canvas.draw_circle(k, KNOB_RADIUS, {1.0f, 0.96f, 0.86f, joy_active ? 0.55f : 0.35f});
  canvas.draw_ring(k, KNOB_RADIUS, 1.5f, {1, 1, 1, 0.9f});
}

}  // namespace game
