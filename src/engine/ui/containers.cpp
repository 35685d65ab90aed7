/*
 * Sizes and places child controls in two phases. Minimum sizes are gathered from the children
 * first; layout_children then turns the box's final size into a rectangle for each visible child
 * and hands it to fit_child, which lays out that child's own subtree. Heights are asked for at the
 * width a child will get, since content may grow taller when narrower. Setters store a value and
 * queue a layout, or just a redraw where only the look changes.
 */
#include "engine/ui/containers.h"

#include <algorithm>
#include <vector>

#include "engine/ui/canvas.h"

namespace eng::ui {

namespace {

// Offset of an item `own` long inside a slot `share` long. With share 100 and own 40, Center gives
// 30 and End gives 60; Fill starts at 0 because it takes the whole slot.
float place_in(SizeMode mode, float share, float own) {
  switch (mode) {
    case SizeMode::Fill:
    case SizeMode::Begin:
      return 0;
    case SizeMode::Center:
      return (share - own) * 0.5f;
    case SizeMode::End:
      return share - own;
  }
  return 0;
}

// The largest minimum size among the visible children that `visit` walks.
template <class Visit>
Vec2 largest_min(Visit&& visit) {
  Vec2 m{0, 0};
  visit([&m](Control& c) {
    if (c.visible()) m = glm::max(m, c.minimum_size());
  });
  return m;
}

}  // namespace

// --- Stack -------------------------------------------------------------------------------------

Stack::Stack(bool vertical, std::string name) : Control(std::move(name)), vertical_(vertical) {
  set_touch_filter(TouchFilter::Pass);
}

void Stack::set_separation(float separation) {
  separation_ = separation;
  queue_layout();
}

void Stack::set_alignment(StackAlign align) {
  align_ = align;
  queue_layout();
}

void Stack::set_right_to_left(bool rtl) {
  rtl_ = rtl;
  queue_layout();
}

template <class F>
void Stack::each_visible(F&& f) {
  for_each_child_control([&f](Control& c) {
    if (c.visible()) f(c);
  });
}

Vec2 Stack::content_min_size() {
  float along = 0, across = 0;
  int n = 0;
  if (vertical_) {
    // The widest child has to be known before any height is asked for: a Fill child will be
    // stretched to that width, and its height may depend on it.
    each_visible([&](Control& c) { across = std::max(across, c.minimum_size().x); });
    each_visible([&](Control& c) {
      const float w = c.h_size() == SizeMode::Fill ? across : c.minimum_size().x;
      along += c.minimum_height_for(w);
      ++n;
    });
    // Separation goes between children only, and the clamp keeps an empty stack at 0 instead of
    // minus one separation.
    return {across, along + separation_ * float(std::max(0, n - 1))};
  }
  each_visible([&](Control& c) {
    const Vec2 m = c.minimum_size();
    along += m.x;
    across = std::max(across, m.y);
    ++n;
  });
  return {along + separation_ * float(std::max(0, n - 1)), across};
}

float Stack::content_min_height_for(float width) {
  if (vertical_) {
    float h = 0;
    int n = 0;
    each_visible([&](Control& c) {
      h += c.minimum_height_for(c.h_size() == SizeMode::Fill ? width : c.minimum_size().x);
      ++n;
    });
    return h + separation_ * float(std::max(0, n - 1));
  }
  // Across a horizontal stack: the tallest child at the width it would get.
  std::vector<float> widths;
  float total = 0;
  int expanders = 0;
  each_visible([&](Control& c) {
    widths.push_back(c.minimum_size().x);
    total += widths.back();
    expanders += c.h_expand();
  });
  // Room left once each child has its minimum width. Width 200 with children of 50 and 60 and a
  // separation of 4 leaves 86, shared equally by the expanding children. A negative result means
  // the stack is too narrow, and the children then keep their minimum widths.
  const float spare = width - total - separation_ * float(std::max<int>(0, int(widths.size()) - 1));
  float h = 0;
  std::size_t i = 0;
  each_visible([&](Control& c) {
    float w = widths[i++];
    if (spare > 0 && c.h_expand()) w += spare / float(expanders);
    h = std::max(h, c.minimum_height_for(w));
  });
  return h;
}

void Stack::layout_children() {
  const Vec2 box = size();
  const float length = vertical_ ? box.y : box.x;
  const float cross = vertical_ ? box.x : box.y;

  // Each child's minimum along the stack, at the cross size it will get.
  std::vector<float> mins;
  float total = 0;
  int expanders = 0;
  // This walk and the placing walk below must visit the same children in the same order, because
  // mins is matched to them by index alone.
  each_visible([&](Control& c) {
    float m;
    if (vertical_)
      m = c.minimum_height_for(c.h_size() == SizeMode::Fill ? cross : c.minimum_size().x);
    else
      m = c.minimum_size().x;
    mins.push_back(m);
    total += m;
    expanders += vertical_ ? c.v_expand() : c.h_expand();
  });
  // Returning here also keeps size() - 1 from wrapping round as an unsigned number.
  if (mins.empty()) return;
  total += separation_ * float(mins.size() - 1);
  const float spare = std::max(0.0f, length - total);
  float pos = 0;
  // Alignment matters only when no child expands, as expanding children use up the spare length
  // themselves. With 86 to spare, Center starts at 43 and End at 86.
  if (expanders == 0)
    pos = align_ == StackAlign::Begin ? 0 : align_ == StackAlign::Center ? spare * 0.5f : spare;

  std::size_t i = 0;
  each_visible([&](Control& c) {
    const bool expands = vertical_ ? c.v_expand() : c.h_expand();
    const float own = mins[i++];
    const float share = own + (expands && expanders ? spare / float(expanders) : 0.0f);
    const SizeMode along_mode = vertical_ ? c.v_size() : c.h_size();
    const SizeMode cross_mode = vertical_ ? c.h_size() : c.v_size();
    // A child that expands without Fill keeps its own length and is placed inside its larger
    // share: own 50 in a share of 93 with End stands 43 further along.
    const float len = along_mode == SizeMode::Fill ? share : own;
    const float at = pos + place_in(along_mode, share, own);
    float cross_len, cross_at;
    if (cross_mode == SizeMode::Fill) {
      cross_len = cross;
      cross_at = 0;
    } else {
      cross_len = vertical_ ? c.minimum_size().x : c.minimum_height_for(len);
      cross_at = place_in(cross_mode, cross, cross_len);
    }
    // Positions are worked out from the start of the stack and mirrored only here for right to
    // left: in a length of 200, a child 50 long at 0 lands at x 150.
    if (vertical_)
      fit_child(c, {{cross_at, at}, {cross_len, len}});
    else
      fit_child(c, {{rtl_ ? length - at - len : at, cross_at}, {len, cross_len}});
    pos += share + separation_;
  });
}

// --- CenterBox ---------------------------------------------------------------------------------

CenterBox::CenterBox(std::string name) : Control(std::move(name)) {
  set_touch_filter(TouchFilter::Pass);
}

Vec2 CenterBox::content_min_size() {
  return largest_min([this](auto f) { for_each_child_control(f); });
}

void CenterBox::layout_children() {
  for_each_child_control([this](Control& c) {
    if (!c.visible()) return;
    const float w = c.minimum_size().x;
    const Vec2 s{w, c.minimum_height_for(w)};
    // Flooring keeps the offset a whole number. A child larger than the box gets a negative
    // offset, so it sticks out on both sides.
    fit_child(c, {glm::floor((size() - s) * 0.5f), s});
  });
}

// --- MarginBox ---------------------------------------------------------------------------------

MarginBox::MarginBox(std::string name) : Control(std::move(name)) {
  set_touch_filter(TouchFilter::Pass);
}

void MarginBox::set_margins(Margins margins) {
  if (margins == margins_) return;
  margins_ = margins;
  queue_layout();
}

Vec2 MarginBox::content_min_size() {
  return largest_min([this](auto f) { for_each_child_control(f); }) + margins_.size();
}

float MarginBox::content_min_height_for(float width) {
  float h = 0;
  // Children are measured at the width they will really get: 100 less margins of 10 and 10 is 80.
  // The clamp keeps margins wider than the box from asking for a negative width.
  const float inner = std::max(0.0f, width - margins_.left - margins_.right);
  for_each_child_control([&](Control& c) {
    if (c.visible()) h = std::max(h, c.minimum_height_for(inner));
  });
  return h + margins_.top + margins_.bottom;
}

void MarginBox::layout_children() {
  const Rect inner = inset({{0, 0}, size()}, margins_);
  for_each_child_control([&](Control& c) {
    if (c.visible()) fit_child(c, inner);
  });
}

// --- Panel -------------------------------------------------------------------------------------

Panel::Panel(std::string name) : MarginBox(std::move(name)) { set_touch_filter(TouchFilter::Take); }

Panel::Panel(const FlatStyle& style, std::string name) : Panel(std::move(name)) {
  set_style(style);
}

void Panel::set_style(const FlatStyle& style) {
  if (style == style_) return;
  style_ = style;
  // set_margins queues a layout only when the margins differ, so a change of colour alone costs a
  // redraw and no layout. Margins set directly on the panel are replaced by the next differing
  // style.
  set_margins(style.margins);
  queue_redraw();
}

void Panel::draw(Canvas& canvas) { canvas.draw_style({{0, 0}, size()}, style_); }

// --- ColorRect ---------------------------------------------------------------------------------

ColorRect::ColorRect(Color color, std::string name) : Control(std::move(name)), color_(color) {}

void ColorRect::set_color(Color color) {
  if (color == color_) return;
  color_ = color;
  queue_redraw();
}

void ColorRect::draw(Canvas& canvas) { canvas.draw_rect({{0, 0}, size()}, color_); }

}  // namespace eng::ui
