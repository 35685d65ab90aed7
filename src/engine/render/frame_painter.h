#pragma once
// FramePainter: draws one whole frame, the 3D scene and the UI over it, into a framebuffer. It
// owns the renderer and the UI canvas, both made in the GL context current at init() and needing
// it for their whole life.
//
//   FramePainter painter;  painter.init();
//   each frame:  painter.paint(tree.root(), ui, width, height);  window.swap();
#include <memory>
#include <string>

namespace eng {

class Node;
struct RenderSettings;

namespace ui {
class UiRoot;
}

class FramePainter {
 public:
  FramePainter();
  ~FramePainter();
  FramePainter(const FramePainter&) = delete;
  FramePainter& operator=(const FramePainter&) = delete;

  // Makes the renderer and the canvas in the current context; false when either cannot start,
  // with `error()` saying which and why.
  [[nodiscard]] bool init();
  // The same without waiting for the renderer's programs: the canvas's own program first (the
  // interface draws from the first frame), then the renderer's start (see Renderer::start). The
  // frames until they are linked show the interface over a cleared scene.
  [[nodiscard]] bool start();
  // Every program linked: frames draw the scene.
  bool scene_ready() const;
  // A frame with the scene in it is kept (Scene::Kept would show it).
  bool scene_kept() const;
  // The last frame laid the interface over from the layer it was kept in (it had not changed),
  // drawing none of it again.
  bool interface_kept() const;
  // A renderer's program did not build; error() says why.
  bool failed() const;
  const std::string& error() const;
  // The renderer's settings (shadows, shadow-map size, render scale); after a successful init().
  RenderSettings& render_settings();

  // How the 3D part of a frame is had: drawn; drawn and kept aside; or the kept one again (for a
  // scene that stands still behind a dialog: only the UI is drawn anew). Kept falls back to Keep
  // when nothing of that size is kept.
  enum class Scene { Draw, DrawAndKeep, Kept };

  // The scene under `root` seen by its current camera, then the UI's frame on top, into
  // `framebuffer` (0: the window's) of `width` × `height` pixels, the size the UI's window has.
  void paint(Node& root, ui::UiRoot& ui, int width, int height, unsigned framebuffer = 0,
             Scene scene = Scene::Draw);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  mutable std::string error_;
};

}  // namespace eng
