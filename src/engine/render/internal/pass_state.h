#pragma once
// The GL pipeline state of each pass as one description, set by one function. A pass and its
// warm-up draw behind the menu apply the same description, so that the state a program is first
// drawn with is the state the frame draws it with.
#include <array>

#include "engine/render/internal/gl_objects.h"

namespace eng::gl {

// What a pass draws into; the frame and the warm-up each say which framebuffer that is.
enum class PassTarget { Scene, ShadowMap, SkyTable, Output };

struct PassTargets {
  struct Target {
    GLuint framebuffer = 0;
    int width = 0, height = 0;  // the viewport: the whole target
  };
  std::array<Target, 4> targets{};
  Target& operator[](PassTarget t) { return targets[std::size_t(t)]; }
  const Target& operator[](PassTarget t) const { return targets[std::size_t(t)]; }
};

struct PassState {
  PassTarget target = PassTarget::Scene;
  bool depth_test = true;
  bool depth_write = true;
  GLenum depth_func = GL_LESS;
  bool blend = false;
  GLenum blend_src = GL_ONE, blend_dst = GL_ZERO;
  bool cull = true;
  GLenum cull_face = GL_BACK;
  GLenum front_face = GL_CCW;
  bool color_write = true;
  // Pushed back along the slope (the shadow map's casters).
  bool polygon_offset = false;
  float offset_factor = 0.0f, offset_units = 0.0f;
  // Drawn within a part of the target only: x, y, width, height.
  bool scissor = false;
  std::array<int, 4> scissor_box{};
};

// Binds the state's target with its whole viewport and sets every piece of state it names.
void apply(const PassState& state, const PassTargets& targets);

namespace pass {

// The sun's depth: the faces turned away from it, pushed back a little along the slope.
inline constexpr PassState SHADOW = [] {
  PassState s;
  s.target = PassTarget::ShadowMap;
  s.cull_face = GL_FRONT;
  s.polygon_offset = true;
  s.offset_factor = 1.5f;
  s.offset_units = 2.0f;
  return s;
}();
// The sky's screen colours, a table drawn whole.
inline constexpr PassState SKY_TABLE = [] {
  PassState s;
  s.target = PassTarget::SkyTable;
  s.depth_test = false;
  s.cull = false;
  return s;
}();
// The opaque surfaces' depth alone, before they are shaded: each pixel is then shaded once, by
// the surface that shows there.
inline constexpr PassState DEPTH_PREPASS = [] {
  PassState s;
  s.color_write = false;
  return s;
}();
// Opaque surfaces, near to far, shaded where their depth is the one the pre-pass left (those it
// left out test as they always did).
inline constexpr PassState OPAQUE_SURFACES = [] {
  PassState s;
  s.depth_func = GL_LEQUAL;
  return s;
}();
// The sky, where no surface is.
inline constexpr PassState SKY = [] {
  PassState s;
  s.depth_func = GL_LEQUAL;
  s.depth_write = false;
  return s;
}();
// The halos round glowing surfaces, added over what stands behind them.
inline constexpr PassState GLOW = [] {
  PassState s;
  s.depth_write = false;
  s.cull = false;
  s.blend = true;
  s.blend_src = GL_ONE;
  s.blend_dst = GL_ONE;
  return s;
}();
// Transparent surfaces, far to near, writing no depth.
inline constexpr PassState BLENDED_SURFACES = [] {
  PassState s;
  s.depth_write = false;
  s.blend = true;
  s.blend_src = GL_SRC_ALPHA;
  s.blend_dst = GL_ONE_MINUS_SRC_ALPHA;
  return s;
}();
// Text signs, both faces, in premultiplied colour.
inline constexpr PassState LABELS = [] {
  PassState s;
  s.depth_write = false;
  s.cull = false;
  s.blend = true;
  s.blend_src = GL_ONE;
  s.blend_dst = GL_ONE_MINUS_SRC_ALPHA;
  return s;
}();
// The scene's copy onto the output.
inline constexpr PassState POST = [] {
  PassState s;
  s.target = PassTarget::Output;
  s.depth_test = false;
  s.cull = false;
  return s;
}();
// The output as a frame leaves it for the overlay, and as it is cleared while the programs are
// built: depth testing on, blending and face culling off.
inline constexpr PassState OUTPUT = [] {
  PassState s;
  s.target = PassTarget::Output;
  s.cull = false;
  return s;
}();

}  // namespace pass
}  // namespace eng::gl
