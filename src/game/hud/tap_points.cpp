/*
 * Finds the buttons a tap would really reach, by walking the scene depth first and asking the UI
 * root which control lies at each button's centre. Both searches update the layout first, because
 * the rectangles and the hit test depend on it.
 */
#include "game/hud/tap_points.h"

#include "engine/scene/node.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_root.h"
#include "game/hud/touch_controls.h"

namespace game {

namespace {

template <class F>
void each_node(eng::Node& n, F&& f) {
  f(n);
  for (const auto& c : n.children()) each_node(*c, f);
}

// A button covered at its centre by another control fails here, even when its edges still show.
bool reachable(eng::ui::UiRoot& ui, eng::ui::Button& b) {
  return !b.disabled() && b.visible_in_tree() && !b.is_queued_for_deletion() &&
         ui.control_at(b.global_rect().center()) == &b;
}

glm::vec2 to_points(const eng::ui::UiRoot& ui, glm::vec2 logical) {
  const glm::vec2 l = ui.logical_size();
  // A root with no area would mean dividing by zero, so the point comes back unscaled.
  if (l.x <= 0.0f || l.y <= 0.0f) return logical;
  return logical * ui.point_size() / l;
}

}  // namespace

eng::ui::Button* find_button(eng::Node& root, eng::ui::UiRoot& ui, std::string_view text) {
  ui.update_layout();
  eng::ui::Button* found = nullptr;
  each_node(root, [&](eng::Node& n) {
    auto* b = dynamic_cast<eng::ui::Button*>(&n);
    if (!found && b && b->text() == text && reachable(ui, *b)) found = b;
  });
  return found;
}

TapPoints tap_points(eng::Node& root, eng::ui::UiRoot& ui, const TouchControls& touch) {
  ui.update_layout();
  TapPoints out;
  each_node(root, [&](eng::Node& n) {
    auto* b = dynamic_cast<eng::ui::Button*>(&n);
    // An unreachable button is not recorded, so a later one with the same text can still take the
    // entry.
    if (!b || out.buttons.count(b->text()) || !reachable(ui, *b)) return;
    out.buttons.emplace(b->text(), to_points(ui, b->global_rect().center()));
    out.sizes.emplace(b->text(), to_points(ui, b->global_rect().size));
  });
  out.stick = to_points(ui, touch.stick_base());
  return out;
}

}  // namespace game
