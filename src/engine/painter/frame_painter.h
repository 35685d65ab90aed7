#pragma once
// FramePainter: draws one whole frame, the 3D scene and the UI over it, into a framebuffer. It
// owns the renderer and the UI canvas, both made in the GL context current at init() and needing
// it for their whole life.
//
//   FramePainter painter;  painter.init();
//   each frame:  painter.paint(tree.root(), ui, width, height);  window.swap();
#include <memory>
#include <string>

#include <glm/mat4x4.hpp>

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

// The frames behind a dialog that holds the scene still (the player stands, a backdrop dims the
// view): the 3D picture is drawn once and kept while the camera and the size stay as they were
// (it still glides into place after the start), and a frame whose interface did not change
// either is left out, neither drawn nor swapped, so an idle dialog costs next to nothing.
class SceneHold {
 public:
  // How far a camera matrix entry may move between frames and still count as standing still.
  static constexpr float STILL_CAMERA = 1e-4f;

  // This frame's scene: Draw while nothing holds it; while held, Kept when the camera's view and
  // the size are those of the frame before, else DrawAndKeep.
  FramePainter::Scene next(bool held, const glm::mat4& view, int width, int height);
  // Whether the frame can be left out: its scene Kept, nothing new in the interface, and the
  // painter keeping a frame with the scene in it (until one is kept every frame is drawn).
  static bool skip(FramePainter::Scene scene, bool interface_changed, bool scene_kept) {
    return scene == FramePainter::Scene::Kept && !interface_changed && scene_kept;
  }

 private:
  bool held_ = false;
  glm::mat4 view_{1.0f};
  int width_ = 0, height_ = 0;
};

}  // namespace eng
