// UiRoot's touch routing: who gets a press, who keeps a finger, and releasing what is held.
#include <algorithm>

#include "engine/ui/canvas_layer.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_root.h"

namespace eng::ui {

namespace {

// Counts `n` itself as within, and answers false for null, so the pointer of an empty handle can
// be passed as it is.
bool is_within(const Node* n, const Node& root) {
  for (; n; n = n->parent())
    if (n == &root) return true;
  return false;
}

}  // namespace

// Appends the controls of one subtree that lie under `p`, top-most first. A hidden control cuts
// off its whole subtree, while one that ignores touches is only left out itself: its children are
// still asked.
void UiRoot::collect_from(Control& c, Vec2 p, const Rect& clip, std::vector<Handle<Control>>& out) {
  if (!c.visible()) return;
  const Rect g = c.global_rect();
  // Narrows the clip for the descendants only; the control itself is tested against the clip from
  // above. Without clipping, a child that sticks out of its parent can still be hit there.
  const Rect inner = c.clip_children() ? clip.intersect(g) : clip;
  // Children are drawn above their parent, the last one on top: they are asked first.
  auto visit = [&](Control& k) { collect_from(k, p, inner, out); };
  Control::visit_children_reversed(c, visit);
  if (c.touch_filter() != TouchFilter::Ignore && clip.contains(p) && c.has_point(p - g.pos))
    out.push_back(c.handle_as<Control>());
}

void UiRoot::collect(Vec2 p, std::vector<Handle<Control>>& out) {
  out.clear();
  update_layout();  // touches land on what the controls look like now
  const Rect everywhere{{-1e9f, -1e9f}, {2e9f, 2e9f}};
  // update_layout has sorted the layers into drawing order, so walking them backwards meets the
  // top layer first.
  for (auto l = layers_.rbegin(); l != layers_.rend(); ++l) {
    if (!(*l)->visible()) continue;
    auto visit = [&](Control& k) { collect_from(k, p, everywhere, out); };
    Control::visit_children_reversed(**l, visit);
  }
}

// Null when the finger is not bound. The pointer leads into bindings_ and holds only until that
// vector changes, so callers copy what they need before dropping the entry or running handlers.
UiRoot::Binding* UiRoot::binding(int index) {
  auto it = std::find_if(bindings_.begin(), bindings_.end(),
                         [index](const Binding& b) { return b.index == index; });
  return it == bindings_.end() ? nullptr : &*it;
}

void UiRoot::drop(int index) {
  std::erase_if(bindings_, [index](const Binding& b) { return b.index == index; });
}

// Works on its own copy of the event: the window point moves to global_position, and position
// becomes local to the receiving control.
void UiRoot::deliver(Control& c, TouchEvent e) {
  e.global_position = e.position;
  e.position = c.to_local(e.position);
  c.on_touch(e);
}

// Callers take the binding out of bindings_ first, so a handler that presses the same finger again
// finds it free. A holder that no longer exists gets nothing.
void UiRoot::cancel(const Binding& b, Vec2 at) {
  TouchEvent up;
  up.phase = TouchPhase::Up;
  up.index = b.index;
  up.position = up.global_position = at;
  up.canceled = true;
  if (b.listener)
    unhandled_touch.emit(up);
  else if (Control* c = b.holder.get())
    deliver(*c, up);
}

void UiRoot::touch(const TouchEvent& e_in) {
  TouchEvent e = e_in;
  e.global_position = e.position;
  switch (e.phase) {
    case TouchPhase::Down: {
      // A press on a finger still held means its release was lost: let the old holder go first.
      if (Binding* old = binding(e.index)) {
        // Copied because drop erases the entry `old` points to.
        const Binding stale = *old;
        drop(e.index);
        cancel(stale, e.position);
      }
      collect(e.position, picked_);
      const std::vector<Handle<Control>> picked = picked_;  // handlers may press again
      for (const Handle<Control>& h : picked) {
        Control* c = h.get();
        // An earlier handler in this loop may have destroyed a control further down the list; its
        // handle then yields null.
        if (!c) continue;
        if (c->touch_filter() == TouchFilter::Take) {
          // Bound before focus and delivery, so handlers that run now already find the finger held
          // by this control.
          bindings_.push_back({e.index, false, h, e.position});
          if (c->focusable()) set_focus(c);
          deliver(*c, e);
          return;
        }
        deliver(*c, e);  // it passes: it sees the press, which goes on beneath it
      }
      // Reached when no control took the press. The binding has no holder, and its listener flag
      // sends the later moves and the release to unhandled_touch.
      bindings_.push_back({e.index, true, {}, e.position});
      unhandled_touch.emit(e);
      return;
    }
    case TouchPhase::Move: {
      Binding* b = binding(e.index);
      if (!b) return;
      if (b->listener) {
        unhandled_touch.emit(e);
        return;
      }
      Control* c = b->holder.get();
      // The holder was destroyed in mid-drag. With the binding dropped, the finger's remaining
      // events are ignored until it presses again.
      if (!c) {
        drop(e.index);
        return;
      }
      // A container that scrolls takes a drag over from the control it began on.
      const Vec2 total = e.position - b->start;
      // Asks the ancestors from the nearest outwards, passing the whole way since the press:
      // pressed at (100, 300) and now at (100, 270) gives (0, -30). The first to want it wins.
      for (Node* n = c->parent(); n; n = n->parent()) {
        auto* a = dynamic_cast<Control*>(n);
        if (!a) continue;
        if (!a->wants_drag(total)) continue;
        const Vec2 start = b->start;
        // The finger changes hands before the old holder hears its cancelled release. `b` is not
        // read after this, since the handlers below may alter bindings_; that is why `start` was
        // copied.
        b->holder = a->handle_as<Control>();
        TouchEvent up = e;
        up.phase = TouchPhase::Up;
        up.canceled = true;
        deliver(*c, up);
        TouchEvent down = e;
        down.phase = TouchPhase::Down;
        // The new holder is pressed where the finger first landed, and the move delivered after
        // the loop takes it to the current point, so it loses none of the drag: down at y 300,
        // then a move at 270.
        down.position = start;
        down.relative = {0, 0};
        deliver(*a, down);
        c = a;
        break;
      }
      deliver(*c, e);
      return;
    }
    case TouchPhase::Up: {
      Binding* b = binding(e.index);
      if (!b) return;
      const Binding held = *b;
      drop(e.index);  // before the handlers run: one of them may press again
      if (held.listener)
        unhandled_touch.emit(e);
      else if (Control* c = held.holder.get())
        deliver(*c, e);
      return;
    }
  }
}

void UiRoot::release_all() {
  std::vector<Binding> held;
  // Emptied before any handler runs, so a finger pressed again during the cancelling is kept in
  // the new list and not released with the old ones.
  held.swap(bindings_);
  for (const Binding& b : held) cancel(b, b.start);
}

void UiRoot::tap(Vec2 position, int index) {
  touch({TouchPhase::Down, index, position, position, {0, 0}, false});
  touch({TouchPhase::Up, index, position, position, {0, 0}, false});
}

bool UiRoot::finger_held(int index) const {
  return std::any_of(bindings_.begin(), bindings_.end(),
                     [index](const Binding& b) { return b.index == index; });
}

Control* UiRoot::finger_holder(int index) const {
  for (const Binding& b : bindings_)
    if (b.index == index) return b.holder.get();
  return nullptr;
}

Control* UiRoot::control_at(Vec2 position) {
  collect(position, picked_);
  for (const Handle<Control>& h : picked_)
    if (Control* c = h.get(); c && c->touch_filter() == TouchFilter::Take) return c;
  return nullptr;
}

void UiRoot::hover(Vec2 position) {
  hover_pos_ = position;
  hover_inside_ = true;
  Control* now = control_at(position);
  if (now == hovered_.get()) return;
  Control* before = hovered_.get();
  // Replaced before either control is told, so both handlers find hovered() already naming the new
  // one.
  hovered_ = now ? now->handle_as<Control>() : Handle<Control>();
  if (before) {
    before->on_hover_changed();
    before->queue_redraw();
  }
  if (now) {
    now->on_hover_changed();
    now->queue_redraw();
  }
}

void UiRoot::hover_exit() {
  hover_inside_ = false;
  Control* before = hovered_.get();
  hovered_.reset();
  if (before) {
    before->on_hover_changed();
    before->queue_redraw();
  }
}

// Offers the steps to each control under the point and then to its ancestors until one uses them,
// so a scroll box reacts over its content. A control that takes touches ends the search: nothing
// beneath it is asked.
void UiRoot::wheel(Vec2 position, float steps) {
  collect(position, picked_);
  const std::vector<Handle<Control>> picked = picked_;
  for (const Handle<Control>& h : picked) {
    for (Node* n = h.get(); n; n = n->parent())
      if (auto* c = dynamic_cast<Control*>(n); c && c->on_wheel(steps)) return;
    if (Control* c = h.get(); c && c->touch_filter() == TouchFilter::Take) return;
  }
}

void UiRoot::set_focus(Control* control) {
  Control* before = focused_.get();
  if (before == control) return;
  // As with hover, the new focus is in place before the old control hears of the change.
  focused_ = control ? control->handle_as<Control>() : Handle<Control>();
  if (before) {
    before->on_focus_changed();
    before->queue_redraw();
  }
  if (control) {
    control->on_focus_changed();
    control->queue_redraw();
  }
}

void UiRoot::release_while(Control& root) {
  // Fingers held inside a subtree that disappears are released; the others stay.
  std::vector<Binding> gone;
  std::erase_if(bindings_, [&](const Binding& b) {
    if (b.listener || !is_within(b.holder.get(), root)) return false;
    gone.push_back(b);
    return true;
  });
  // Cancelled only after the erase has finished, because the handlers may press again and change
  // bindings_, which must not happen while it is being walked.
  for (const Binding& b : gone) cancel(b, b.start);
  if (is_within(hovered_.get(), root)) hover_exit();
  if (is_within(focused_.get(), root)) set_focus(nullptr);
}

void UiRoot::control_hidden(Control& control) { release_while(control); }

void UiRoot::layer_hidden(CanvasLayer& layer) {
  std::vector<Binding> gone;
  std::erase_if(bindings_, [&](const Binding& b) {
    if (b.listener || !is_within(b.holder.get(), layer)) return false;
    gone.push_back(b);
    return true;
  });
  for (const Binding& b : gone) cancel(b, b.start);
  if (is_within(hovered_.get(), layer)) hover_exit();
}

// Matches this very control, not its subtree, and sends no cancelled release and no hover or focus
// notice, unlike release_while.
void UiRoot::control_gone(Control& control) {
  // The control is leaving the tree: it hears nothing more.
  std::erase_if(bindings_,
                [&](const Binding& b) { return !b.listener && b.holder.get() == &control; });
  if (hovered_.get() == &control) hovered_.reset();
  if (focused_.get() == &control) focused_.reset();
}

}  // namespace eng::ui
