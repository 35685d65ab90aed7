/*
 * Draws a frame in two layers into one framebuffer, the scene first and the interface over it.
 * Until init() has succeeded there are no parts, and painting does nothing.
 */
#include "engine/render/frame_painter.h"

#include <GLES3/gl3.h>

#include "engine/render/renderer.h"
#include "engine/ui/canvas_gl.h"
#include "engine/ui/ui_root.h"

namespace eng {

struct FramePainter::Parts {
  Renderer renderer;
  ui::CanvasGL canvas;
};

FramePainter::FramePainter() = default;
// Defined here because unique_ptr needs the complete Parts to delete it.
FramePainter::~FramePainter() = default;

bool FramePainter::init() {
  auto parts = std::make_unique<Parts>();
  if (!parts->renderer.init()) {
    error_ = std::string("the renderer does not start: ") + parts->renderer.error();
    return false;
  }
  if (!parts->canvas.init()) {
    error_ = "the interface canvas does not start";
    return false;
  }
  error_.clear();
  // Handed over only once both have started: a failed init() frees the new parts and leaves parts_
  // as it was.
  parts_ = std::move(parts);
  return true;
}

RenderSettings& FramePainter::render_settings() { return parts_->renderer.settings; }

void FramePainter::paint(Node& root, ui::UiRoot& ui, int width, int height, unsigned framebuffer) {
  if (!parts_ || width <= 0 || height <= 0) return;
  parts_->renderer.render(root, width, height, framebuffer);
  // The renderer leaves the target bound only when it drew; the UI goes on top either way.
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
  glViewport(0, 0, width, height);
  parts_->canvas.render(ui.frame(), ui.atlas(), width, height);
}

}  // namespace eng
