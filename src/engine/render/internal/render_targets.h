#pragma once
// The offscreen surfaces of a frame: the HDR colour target with its depth, and the sun's
// shadow map.
#include "engine/render/internal/gl_objects.h"

namespace eng::gl {

// Floating-point colour where the driver can render to it; otherwise 8 bits per channel with
// the colour stored at a quarter, so that highlights up to 4 survive until tone mapping. With
// samples, the scene is drawn into multisampled buffers and resolved into the colour texture.
class HdrTarget {
 public:
  // Makes (or remakes) the target at this size; false when no colour format is renderable.
  // Multisampling is dropped where the driver cannot give it.
  [[nodiscard]] bool resize(int width, int height, int samples = 0);
  // Where the scene is drawn.
  GLuint framebuffer() const { return ms_fbo_ ? ms_fbo_.get() : fbo_.get(); }
  // Makes color() hold what was drawn.
  void resolve() const;
  GLuint color() const { return color_.get(); }
  int samples() const { return ms_fbo_ ? samples_ : 0; }
  bool floating() const { return floating_; }
  float store_scale() const { return floating_ ? 1.0f : 0.25f; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  [[nodiscard]] bool make(GLenum internal, GLenum type);
  [[nodiscard]] bool make_multisampled(GLenum internal);

  Framebuffer fbo_;
  Texture color_;
  Renderbuffer depth_;
  Framebuffer ms_fbo_;
  Renderbuffer ms_color_, ms_depth_;
  int width_ = 0, height_ = 0, samples_ = 0;
  bool floating_ = false;
  bool tried_float_ = false, float_works_ = false;
};

// A depth texture sampled with comparison and linear filtering: each lookup is already a small
// percentage-closer filter.
class ShadowMap {
 public:
  [[nodiscard]] bool resize(int size);
  GLuint framebuffer() const { return fbo_.get(); }
  GLuint texture() const { return depth_.get(); }
  int size() const { return size_; }

 private:
  Framebuffer fbo_;
  Texture depth_;
  int size_ = 0;
};

}  // namespace eng::gl
