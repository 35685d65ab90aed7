#pragma once
// The offscreen surfaces of a frame: the scene's colour target with its depth, and the sun's
// shadow map.
#include "engine/render/internal/gl_objects.h"

namespace eng::gl {

// Where the 3D scene is drawn: 8-bit colour, graded already by the passes that draw it, with its
// depth, at the render scale's fraction of the screen; the frame then goes to the screen in one
// filtered copy. With samples, the scene is drawn into multisampled buffers and resolved into the
// colour texture.
class SceneTarget {
 public:
  // Makes (or remakes) the target at this size; false when it cannot be made. Multisampling is
  // dropped where the driver cannot give it.
  [[nodiscard]] bool resize(int width, int height, int samples = 0);
  // Where the scene is drawn.
  GLuint framebuffer() const { return ms_fbo_ ? ms_fbo_.get() : fbo_.get(); }
  // What color() is attached to, to read the resolved frame from.
  GLuint resolved_framebuffer() const { return fbo_.get(); }
  // Makes color() hold what was drawn.
  void resolve() const;
  GLuint color() const { return color_.get(); }
  int samples() const { return ms_fbo_ ? samples_ : 0; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  // The largest size the attachments were found complete at (0 before any).
  struct Checked {
    int width = 0, height = 0;
  };
  [[nodiscard]] bool make();
  [[nodiscard]] bool make_multisampled();
  // The bound framebuffer is complete: asked only for a size beyond `checked`.
  [[nodiscard]] bool complete(Checked& checked) const;

  Framebuffer fbo_;
  Texture color_;
  Renderbuffer depth_;
  Framebuffer ms_fbo_;
  Renderbuffer ms_color_, ms_depth_;
  int width_ = 0, height_ = 0, samples_ = 0;
  Checked checked_, checked_ms_;
  int checked_ms_samples_ = 0;
  int most_samples_ = -1;  // the driver's most samples for 8-bit colour; -1: not asked yet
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
