/*
 * Implements the base control: sizing, anchored placement, visibility, focus and drawing. A change
 * bumps a global layout epoch, which makes the cached minimum sizes of all controls stale, and
 * marks the control's layer dirty. Layout then runs from parent to child: fit_child stores a
 * rectangle and a global position, and layout_children passes on to the next level. Drawing walks
 * the same tree using those stored positions, so it needs a layout to have run first. The layer
 * pointer, set on entering the tree, is the way to the UiRoot.
 */
#include "engine/ui/control.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_root.h"

namespace eng::ui {

namespace {
// Bumped by every request for a new layout; cached minimum sizes from an older epoch are stale.
std::uint64_t layout_epoch = 1;
}  // namespace

Control::Control(std::string name) : Node(std::move(name)) {}
Control::~Control() = default;

void Control::set_anchors(float left, float top, float right, float bottom) {
  anchors_[0] = left;
  anchors_[1] = top;
  anchors_[2] = right;
  anchors_[3] = bottom;
  queue_layout();
}

void Control::set_offsets(float left, float top, float right, float bottom) {
  offsets_[0] = left;
  offsets_[1] = top;
  offsets_[2] = right;
  offsets_[3] = bottom;
  queue_layout();
}

// Only the anchors change; offsets stay as they were and now count from the new anchor points. Use
// place() to set both together.
void Control::set_anchor_preset(AnchorPreset preset) {
  float l = 0, t = 0, r = 0, b = 0;
  switch (preset) {
    case AnchorPreset::TopLeft:
      break;
    case AnchorPreset::TopRight:
      l = r = 1;
      break;
    case AnchorPreset::BottomLeft:
      t = b = 1;
      break;
    case AnchorPreset::BottomRight:
      l = r = t = b = 1;
      break;
    case AnchorPreset::CenterLeft:
      t = b = 0.5f;
      break;
    case AnchorPreset::CenterTop:
      l = r = 0.5f;
      break;
    case AnchorPreset::CenterRight:
      l = r = 1;
      t = b = 0.5f;
      break;
    case AnchorPreset::CenterBottom:
      l = r = 0.5f;
      t = b = 1;
      break;
    case AnchorPreset::Center:
      l = r = t = b = 0.5f;
      break;
    case AnchorPreset::LeftWide:
      b = 1;
      break;
    case AnchorPreset::TopWide:
      r = 1;
      break;
    case AnchorPreset::RightWide:
      l = r = 1;
      b = 1;
      break;
    case AnchorPreset::BottomWide:
      t = b = 1;
      r = 1;
      break;
    case AnchorPreset::FullRect:
      r = b = 1;
      break;
  }
  set_anchors(l, t, r, b);
}

void Control::place(AnchorPreset preset, Vec2 size, Vec2 margin) {
  set_anchor_preset(preset);
  // For each axis: where the anchors sit decides which edge the margin counts from.
  const auto axis = [](float a0, float a1, float length, float m, float& o0, float& o1,
                       Grow& grow) {
    // The exact comparisons hold because the presets use only 0, 0.5 and 1. A wide axis ignores
    // the length, and a centred one ignores the margin. At the far edge, length 100 and margin 8
    // give offsets -108 and -8, so in a parent of 400 the control spans 292 to 392 and grows back
    // from that edge.
    if (a0 != a1) {  // wide: margin from both edges
      o0 = m;
      o1 = -m;
      grow = Grow::End;
    } else if (a0 == 0) {
      o0 = m;
      o1 = m + length;
      grow = Grow::End;
    } else if (a0 == 1) {
      o0 = -m - length;
      o1 = -m;
      grow = Grow::Begin;
    } else {
      o0 = -length * 0.5f;
      o1 = length * 0.5f;
      grow = Grow::Both;
    }
  };
  axis(anchors_[0], anchors_[2], size.x, margin.x, offsets_[0], offsets_[2], grow_h_);
  axis(anchors_[1], anchors_[3], size.y, margin.y, offsets_[1], offsets_[3], grow_v_);
  queue_layout();
}

void Control::set_grow(Grow horizontal, Grow vertical) {
  grow_h_ = horizontal;
  grow_v_ = vertical;
  queue_layout();
}

void Control::set_min_size(Vec2 size) {
  if (size == min_size_) return;
  min_size_ = size;
  queue_layout();
}

void Control::set_h_size(SizeMode mode, bool expand) {
  h_mode_ = mode;
  h_expand_ = expand;
  queue_layout();
}

void Control::set_v_size(SizeMode mode, bool expand) {
  v_mode_ = mode;
  v_expand_ = expand;
  queue_layout();
}

Vec2 Control::minimum_size() {
  if (min_epoch_ == layout_epoch) return min_cache_;
  const Vec2 c = content_min_size();
  const float w = std::max(min_size_.x, c.x);
  // When min_size_ widens the control, the height is measured again at that width, as wider
  // content may need fewer lines; otherwise the content's own height still fits.
  min_cache_ = {w, std::max(min_size_.y, w == c.x ? c.y : content_min_height_for(w))};
  min_epoch_ = layout_epoch;
  return min_cache_;
}

float Control::minimum_height_for(float width) {
  // Only the last width asked for is remembered, so alternating between two widths measures each
  // time. The key is the width as asked, before it is raised to the minimum.
  if (height_epoch_ == layout_epoch && height_width_ == width) return height_cache_;
  height_cache_ = std::max(min_size_.y, content_min_height_for(std::max(width, minimum_size().x)));
  height_width_ = width;
  height_epoch_ = layout_epoch;
  return height_cache_;
}

void Control::set_visible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  queue_layout();  // stacks close up around a hidden child
  if (!visible) {
    if (UiRoot* u = ui()) u->control_hidden(*this);
  }
}

