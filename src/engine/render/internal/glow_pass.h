#pragma once
// The soft glow around glowing surfaces (flames, lit windows, a beam, lamps): one halo quad per
// glowing instance, added over the frame after the opaque surfaces and the sky. Round and long
// things (a flame, a beam's rod) take a quad facing the camera around their long axis with a
// capsule's falloff; flat things (a window, a plate, a disc) take a quad in their own plane with
// a rounded rectangle's falloff, so that a window's light spills onto the wall around it. Each
// quad lies through its surface's centre and is depth tested: the surface itself and whatever
// stands in front of it hide the halo there, so the glow lies only around it, never over it.
//
// The halos are graded colours added in the 8-bit target, a few pixels each: far cheaper on a
// software rasterizer than a blurred copy of the frame.
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/render/internal/color_grade.h"
#include "engine/render/internal/gl_objects.h"
#include "engine/render/internal/gl_program.h"
#include "engine/render/internal/scene_collector.h"

namespace eng {

// A halo as it goes into the instance texture.
struct GlowHalo {
  glm::vec3 centre{0.0f};
  bool flat = false;  // in the surface's plane; otherwise facing the camera around `axis`
  glm::vec3 axis{0.0f, 1.0f, 0.0f};  // unit: the long axis, or the plane's first direction
  float along = 0.0f;                // half the bright part's length along `axis`
  glm::vec3 across{0.0f};            // flat: the plane's second direction, unit
  float width = 0.0f;                // flat: half its width along `across`; else its radius
  glm::vec3 color{0.0f};             // screen colour added at full strength
  float reach = 0.0f;                // metres from the bright part out to where the glow ends
};

// The halos of one frame, worked out on the CPU (no GL): which surfaces glow, their shapes and
// their screen colours. Separate from the drawing so that it can be tested headless.
struct GlowFrame {
  // `view_proj` culls the halos outside the view; `eye` is the camera's place, `fog_density`
  // dims the halos with distance as the fog dims their surfaces.
  void gather(const FrameScene& scene, const std::vector<RegisteredMesh>& meshes,
              const std::vector<Material>& materials, const glm::mat4& view_proj,
              const glm::vec3& eye, const ColorGrade& grade, float fog_density);

  std::vector<GlowHalo> halos;
};

namespace gl {

class GlowPass {
 public:
  static constexpr int RECORD = 4;  // texels of the instance texture a halo

  // Puts the program on the queue that builds the renderer's programs.
  void queue(ProgramQueue& programs);
  // Once the queue has linked it: its samplers and uniforms.
  void set_up(GLint instance_unit);
  // The halos' records, appended to the frame's instance texels; remembers where they start.
  void put(const std::vector<GlowHalo>& halos, std::vector<glm::vec4>& texels);
  // Adds the halos into the bound target (its depth filled by the opaque surfaces), in the state
  // of pass::GLOW (pass_state.h): additive, both faces, depth writes off. Returns the draws made.
  int draw(GLuint empty_vao);

 private:
  Program prog_;
  GLint u_first_ = -1;
  GLint first_ = 0;
  GLsizei count_ = 0;
};

}  // namespace gl
}  // namespace eng
