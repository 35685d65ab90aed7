#pragma once
// The sky: its gradient as a table by the view direction's height, its screen colours by that
// height and the chord to the sun (drawn again only when what they are made of changes), the
// field of how much of it each place sees (baked from the large solid boxes, at once or in the
// background), the ambient light it sheds, and the triangle that fills what no surface covers.
//
// Sections: the objects; the gradient and ambient; the sky field's bake; the screen colours and
// the sky's draw.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/internal/frame_uniforms.h"
#include "engine/render/internal/pass_state.h"
#include "engine/render/internal/programs.h"
#include "engine/render/internal/scene_collector.h"
#include "engine/render/internal/sky_field.h"
#include "engine/render/internal/sky_model.h"
#include "engine/render/renderer.h"

namespace eng::gl {

// The sky's screen colours: columns by the chord to the sun out to the glow's reach, rows by
// the height of the view direction.
inline constexpr int SKY_SCREEN_W = 512, SKY_SCREEN_H = 256;
// Of the sky's light, the share that still reaches a place that sees none of the sky (light
// thrown back from the ground and walls outside).
inline constexpr float SKY_HIDDEN_KEEP = 0.2f;

class SkyPass {
 public:
  SkyPass();
  ~SkyPass();
  SkyPass(const SkyPass&) = delete;
  SkyPass& operator=(const SkyPass&) = delete;

  // Makes the tables and the field's texture (open sky); false with the reason in `error`.
  [[nodiscard]] bool make(std::string& error);

  // The gradient table and the ambient light, made anew when the sky's colours change.
  void update(const Environment& env, RenderStats& stats);
  const SkyAmbient& ambient() const { return ambient_; }

  // Bakes the sky field when the world is new or its large boxes moved and rest: at once, or
  // in the background while the frames draw with the last one.
  void update_field(const FrameScene& scene, const std::vector<RegisteredMesh>& meshes,
                    bool background, RenderStats& stats);
  const SkyField& field() const { return field_; }

  // The chord to the sun at the glow's reach, from the frame's block.
  static float chord(const FrameUniforms& fu);
  // Draws the screen colours when what they are made of changed since they last were.
  void update_table(const FrameUniforms& fu, const Programs& programs, const PassTargets& targets,
                    GLuint empty_vao, RenderStats& stats);
  // The table is to be drawn anew (what it held was drawn over).
  void forget_table() { table_key_drawn_.clear(); }
  // One draw of the table's program over the table target.
  void draw_table(const Programs& programs, const PassTargets& targets, float chord,
                  GLuint empty_vao) const;
  // One draw of the sky's triangle where no surface is; within the scene's pixels `within`
  // (x, y, width, height) if given.
  void draw_sky(const Programs& programs, const PassTargets& targets, float chord_inverse,
                GLuint empty_vao, const std::array<int, 4>* within = nullptr) const;

  GLuint lut() const { return lut_.get(); }
  GLuint field_texture() const { return field_texture_.get(); }
  GLuint table_framebuffer() const { return table_fbo_.get(); }

 private:
  struct Job;
  void install_field(SkyField field, RenderStats& stats);

  Texture lut_, table_, field_texture_;
  Framebuffer table_fbo_;
  std::vector<float> table_key_, table_key_drawn_;  // what the screen colours were made from
  std::vector<glm::vec4> lut_texels_;
  Environment cached_;
  SkyAmbient ambient_;
  bool ambient_valid_ = false;
  // The field's boxes: those it was baked from, those of the last frame, and for how many
  // frames they have stood still.
  bool field_baked_ = false;
  std::uint64_t field_key_ = 0, field_last_key_ = 0;
  int field_still_ = 0;
  SkyField field_;
  std::vector<SkyBlocker> blockers_;
  std::unique_ptr<Job> job_;  // the bake under way, if any
};

}  // namespace eng::gl
