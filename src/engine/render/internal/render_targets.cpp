#include "engine/render/internal/render_targets.h"

#include <algorithm>

namespace eng::gl {

bool SceneTarget::make() {
  fbo_ = make_framebuffer();
  color_ = make_texture();
  depth_ = make_renderbuffer();
  glBindTexture(GL_TEXTURE_2D, color_.get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Filtered: a frame drawn smaller than the screen is stretched over it.
  gl::set_clamped_filter(GL_LINEAR);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_.get());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_.get(), 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_.get());
  const bool ok = complete(checked_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok;
}

bool SceneTarget::complete(Checked& checked) const {
  // Asking waits for the GPU (a browser's GL goes round to its GPU process), and the governor
  // resizes the target as the frame rate moves: a size within one these attachments were found
  // complete at is taken as complete, so that a step of the render scale costs no round trip.
  if (width_ <= checked.width && height_ <= checked.height) return true;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  checked.width = std::max(checked.width, width_);
  checked.height = std::max(checked.height, height_);
  return true;
}

bool SceneTarget::make_multisampled() {
  ms_fbo_ = make_framebuffer();
  ms_color_ = make_renderbuffer();
  ms_depth_ = make_renderbuffer();
  if (most_samples_ < 0) {
    GLint most = 0;
    glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_SAMPLES, 1, &most);
    most_samples_ = std::max(0, int(most));
  }
  const int n = std::min(samples_, most_samples_);
  if (n != checked_ms_samples_) checked_ms_ = {};  // found complete with other samples
  checked_ms_samples_ = n;
  glBindRenderbuffer(GL_RENDERBUFFER, ms_color_.get());
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, width_, height_);
  glBindRenderbuffer(GL_RENDERBUFFER, ms_depth_.get());
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH_COMPONENT24, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, ms_fbo_.get());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ms_color_.get());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ms_depth_.get());
  const bool ok = n > 1 && complete(checked_ms_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    ms_fbo_.reset();
    ms_color_.reset();
    ms_depth_.reset();
  }
  return ok;
}

bool SceneTarget::resize(int width, int height, int samples) {
  if (width == width_ && height == height_ && samples == samples_ && fbo_) return true;
  width_ = width;
  height_ = height;
  samples_ = samples;
  ms_fbo_.reset();
  if (!make()) {
    fbo_.reset();
    return false;
  }
  // Without multisampling the scene is drawn straight into the colour texture.
  if (samples > 1) (void)make_multisampled();
  return true;
}

void SceneTarget::resolve() const {
  if (!ms_fbo_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, ms_fbo_.get());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_.get());
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool ShadowMap::resize(int size) {
  if (size == size_ && fbo_) return true;
  size_ = size;
  fbo_ = make_framebuffer();
  depth_ = make_texture();
  glBindTexture(GL_TEXTURE_2D, depth_.get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  gl::set_clamped_filter(GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_.get(), 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) fbo_.reset();
  return ok;
}

}  // namespace eng::gl
