#pragma once
// CanvasLayer: an overlay drawn over the 3D view, covering the whole window in logical pixels.
// Layers draw in the order of their draw index (then the order they entered the tree), the
// highest on top; touches are offered to the top layer first.
#include <cstdint>
#include <string>

#include "engine/scene/node.h"

namespace eng::ui {

class UiRoot;

class CanvasLayer : public Node {
 public:
  explicit CanvasLayer(std::string name = {}, int draw_index = 1);
  ~CanvasLayer() override;

  void set_draw_index(int index);
  int draw_index() const { return draw_index_; }
  void set_visible(bool visible);
  bool visible() const { return visible_; }

  // The window this layer is drawn in; null outside a tree that has one.
  UiRoot* ui() const { return ui_; }

  void queue_layout() { layout_dirty_ = redraw_dirty_ = true; }
  void queue_redraw() { redraw_dirty_ = true; }

 protected:
  // Subclasses hook into the tree here: enter_tree and exit_tree belong to CanvasLayer.
  virtual void on_enter_tree() {}
  virtual void on_exit_tree() {}
  void enter_tree() final;
  void exit_tree() final;

 private:
  friend class UiRoot;
  int draw_index_;
  bool visible_ = true;
  bool layout_dirty_ = true;
  bool redraw_dirty_ = true;
  UiRoot* ui_ = nullptr;
  std::uint64_t order_ = 0;
  bool entered_ = false;
};

}  // namespace eng::ui