bool Control::visible_in_tree() const {
  for (const Node* n = this; n; n = n->parent()) {
    if (auto* c = dynamic_cast<const Control*>(n)) {
      if (!c->visible_) return false;
    } else if (auto* l = dynamic_cast<const CanvasLayer*>(n)) {
      // The nearest layer settles the answer. Nodes that are neither controls nor layers are
      // passed over, and a chain without a layer counts as visible.
      return l->visible();
    }
  }
  return true;
}

void Control::set_opacity(float opacity) {
  // Clamping before the comparison means that setting 1.5 on an opaque control queues no redraw.
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  if (opacity == opacity_) return;
  opacity_ = opacity;
  queue_redraw();
}

void Control::set_clip_children(bool clip) {
  clip_children_ = clip;
  queue_redraw();
}

bool Control::has_focus() const {
  const UiRoot* u = ui();
  return u && u->focused() == this;
}

void Control::grab_focus() {
  if (UiRoot* u = ui()) u->set_focus(this);
}

void Control::release_focus() {
  // The check keeps a control from clearing focus that another one holds.
  if (UiRoot* u = ui(); u && u->focused() == this) u->set_focus(nullptr);
}

bool Control::is_hovered() const {
  const UiRoot* u = ui();
  return u && u->hovered() == this;
}

void Control::queue_layout() {
  // The epoch moves even without a layer, so sizes cached by a detached control do not outlive a
  // change to it.
  ++layout_epoch;
  if (layer_) layer_->queue_layout();
}

// Marks no layer dirty: the caller has to queue a layout for the new sizes to be used.
void Control::invalidate_all_minimum_sizes() { ++layout_epoch; }

void Control::queue_redraw() {
  if (layer_) layer_->queue_redraw();
}

UiRoot* Control::ui() const { return layer_ ? layer_->ui() : nullptr; }

const std::shared_ptr<Font>& Control::theme_font() const {
  if (const UiRoot* u = ui()) return u->theme().font;
  // Being static, the fallback outlives the call, so the returned reference stays valid.
  static const Theme fallback = default_theme();
  return fallback.font;
}

float Control::theme_font_size() const {
  const UiRoot* u = ui();
  return u ? u->theme().font_size : DEFAULT_FONT_SIZE;
}

bool Control::has_point(Vec2 local) const { return Rect{{0, 0}, rect_.size}.contains(local); }

