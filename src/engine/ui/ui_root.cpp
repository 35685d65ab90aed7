/*
 * Tracks what is out of date in flags and does the work late. Changes to the window, scale, insets
 * or theme mark every layer for layout; update_layout then places the marked layers and tells
 * resized controls, and frame rebuilds the draw list only if something still calls for it. Layers
 * are kept as plain pointers, sorted when their order changes, and are not owned here.
 */
#include "engine/ui/ui_root.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_tree.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/control.h"

namespace eng::ui {

namespace {
constexpr int MAX_LAYOUT_PASSES = 4;  // resize handlers that change layout get a few more passes
}

UiRoot::UiRoot(int atlas_width, int atlas_max_height)
    : theme_(default_theme()),
      atlas_(atlas_width, std::min(256, atlas_max_height), atlas_max_height) {}

UiRoot::~UiRoot() {
  // A layer may outlive this root, so its pointer back is cleared.
  for (CanvasLayer* l : layers_) l->ui_ = nullptr;
}

void UiRoot::attach(SceneTree& tree) { tree.set_service<UiRoot>(this); }

void UiRoot::set_window(Vec2 points, Vec2 pixels) {
  if (pixels.x < 1 || pixels.y < 1) return;  // minimized: keep the last layout
  if (points.x < 1 || points.y < 1) points = pixels;
  if (points == points_ && pixels == pixels_) return;
  points_ = points;
  pixels_ = pixels;
  window_dirty_ = relayout_all_ = true;
  // A handler that changes the interface scale runs fit() itself with the new size; the call below
  // then finds nothing to change.
  window_changed.emit();
  fit();
}

void UiRoot::set_pixel_mm(float mm) {
  if (!(mm > 0) || mm == pixel_mm_) return;  // NaN or not a size: kept
  pixel_mm_ = mm;
  window_changed.emit();
}

float UiRoot::fitted_scale() const {
  return std::min(pixels_.x / BASE_WIDTH, pixels_.y / BASE_HEIGHT);
}

void UiRoot::set_interface_scale(float scale) {
  // NaN fails both comparisons in clamp and would come out unchanged, so it is refused first.
  if (!(scale == scale)) return;  // NaN
  scale = std::clamp(scale, 0.5f, 3.0f);
  if (scale == interface_scale_) return;
  interface_scale_ = scale;
  fit();
}

void UiRoot::fit() {
  const float scale = fitted_scale() * interface_scale_;
  const Vec2 logical = pixels_ / scale;
  if (scale == scale_ && logical == logical_) return;
  // The scale can change alone: going from 1280 × 720 to 2560 × 1440 doubles it but leaves the
  // logical size, so viewport_resized stays silent.
  const bool logical_changed = logical != logical_;
  scale_ = scale;
  logical_ = logical;
  window_dirty_ = relayout_all_ = true;
  // Glyphs are drawn at the new pixel size.
  Control::invalidate_all_minimum_sizes();
  if (logical_changed) viewport_resized.emit(logical_);
}

Vec2 UiRoot::points_to_logical(Vec2 p) const { return p / points_ * logical_; }

void UiRoot::set_safe_insets(Margins points) {
  const auto clean = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
  points = {clean(points.left), clean(points.top), clean(points.right), clean(points.bottom)};
  if (points == safe_points_) return;
  safe_points_ = points;
  window_dirty_ = relayout_all_ = true;
}

Margins UiRoot::safe_insets() const {
  const Vec2 k = logical_ / points_;
  return {safe_points_.left * k.x, safe_points_.top * k.y, safe_points_.right * k.x,
          safe_points_.bottom * k.y};
}

Rect UiRoot::safe_rect() const { return inset({{0, 0}, logical_}, safe_insets()); }

void UiRoot::set_theme(Theme theme) {
  if (!theme.font) theme.font = default_theme().font;
  if (theme.font_size <= 0) theme.font_size = DEFAULT_FONT_SIZE;
  theme_ = std::move(theme);
  Control::invalidate_all_minimum_sizes();
  window_dirty_ = relayout_all_ = true;  // every text without a font of its own measures again
}

void UiRoot::add_layer(CanvasLayer& layer) {
  if (std::find(layers_.begin(), layers_.end(), &layer) != layers_.end()) return;
  // Breaks ties between equal draw indices: the layer added later is drawn above. One that is
  // removed and added again gets a new number.
  layer.order_ = next_order_++;
  layers_.push_back(&layer);
  order_dirty_ = structure_dirty_ = true;
}

void UiRoot::remove_layer(CanvasLayer& layer) {
  std::erase(layers_, &layer);
  structure_dirty_ = true;
}

void UiRoot::sort_layers() {
  if (!order_dirty_) return;
  std::stable_sort(layers_.begin(), layers_.end(), [](const CanvasLayer* a, const CanvasLayer* b) {
    return a->draw_index_ != b->draw_index_ ? a->draw_index_ < b->draw_index_
                                            : a->order_ < b->order_;
  });
  order_dirty_ = false;
  structure_dirty_ = true;
}

void UiRoot::note_resized(Control& control) { resized_.push_back(control.handle_as<Control>()); }

void UiRoot::layout_layer(CanvasLayer& layer) {
  // Cleared before placing, so a change that marks the layer again while its controls are laid out
  // is not lost.
  layer.layout_dirty_ = false;
  layer.redraw_dirty_ = true;
  auto place = [this](Control& c) {
    const Rect r = c.anchored_rect_in({0, 0}, logical_);
    // A control placed for the first time counts as resized even if its size happens to match the
    // initial one.
    const bool resized = !c.laid_out_ || c.rect_.size != r.size;
    c.rect_ = r;
    c.global_ = r.pos;
    c.laid_out_ = true;
    if (resized) note_resized(c);
    c.layout_children();
  };
  Control::visit_children(layer, place);
}

void UiRoot::update_layout() {
  sort_layers();
  if (relayout_all_)
    for (CanvasLayer* l : layers_) l->layout_dirty_ = true;
  relayout_all_ = false;
  bool moved = false;
  // Each pass places the marked layers and then notifies; a resize handler may mark layers again,
  // which the next pass picks up. It ends early once a pass resizes nothing.
  for (int pass = 0; pass < MAX_LAYOUT_PASSES; ++pass) {
    bool any = false;
    for (CanvasLayer* l : layers_) {
      if (!l->layout_dirty_) continue;
      layout_layer(*l);
      any = true;
    }
    moved = moved || any;
    if (resized_.empty()) break;
    std::vector<Handle<Control>> done;
    // Swapped out because handlers may add to resized_ while this list is walked; what they add
    // waits for the next pass.
    done.swap(resized_);
    for (auto& h : done) {
      if (Control* c = h.get()) c->on_resized();
      // The handle is looked up again, since on_resized may have destroyed the control.
      if (Control* c = h.get()) c->resized.emit();
    }
  }
  resized_.clear();
  // Whatever moved under a resting mouse pointer is now hovered.
  if (moved && hover_inside_) hover(hover_pos_);
}

bool UiRoot::needs_redraw() const {
  if (window_dirty_ || structure_dirty_ || list_.version == 0) return true;
  return std::any_of(layers_.begin(), layers_.end(),
                     [](const CanvasLayer* l) { return l->redraw_dirty_ || l->layout_dirty_; });
}

const DrawList& UiRoot::frame() {
  update_layout();
  if (needs_redraw()) build();
  return list_;
}

void UiRoot::build() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    list_.clear();
    // Read before anything is drawn, so that a restart of the atlas at any point of this attempt
    // shows up in the comparison at its end.
    const std::uint64_t generation = atlas_.generation();
    Canvas canvas(list_, atlas_, texts_, scale_, theme_);
    for (CanvasLayer* l : layers_) {
      if (!l->visible()) continue;
      auto draw = [&canvas](Control& c) { c.draw_tree(canvas, 1.0f); };
      Control::visit_children(*l, draw);
    }
    // The atlas started over while this frame was drawn: draw it again with the new places.
    if (atlas_.generation() == generation) break;
  }
  // Hidden layers are cleared too; otherwise one of them would make needs_redraw true on every
  // frame.
  for (CanvasLayer* l : layers_) l->redraw_dirty_ = false;
  window_dirty_ = structure_dirty_ = false;
  texts_.end_frame();
  list_.pixel_width = static_cast<int>(pixels_.x);
  list_.pixel_height = static_cast<int>(pixels_.y);
  ++list_.version;
}

}  // namespace eng::ui
