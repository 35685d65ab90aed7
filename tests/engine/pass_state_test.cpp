// Each pass's state, applied after any other, is what the driver then holds: no piece of it is
// left over from the pass before (the warm-up and the frame draw in different orders).
#include <gtest/gtest.h>

#include "engine/render/internal/pass_state.h"
#include "render_fixture.h"

namespace {

class PassStates : public RenderFixture {};

// Has room for one integer, so it suits only state with a single value; the viewport and the
// colour mask are read into arrays of four instead.
GLint get(GLenum name) {
  GLint v = 0;
  glGetIntegerv(name, &v);
  return v;
}

// Runs every ordered pair of the ten passes, each after itself included, so 100 rounds, and
// compares the driver's state with the fields of the second pass.
TEST_F(PassStates, EachPassSetsAllItsStateWhateverCameBefore) {
  namespace pass = eng::gl::pass;
  const struct {
    const char* name;
    eng::gl::PassState state;
  } passes[] = {{"shadow", pass::SHADOW},
                {"sky table", pass::SKY_TABLE},
                {"prepass", pass::DEPTH_PREPASS},
                {"opaque", pass::OPAQUE_SURFACES},
                {"sky", pass::SKY},
                {"glow", pass::GLOW},
                {"blended", pass::BLENDED_SURFACES},
                {"labels", pass::LABELS},
                {"post", pass::POST},
                {"output", pass::OUTPUT}};
  // Each target has its own size, so a viewport left from a pass with another target shows up in
  // the width and height.
  eng::gl::PassTargets targets;
  targets[eng::gl::PassTarget::Scene] = {0, 8, 6};
  targets[eng::gl::PassTarget::ShadowMap] = {0, 16, 16};
  targets[eng::gl::PassTarget::SkyTable] = {0, 4, 2};
  targets[eng::gl::PassTarget::Output] = {0, 10, 12};
  eng::gl::PassState cut = pass::SHADOW;  // a part: the scissor on
  cut.scissor = true;
  cut.scissor_box = {1, 2, 3, 4};
  // The scissored state goes first in each round, so a scissor that neither later pass turns off
  // is still on when the checks read it.
  for (const auto& before : passes) {
    for (const auto& p : passes) {
      SCOPED_TRACE(std::string(before.name) + " then " + p.name);
      eng::gl::apply(cut, targets);
      eng::gl::apply(before.state, targets);
      eng::gl::apply(p.state, targets);
      const eng::gl::PassState& s = p.state;
      const auto& t = targets[s.target];
      GLint viewport[4] = {};
      glGetIntegerv(GL_VIEWPORT, viewport);
      EXPECT_EQ(viewport[2], t.width);
      EXPECT_EQ(viewport[3], t.height);
      EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) != 0, s.depth_test);
      EXPECT_EQ(get(GL_DEPTH_WRITEMASK) != 0, s.depth_write);
      EXPECT_EQ(GLenum(get(GL_DEPTH_FUNC)), s.depth_func);
      EXPECT_EQ(glIsEnabled(GL_BLEND) != 0, s.blend);
      // The blend factors have no effect while blending is off, so they are compared only for
      // passes that blend.
      if (s.blend) {
        EXPECT_EQ(GLenum(get(GL_BLEND_SRC_RGB)), s.blend_src);
        EXPECT_EQ(GLenum(get(GL_BLEND_DST_RGB)), s.blend_dst);
      }
      EXPECT_EQ(glIsEnabled(GL_CULL_FACE) != 0, s.cull);
      // Unlike the blend factors, the culled face and the winding are compared even when culling
      // is off, so applying a pass must set them regardless.
      EXPECT_EQ(GLenum(get(GL_CULL_FACE_MODE)), s.cull_face);
      EXPECT_EQ(GLenum(get(GL_FRONT_FACE)), s.front_face);
      GLboolean mask[4] = {};
      glGetBooleanv(GL_COLOR_WRITEMASK, mask);
      EXPECT_EQ(mask[0] != 0 && mask[3] != 0, s.color_write);
      EXPECT_EQ(glIsEnabled(GL_POLYGON_OFFSET_FILL) != 0, s.polygon_offset);
      EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST) != 0, s.scissor);
    }
  }
}

}  // namespace