void Control::enter_tree() {
  if (entered_) return;
  entered_ = true;
  layer_ = nullptr;
  for (Node* n = parent(); n; n = n->parent()) {
    if (auto* c = dynamic_cast<Control*>(n)) {
      // The nearest ancestor control lends its layer, so ancestors must have entered the tree
      // before their children.
      layer_ = c->layer_;
      break;
    }
    if (auto* l = dynamic_cast<CanvasLayer*>(n)) {
      layer_ = l;
      break;
    }
  }
  // Makes the first fit_child after entering report a resize, even if the size is the same as
  // before.
  laid_out_ = false;
  queue_layout();
  on_enter_tree();
}

void Control::exit_tree() {
  if (!entered_) return;
  entered_ = false;
  on_exit_tree();
  // Both this call and queue_layout reach their target through layer_, so it is cleared last.
  if (UiRoot* u = ui()) u->control_gone(*this);
  queue_layout();
  layer_ = nullptr;
}

void Control::layout_children() {
  for_each_child_control(
      [this](Control& c) { fit_child(c, c.anchored_rect_in(global_, rect_.size)); });
}

void Control::set_keep_to_safe_area(bool keep) {
  if (safe_area_ == keep) return;
  safe_area_ = keep;
  queue_layout();
}

Rect Control::anchored_rect_in(Vec2 parent_global, Vec2 parent_size) {
  Rect area{{0, 0}, parent_size};
  if (safe_area_)
    if (UiRoot* u = ui()) {
      const Rect safe = u->safe_rect();
      // The safe rectangle is global and is moved into the parent's coordinates before the two are
      // intersected. The anchors then apply to what remains, and adding area.pos brings the result
      // back to the parent's origin.
      area = area.intersect({safe.pos - parent_global, safe.size});
    }
  Rect r = anchored_rect(area.size);
  r.pos += area.pos;
  return r;
}

Rect Control::anchored_rect(Vec2 parent) {
  float l = anchors_[0] * parent.x + offsets_[0];
  float t = anchors_[1] * parent.y + offsets_[1];
  float r = anchors_[2] * parent.x + offsets_[2];
  float b = anchors_[3] * parent.y + offsets_[3];
  const auto grow = [](float& lo, float& hi, float need, Grow g) {
    const float d = need - (hi - lo);
    if (d <= 0) return;
    if (g == Grow::End)
      hi += d;
    else if (g == Grow::Begin)
      lo -= d;
    else {
      lo -= d * 0.5f;
      hi += d * 0.5f;
    }
  };
  // Offsets that cross collapse to zero size at the left or top edge, before growth to the
  // minimum.
  if (r < l) r = l;
  if (b < t) b = t;
  // Width is settled first because the minimum height depends on it. A span of 150 to 250 that
  // needs 120 becomes 140 to 260 with Grow::Both.
  grow(l, r, minimum_size().x, grow_h_);
  grow(t, b, minimum_height_for(r - l), grow_v_);
  return {{l, t}, {r - l, b - t}};
}

void Control::fit_child(Control& child, const Rect& r) {
  const bool new_size = !child.laid_out_ || child.rect_.size != r.size;
  // The rectangle and global position must be stored before the children are laid out, since they
  // are placed from them. The recursion runs even when the size is unchanged, because a move alone
  // shifts the global position of everything below.
  child.rect_ = r;
  child.global_ = global_ + r.pos;
  child.laid_out_ = true;
  if (new_size)
    if (UiRoot* u = ui()) u->note_resized(child);
  child.layout_children();
}

void Control::draw_tree(Canvas& canvas, float parent_opacity) {
  if (!visible_) return;
  // Opacity multiplies down the tree: 0.5 inside 0.5 draws at 0.25, and at 0 the whole subtree is
  // skipped.
  const float alpha = parent_opacity * opacity_;
  if (alpha <= 0) return;
  canvas.set_origin(global_);
  canvas.set_opacity(alpha);
  draw(canvas);
  if (clip_children_) {
    // The clip rectangle is already global, so the origin is zeroed first. The control's own draw
    // came before the clip and is not cut by it.
    canvas.set_origin({0, 0});
    canvas.push_clip(global_rect());
  }
  for_each_child_control([&](Control& c) { c.draw_tree(canvas, alpha); });
  if (clip_children_) canvas.pop_clip();
  // The children left their own origin and opacity on the canvas, so both are set again before
  // drawing over them.
  canvas.set_origin(global_);
  canvas.set_opacity(alpha);
  draw_over(canvas);
}

}  // namespace eng::ui
