#pragma once
// Control: a node of the 2D interface. It has a rectangle placed by anchors and offsets in its
// parent (or by the container it sits in), a minimum size, visibility and an opacity that its
// children inherit, and a touch filter. Controls live under a CanvasLayer, which draws them in
// child order: a later child is drawn above and is offered touches before the earlier ones.
#include <memory>
#include <string>

#include "engine/core/signal.h"
#include "engine/scene/node.h"
#include "engine/text/font.h"
#include "engine/ui/geometry.h"
#include "engine/ui/touch_event.h"

namespace eng::ui {

class Canvas;
class CanvasLayer;
class UiRoot;

// Take: the control receives the press and keeps the finger. Pass: it sees the press, which goes
// on to whatever lies beneath. Ignore: touches go through it as if it were not there (its
// children still take part).
enum class TouchFilter : std::uint8_t { Take, Pass, Ignore };

// Which way a control grows when its minimum size exceeds its anchored rectangle.
enum class Grow : std::uint8_t { Begin, End, Both };

// How a stack sizes a child along an axis: Fill takes the whole share, the others keep the
// child's minimum size and place it at the start, middle or end of the share.
enum class SizeMode : std::uint8_t { Fill, Begin, Center, End };

enum class AnchorPreset : std::uint8_t {
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
  CenterLeft,
  CenterTop,
  CenterRight,
  CenterBottom,
  Center,
  LeftWide,
  TopWide,
  RightWide,
  BottomWide,
  FullRect,
};

class Control : public Node {
 public:
  explicit Control(std::string name = {});
  ~Control() override;

  // --- placement (in the parent control, or in the window for a layer's own controls) ---
  void set_anchors(float left, float top, float right, float bottom);
  void set_offsets(float left, float top, float right, float bottom);
  void set_anchor_preset(AnchorPreset preset);
  // Anchors by the preset; the rectangle of `size` lies `margin` in from the anchored edges and
  // grows away from them. Along a wide direction of the preset the size is not used: the
  // rectangle spans the parent less the margin at both ends.
  void place(AnchorPreset preset, Vec2 size, Vec2 margin = {0, 0});
  void set_grow(Grow horizontal, Grow vertical);
  // Anchored within the part of the parent that the window's safe area leaves (UiRoot's safe
  // insets) instead of the whole parent: for what must keep clear of a notch or a rounded corner.
  // Only where the parent places its children by their anchors.
  void set_keep_to_safe_area(bool keep);
  bool keeps_to_safe_area() const { return safe_area_; }
  void set_min_size(Vec2 size);
  Vec2 min_size() const { return min_size_; }

  // --- in a stack: `expand` takes a share of the room the stack has to spare ---
  void set_h_size(SizeMode mode, bool expand = false);
  void set_v_size(SizeMode mode, bool expand = false);
  SizeMode h_size() const { return h_mode_; }
  SizeMode v_size() const { return v_mode_; }
  bool h_expand() const { return h_expand_; }
  bool v_expand() const { return v_expand_; }

  // --- after layout ---
  const Rect& rect() const { return rect_; }  // in the parent control's space
  Vec2 size() const { return rect_.size; }
  Vec2 global_position() const { return global_; }
  Rect global_rect() const { return {global_, rect_.size}; }
  Vec2 to_local(Vec2 global) const { return global - global_; }

  // The larger of the set minimum and what the content needs; the height at that width.
  Vec2 minimum_size();
  // The minimum height when laid out `width` wide (text that wraps grows taller when narrower).
  float minimum_height_for(float width);

  // --- looks and behaviour ---
  void set_visible(bool visible);
  void show() { set_visible(true); }
  void hide() { set_visible(false); }
  bool visible() const { return visible_; }
  bool visible_in_tree() const;
  void set_opacity(float opacity);  // 0..1, multiplied into every child
  float opacity() const { return opacity_; }
  void set_touch_filter(TouchFilter filter) { filter_ = filter; }
  TouchFilter touch_filter() const { return filter_; }
  void set_clip_children(bool clip);
  bool clip_children() const { return clip_children_; }
  void set_focusable(bool focusable) { focusable_ = focusable; }
  bool focusable() const { return focusable_; }

  bool has_focus() const;
  void grab_focus();
  void release_focus();
  bool is_hovered() const;

  void queue_layout();
  void queue_redraw();
  // Every control measures itself again (the theme's font changed).
  static void invalidate_all_minimum_sizes();

