/*
 * Ties an overlay to the window's UiRoot while it is in a tree that has one; outside such a tree,
 * the setters just update the layer's own fields and flags.
 */
#include "engine/ui/canvas_layer.h"

#include "engine/scene/scene_tree.h"
#include "engine/ui/ui_root.h"

namespace eng::ui {

CanvasLayer::CanvasLayer(std::string name, int draw_index)
    : Node(std::move(name)), draw_index_(draw_index) {}

CanvasLayer::~CanvasLayer() = default;

void CanvasLayer::set_draw_index(int index) {
  if (index == draw_index_) return;
  draw_index_ = index;
  if (ui_) ui_->layer_order_changed();
  queue_redraw();
}

void CanvasLayer::set_visible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  queue_redraw();
  if (!visible && ui_) ui_->layer_hidden(*this);
}

void CanvasLayer::enter_tree() {
  if (entered_) return;
  entered_ = true;
  ui_ = tree()->service<UiRoot>();
  if (ui_) ui_->add_layer(*this);
  queue_layout();
  on_enter_tree();
}

void CanvasLayer::exit_tree() {
  if (!entered_) return;
  entered_ = false;
  // The hook runs while ui_ is still set and the layer still registered, so a subclass can use
  // ui() here.
  on_exit_tree();
  if (ui_) ui_->remove_layer(*this);
  ui_ = nullptr;
}

}  // namespace eng::ui
