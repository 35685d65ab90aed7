#pragma once
// UiRoot: the window as the interface sees it. It maps the real window onto a logical space of at
// least 1280 × 720 pixels (the constraining side is scaled to fit, the window's aspect adds to the
// other), divided by the interface scale (at 1.5 everything is drawn half as large again and the
// logical space shrinks to match), holds the theme, lays out and draws every CanvasLayer of its
// scene tree, and routes touches: a press goes to the top-most visible control under it that does
// not ignore touches, the first control that takes it keeps that finger until it lifts, and what no
// control took goes to the unhandled-touch listeners, which then keep that finger until it lifts.
//
// The program makes one, attaches it to its SceneTree before the scene is built, and each frame:
// feeds it input, then calls frame() and draws the list it returns.
#include <cstdint>
#include <vector>

#include "engine/core/signal.h"
#include "engine/scene/node.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/geometry.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/text_cache.h"
#include "engine/ui/theme.h"
#include "engine/ui/touch_event.h"

namespace eng {
class SceneTree;
}

namespace eng::ui {

class CanvasLayer;
class Control;

class UiRoot {
 public:
  static constexpr float BASE_WIDTH = 1280;
  static constexpr float BASE_HEIGHT = 720;

  // The glyph atlas is `atlas_width` texels wide and grows up to `atlas_max_height` rows.
  explicit UiRoot(int atlas_width = 1024, int atlas_max_height = 4096);
  ~UiRoot();
  UiRoot(const UiRoot&) = delete;
  UiRoot& operator=(const UiRoot&) = delete;

  // Makes this the UI of the tree's layers (a SceneTree service). Before the scene is built.
  void attach(SceneTree& tree);

  // --- the window ---
  // Window size in the units of mouse events (points) and of the framebuffer (pixels); they differ
  // on a high-density screen.
  void set_window(Vec2 points, Vec2 pixels);
  void set_window(Vec2 pixels) { set_window(pixels, pixels); }
  Vec2 logical_size() const { return logical_; }
  Vec2 pixel_size() const { return pixels_; }
  Vec2 point_size() const { return points_; }
  float scale() const { return scale_; }  // framebuffer pixels per logical pixel
  float pixels_per_point() const { return pixels_.x / points_.x; }
  // Enlarges the whole interface about the fitted layout: 1 fits 1280 × 720, 1.5 draws every
  // control half as large again. Kept within 0.5..3.
  void set_interface_scale(float scale);
  float interface_scale() const { return interface_scale_; }
  Vec2 points_to_logical(Vec2 p) const;
  // Framebuffer pixels per logical pixel at interface scale 1: the layout fitted to 1280 × 720.
  float fitted_scale() const;
  // How large a framebuffer pixel is on the screen, in millimetres (the platform says; 0 until
  // it has). With it the interface can be sized for fingers and eyes.
  void set_pixel_mm(float mm);
  float pixel_mm() const { return pixel_mm_; }
  // Raised with the new logical size when it changes.
  Signal<Vec2> viewport_resized;
  // Raised when the window's size or its pixels' size on the screen changed, before the layout
  // follows: a handler may pick a new interface scale for it.
  Signal<> window_changed;
  // What of the window's edges a notch, rounded corners or the system's bars cover, in the
  // window's points (the units of set_window's `points`). Controls that keep to the safe area
  // (Control::set_keep_to_safe_area) are laid out within what is left; the rest still fill the
  // window. Negative or non-finite insets count as 0.
  void set_safe_insets(Margins points);
  // The same in logical pixels, and the window's rectangle less them.
  Margins safe_insets() const;
  Rect safe_rect() const;

  // --- theme ---
  void set_theme(Theme theme);
  const Theme& theme() const { return theme_; }

  // --- input ---
  void touch(const TouchEvent& event);  // position in logical window pixels
  // The mouse pointer without a button: hover looks follow it.
  void hover(Vec2 position);
  void hover_exit();
  void wheel(Vec2 position, float steps);  // positive: away from the user (scroll up)
  // Focus lost, app paused, touches cancelled: every held finger is released (a cancelled Up).
  void release_all();
  // A press and release at one point (tests and the headless driver).
  void tap(Vec2 position, int index = 0);
  // Touches that no control took, and later moves and the release of their fingers.
  Signal<const TouchEvent&> unhandled_touch;
  // A button acted (a tap, a key or the gamepad), before its own handlers run.
  Signal<> button_pressed;
  bool finger_held(int index) const;
  // The control that holds the finger, or null (also when listeners hold it).
  Control* finger_holder(int index) const;
  // The top-most control under the point that takes touches, or null.
  Control* control_at(Vec2 position);

  Control* hovered() const { return hovered_.get(); }
  Control* focused() const { return focused_.get(); }
  void set_focus(Control* control);
  // Keyboard and gamepad navigation within `scope` (a dialog): the focused control inside it
  // takes the key first; a direction it does not use moves the focus to the nearest focusable
  // visible control that way (the first one when none has focus), and a scroll box around the new
  // one scrolls it into view. Accept with nothing focused focuses the first one. True when the
  // key did something.
  bool navigate(NavKey key, Control& scope);

  // --- frame ---
  // Lays out what changed (raising resize notifications).
  void update_layout();
  // Layout, then the draw list: rebuilt only when something changed since the last frame.
  const DrawList& frame();
  bool needs_redraw() const;
  GlyphAtlas& atlas() { return atlas_; }
  const std::vector<CanvasLayer*>& layers() const { return layers_; }

  // --- called by controls and layers ---
  void add_layer(CanvasLayer& layer);
  void remove_layer(CanvasLayer& layer);
  void layer_order_changed() { order_dirty_ = true; }
  void layer_hidden(CanvasLayer& layer);
  void control_hidden(Control& control);
  void control_gone(Control& control);
  void note_resized(Control& control);

 private:
  struct Binding {
    int index = 0;
    bool listener = false;  // held by the unhandled-touch listeners
    Handle<Control> holder;
    Vec2 start{0, 0};
  };
  void sort_layers();
  void layout_layer(CanvasLayer& layer);
  void build();
  void collect(Vec2 position, std::vector<Handle<Control>>& out);
  void collect_from(Control& c, Vec2 position, const Rect& clip, std::vector<Handle<Control>>& out);
  Binding* binding(int index);
  void drop(int index);
  void cancel(const Binding& b, Vec2 at);
  void deliver(Control& c, TouchEvent e);
  void release_while(Control& subtree_root);

  void fit();

  Vec2 points_{BASE_WIDTH, BASE_HEIGHT};
  Vec2 pixels_{BASE_WIDTH, BASE_HEIGHT};
  Vec2 logical_{BASE_WIDTH, BASE_HEIGHT};
  float scale_ = 1;
  float interface_scale_ = 1;
  float pixel_mm_ = 0;
  Margins safe_points_;
  bool window_dirty_ = true;  // redraw everything
  bool relayout_all_ = true;
  Theme theme_;

  std::vector<CanvasLayer*> layers_;
  std::uint64_t next_order_ = 0;
  bool order_dirty_ = false;
  bool structure_dirty_ = true;
  std::vector<Handle<Control>> resized_;

  std::vector<Binding> bindings_;
  std::vector<Handle<Control>> picked_;
  Handle<Control> hovered_;
  Handle<Control> focused_;
  Vec2 hover_pos_{0, 0};
  bool hover_inside_ = false;

  GlyphAtlas atlas_;
  TextCache texts_;
  DrawList list_;
};

}  // namespace eng::ui
