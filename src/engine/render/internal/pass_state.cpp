/*
 * Turns a PassState into GL calls, setting every switch on or off outright so that none carries
 * over from the pass before.
 */
#include "engine/render/internal/pass_state.h"

namespace eng::gl {
namespace {

void enable(GLenum cap, bool on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

}  // namespace

void apply(const PassState& s, const PassTargets& targets) {
  const PassTargets::Target& t = targets[s.target];
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glViewport(0, 0, t.width, t.height);
  enable(GL_DEPTH_TEST, s.depth_test);
  // The mask governs glClear too: a depth clear made under a state without depth_write changes
  // nothing.
  glDepthMask(s.depth_write ? GL_TRUE : GL_FALSE);
  glDepthFunc(s.depth_func);
  enable(GL_BLEND, s.blend);
  // Factors left from an earlier pass have no effect while blending is off.
  if (s.blend) glBlendFunc(s.blend_src, s.blend_dst);
  enable(GL_CULL_FACE, s.cull);
  glCullFace(s.cull_face);
  glFrontFace(s.front_face);
  const GLboolean c = s.color_write ? GL_TRUE : GL_FALSE;
  glColorMask(c, c, c, c);
  enable(GL_POLYGON_OFFSET_FILL, s.polygon_offset);
  if (s.polygon_offset) glPolygonOffset(s.offset_factor, s.offset_units);
  enable(GL_SCISSOR_TEST, s.scissor);
  if (s.scissor) glScissor(s.scissor_box[0], s.scissor_box[1], s.scissor_box[2], s.scissor_box[3]);
}

}  // namespace eng::gl
