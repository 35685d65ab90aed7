// UiRoot's keyboard and gamepad navigation: which control the focus moves to.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/ui/control.h"
#include "engine/ui/scroll_box.h"
#include "engine/ui/ui_root.h"

namespace eng::ui {

namespace {

bool inside(const Node* n, const Node& root) {
  for (; n; n = n->parent())
    if (n == &root) return true;
  return false;
}

void gather(const Node& n, std::vector<Control*>& out) {
  for (const auto& child : n.children()) {
    auto* c = dynamic_cast<Control*>(child.get());
    if (c && !c->visible()) continue;
    if (c && c->focusable() && !c->is_queued_for_deletion()) out.push_back(c);
    gather(*child, out);
  }
}

}  // namespace

bool UiRoot::navigate(NavKey key, Control& scope) {
  update_layout();
  Control* now = focused_.get();
  if (now && (!inside(now, scope) || !now->visible_in_tree())) now = nullptr;
  if (now && now->on_nav(key)) return true;

  std::vector<Control*> all;
  if (scope.focusable()) all.push_back(&scope);
  gather(scope, all);
  if (all.empty()) return false;

  Control* next = nullptr;
  if (!now) {
    next = all.front();
  } else if (key != NavKey::Accept) {
    const Vec2 dir = key == NavKey::Left    ? Vec2(-1, 0)
                     : key == NavKey::Right ? Vec2(1, 0)
                     : key == NavKey::Up    ? Vec2(0, -1)
                                            : Vec2(0, 1);
    const Rect at = now->global_rect();
    const Vec2 from = at.center();
    const bool vertical = dir.y != 0;
    float best = std::numeric_limits<float>::max();
    for (Control* c : all) {
      if (c == now) continue;
      const Rect r = c->global_rect();
      const Vec2 d = r.center() - from;
      const float ahead = d.x * dir.x + d.y * dir.y;
      if (ahead < 1) continue;  // not that way
      // Sideways: the gap between the two across the key's way, none where they overlap (a
      // short control under a long one is straight below it).
      const float a0 = vertical ? at.left() : at.top(), a1 = vertical ? at.right() : at.bottom();
      const float b0 = vertical ? r.left() : r.top(), b1 = vertical ? r.right() : r.bottom();
      const float aside = std::max({0.0f, b0 - a1, a0 - b1});
      // Along the key's way first; off to the side counts double.
      const float score = ahead + 2 * aside;
      if (score < best) {
        best = score;
        next = c;
      }
    }
  }
  if (!next) return false;
  set_focus(next);
  for (Node* n = next->parent(); n; n = n->parent())
    if (auto* box = dynamic_cast<ScrollBox*>(n)) {
      box->scroll_into_view(next->global_rect());
      break;
    }
  return true;
}

}  // namespace eng::ui