  UiRoot* ui() const;
  CanvasLayer* layer() const { return layer_; }
  // The theme's font and size, or the default theme's outside a window.
  const std::shared_ptr<Font>& theme_font() const;
  float theme_font_size() const;

  // Raised after a layout pass in which the control's size changed.
  Signal<> resized;

  // Whether a point in the control's own space hits it.
  virtual bool has_point(Vec2 local) const;

 protected:
  // What the content needs, the set minimum aside.
  virtual Vec2 content_min_size() { return {0, 0}; }
  virtual float content_min_height_for(float /*width*/) { return content_min_size().y; }
  // Places the child controls in rect(); by default each by its anchors.
  virtual void layout_children();
  // Local coordinates: (0, 0) is the control's top-left corner.
  virtual void draw(Canvas& /*canvas*/) {}
  // The same, over the children (a scroll indicator).
  virtual void draw_over(Canvas& /*canvas*/) {}
  // Positions in the control's own space. Only a control that holds the finger gets Move and Up.
  virtual void on_touch(const TouchEvent& /*event*/) {}
  virtual void on_hover_changed() {}
  virtual void on_focus_changed() {}
  virtual void on_resized() {}
  // Asked while a descendant holds a finger: true takes the finger over from it (a drag that
  // scrolls). `total` is the finger's travel since it pressed.
  virtual bool wants_drag(Vec2 /*total*/) { return false; }
  // A mouse wheel over the control; true when it used it.
  virtual bool on_wheel(float /*steps*/) { return false; }

 public:
  // A navigation key while the control has focus; true when it used it (a slider takes left and
  // right, a button takes accept). What it does not use moves the focus on.
  virtual bool on_nav(NavKey /*key*/) { return false; }

 protected:
  // Subclasses hook into the tree here: enter_tree and exit_tree belong to Control.
  virtual void on_enter_tree() {}
  virtual void on_exit_tree() {}
  void enter_tree() final;
  void exit_tree() final;

  // For containers: gives a child its rectangle (in this control's space) and lays it out.
  void fit_child(Control& child, const Rect& r);
  // The rectangle a child's anchors, offsets and minimum size give it in a parent of `parent_size`.
  Rect anchored_rect(Vec2 parent_size);
  // The same in a parent at `parent_global` in the window, within the safe area when the child
  // keeps to it.
  Rect anchored_rect_in(Vec2 parent_global, Vec2 parent_size);

  // Child controls in order, looking through plain nodes between them.
  template <class F>
  void for_each_child_control(F&& f) const {
    visit_children(*this, f);
  }
  template <class F>
  static void visit_children(const Node& n, F& f) {
    for (const auto& c : n.children()) {
      if (auto* ctl = dynamic_cast<Control*>(c.get()))
        f(*ctl);
      else
        visit_children(*c, f);
    }
  }
  // The same, last child first.
  template <class F>
  static void visit_children_reversed(const Node& n, F& f) {
    for (auto it = n.children().rbegin(); it != n.children().rend(); ++it) {
      if (auto* ctl = dynamic_cast<Control*>(it->get()))
        f(*ctl);
      else
        visit_children_reversed(**it, f);
    }
  }

 private:
  friend class CanvasLayer;
  friend class UiRoot;
  void draw_tree(Canvas& canvas, float parent_opacity);

  float anchors_[4] = {0, 0, 0, 0};  // left, top, right, bottom: fractions of the parent
  float offsets_[4] = {0, 0, 0, 0};  // pixels added to the anchored edges
  Grow grow_h_ = Grow::End, grow_v_ = Grow::End;
  Vec2 min_size_{0, 0};
  SizeMode h_mode_ = SizeMode::Fill, v_mode_ = SizeMode::Fill;
  bool h_expand_ = false, v_expand_ = false;

  Rect rect_;
  Vec2 global_{0, 0};
  bool laid_out_ = false;

  bool visible_ = true;
  float opacity_ = 1;
  TouchFilter filter_ = TouchFilter::Take;
  bool clip_children_ = false;
  bool focusable_ = false;
  bool safe_area_ = false;

  CanvasLayer* layer_ = nullptr;
  bool entered_ = false;

  // Minimum sizes, kept while nothing anywhere asks for a new layout: containers ask their
  // children several times per pass.
  std::uint64_t min_epoch_ = 0;
  Vec2 min_cache_{0, 0};
  std::uint64_t height_epoch_ = 0;
  float height_width_ = 0,
        height_cache_ = 0;  // a child added by an enter hook is entered once, not twice
};

}  // namespace eng::ui
