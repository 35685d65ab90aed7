#pragma once
// Text signs: placed in the label atlas, kept to those the view can see, their records in the
// instance texture and one instanced draw an atlas page.
#include <vector>

#include "engine/render/internal/color_grade.h"
#include "engine/render/internal/frustum.h"
#include "engine/render/internal/label_atlas.h"
#include "engine/render/internal/pass_state.h"
#include "engine/render/internal/programs.h"
#include "engine/render/internal/scene_collector.h"
#include "engine/render/renderer.h"

namespace eng::gl {

class LabelPass {
 public:
  // Makes the sign quad.
  void make(RenderStats& stats);
  // Places every sign of the scene in the atlas and keeps those the view can see.
  void gather(const FrameScene& scene, const Frustum& view, const ColorGrade& grade,
              RenderStats& stats);
  // Places every sign of the scene, as the first frame that sees them would.
  void place_all(const FrameScene& scene);
  // Appends the signs' records to the instance texels.
  void put(std::vector<glm::vec4>& texels);
  // The signs' state, program and quad, with `atlas` bound to unit 0.
  void begin(const Programs& programs, const PassTargets& targets, GLuint atlas) const;
  // Draws the signs gathered, a draw a page; nothing without any.
  void draw(const Programs& programs, const PassTargets& targets, RenderStats& stats) const;
  // Forgets the signs not seen since the last sweep.
  void sweep() { atlas_.sweep(); }

 private:
  // A text sign's record in the instance texture: where its quad is, its place in the atlas and
  // its colours, in the order the label shader reads them.
  struct Instance {
    glm::mat4 model;
    glm::vec4 rect;
    glm::vec4 fill;
    glm::vec4 outline;
  };
  static_assert(sizeof(Instance) == 7 * sizeof(glm::vec4));  // the label shader's RECORD

  LabelAtlas atlas_;
  Buffer quad_;
  VertexArray vao_;
  std::vector<std::vector<Instance>> pages_;
  std::vector<GLint> first_;  // by page, the texel of its first sign
};

}  // namespace eng::gl
