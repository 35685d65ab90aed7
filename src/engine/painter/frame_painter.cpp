#include "engine/painter/frame_painter.h"

#include <GLES3/gl3.h>

#include <cmath>

#include "engine/render/gl_window.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas_gl.h"
#include "engine/ui/ui_root.h"

namespace eng {

struct FramePainter::Parts {
  Renderer renderer;
  ui::CanvasGL canvas;
  CaptureTarget kept;  // the last scene drawn with DrawAndKeep
  bool kept_valid = false;
  bool kept_scene = false;  // the kept frame holds the scene (the renderer was ready for it)
};

FramePainter::FramePainter() = default;
FramePainter::~FramePainter() = default;

bool FramePainter::init() {
  if (!start()) return false;
  if (!parts_->renderer.init()) {
    error_ = std::string("the renderer does not start: ") + parts_->renderer.error();
    parts_.reset();
    return false;
  }
  return true;
}

bool FramePainter::start() {
  auto parts = std::make_unique<Parts>();
  if (!parts->canvas.init()) {
    error_ = "the interface canvas does not start";
    return false;
  }
  if (!parts->renderer.start()) {
    error_ = std::string("the renderer does not start: ") + parts->renderer.error();
    return false;
  }
  error_.clear();
  parts_ = std::move(parts);
  return true;
}

bool FramePainter::scene_ready() const { return parts_ && parts_->renderer.programs_ready(); }

bool FramePainter::scene_kept() const { return parts_ && parts_->kept_valid && parts_->kept_scene; }

bool FramePainter::interface_kept() const { return parts_ && parts_->canvas.layer_kept(); }

bool FramePainter::failed() const { return !parts_ || parts_->renderer.failed(); }

const std::string& FramePainter::error() const {
  if (parts_ && parts_->renderer.failed() && error_.empty())
    error_ = std::string("the renderer does not start: ") + parts_->renderer.error();
  return error_;
}

RenderSettings& FramePainter::render_settings() { return parts_->renderer.settings; }

void FramePainter::paint(Node& root, ui::UiRoot& ui, int width, int height, unsigned framebuffer,
                         Scene scene) {
  if (!parts_ || width <= 0 || height <= 0) return;
  Parts& p = *parts_;
  // Until the renderer's programs are linked there is no scene to keep: its cleared frame goes
  // straight into the target, without the copy (whose first use is dear on some drivers).
  if (!p.renderer.programs_ready()) scene = Scene::Draw;
  if (scene == Scene::Kept &&
      !(p.kept_valid && p.kept_scene && p.kept.width() == width && p.kept.height() == height))
    scene = Scene::DrawAndKeep;
  if (scene == Scene::DrawAndKeep) {
    if (p.kept.width() != width || p.kept.height() != height || !p.kept_valid)
      p.kept_valid = p.kept.resize(width, height);
    if (!p.kept_valid) scene = Scene::Draw;  // no target to keep it in: drawn as usual
  }
  if (scene == Scene::Draw) {
    p.renderer.render(root, width, height, framebuffer);
  } else {
    if (scene == Scene::DrawAndKeep) {
      // A frame drawn while the programs were still building, or drawing each once ahead,
      // holds no scene: not kept. (The renderer turns ready at the end of such a frame.)
      const bool ready = p.renderer.programs_ready();
      p.renderer.render(root, width, height, p.kept.framebuffer());
      p.kept_scene = ready;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(p.kept.framebuffer()));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer));
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  }
  // The renderer leaves the target bound only when it drew; the UI goes on top either way.
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
  glViewport(0, 0, width, height);
  parts_->canvas.render_layer(ui.frame(), ui.atlas(), width, height, framebuffer);
}

FramePainter::Scene SceneHold::next(bool held, const glm::mat4& view, int width, int height) {
  using Scene = FramePainter::Scene;
  if (!held) {
    held_ = false;
    return Scene::Draw;
  }
  bool still = held_ && width == width_ && height == height_;
  for (int c = 0; still && c < 4; ++c)
    for (int r = 0; still && r < 4; ++r) still = std::abs(view[c][r] - view_[c][r]) <= STILL_CAMERA;
  held_ = true;
  view_ = view;
  width_ = width;
  height_ = height;
  return still ? Scene::Kept : Scene::DrawAndKeep;
}

}  // namespace eng
