#pragma once
// The frame's surfaces grouped for drawing: opaque batches of one mesh and material (near ones
// first), the sun's casters by mesh, and transparent runs far to near; their records in the
// instance texture, and the draws themselves.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/internal/frustum.h"
#include "engine/render/internal/gpu_mesh.h"
#include "engine/render/internal/programs.h"
#include "engine/render/internal/scene_collector.h"
#include "engine/render/internal/shadow_fit.h"
#include "engine/render/internal/texture_cache.h"

namespace eng::gl {

struct ShadowBatch {
  std::vector<std::uint32_t> items;
  GLint first = 0;  // texel of the first instance in the instance texture
};

// The textures every surface program reads besides its own albedo.
struct SurfaceInputs {
  GLuint shadow_map = 0;  // 0 without shadows
  GLuint light_grid = 0, sky_lut = 0, sky_field = 0;
};
// Binds them to their units; leaves the albedo's unit active.
void bind_surface_inputs(const SurfaceInputs& in);

// What drawing a surface takes, and the program and material last set, so that a batch of the
// same sets neither again.
struct SurfaceDraw {
  const Programs& programs;
  TextureCache& textures;
  const std::vector<GpuMesh>& meshes;
  const std::vector<Material>& materials;
  RenderStats& stats;
  GLuint bound_program = 0;
  std::uint64_t last_material = ~0ull;

  void draw(std::uint32_t mesh, std::uint32_t material, int variant, GLint first, GLsizei count,
            bool backdrop);
};

// What lights reach where this frame, so that a surface out of their reach takes a program
// without their work: the spot light the surface programs draw (its cone and range), and the
// distance from the eye within which the sun's shadow falls.
struct LightReach {
  bool spot = false;  // a spot light with some light, within the view
  glm::vec3 spot_position{0.0f}, spot_axis{0.0f, 0.0f, -1.0f};
  float spot_cos = -1.0f, spot_sin = 0.0f, spot_range = 0.0f;
  glm::vec4 spot_screen{-1.0f, -1.0f, 1.0f, 1.0f};  // where its light can show: x0, y0, x1, y1
  float shadow_reach = 0.0f;                        // 0 without the sun's shadow
  glm::vec3 eye{0.0f};

  // The spot the surface programs draw (the first of the lights the frame puts up that is one)
  // as the view (its view-projection) sees it, and the shadows' reach from the eye.
  static LightReach of(const std::vector<LightItem>& lights, std::size_t drawn, float shadow_reach,
                       const glm::vec3& eye, const glm::mat4& view_proj);
  // VARIANT_SPOT and VARIANT_SHADOW, where either may fall within the bounding sphere.
  int variant_bits(const glm::vec3& centre, float radius) const;
};

class SurfaceBatches {
 public:
  // Forgets every batch (the materials and meshes they name are gone).
  void clear();
  // One caster list a mesh.
  void fit_meshes(std::size_t meshes);
  // Sorts the scene's draws into batches, casters and runs: the view's, and the casters inside
  // the sun's box when there is one.
  // A batch of instances holds those of one variant: the lights' reach splits it.
  void gather(const FrameScene& scene, const std::vector<Material>& materials, const Frustum& view,
              const ShadowView* sun_view, const LightReach& reach);
  // Appends every batch's, caster's and run's records to the instance texels; a fading
  // surface's carries `dither_shift` (the frame's shift of its dither pattern) with its fade.
  void put(const FrameScene& scene, std::vector<glm::vec4>& texels, std::uint32_t dither_shift);

  // The depth of the opaque batches that hide others, before any is shaded: those of the near
  // band but the fading ones (whose dither discards). Near surfaces are most of what hides
  // others; the farther ones, drawn near to far after them, seldom overlap, and their depth
  // would cost more than the shading it spares.
  void draw_depth(const Programs& programs, const std::vector<GpuMesh>& meshes,
                  RenderStats& stats) const {
    draw_positions(programs.prepass.get(), programs.u_prepass_first, false, meshes, stats);
  }
  // Every opaque batch, or those draw_depth draws, through a program that reads the vertex
  // positions and records alone (its u_first at u_first).
  void draw_positions(GLuint program, GLint u_first, bool every, const std::vector<GpuMesh>& meshes,
                      RenderStats& stats) const;
  // On a target of width x height: a backdrop the spot reaches takes its light only where the
  // spot can show on the screen.
  void draw_opaque(SurfaceDraw& draw, int width, int height) const;
  void draw_transparent(SurfaceDraw& draw) const;
  bool has_transparent() const { return !runs_.empty(); }
  const std::vector<ShadowBatch>& shadow_batches() const { return shadow_batches_; }

 private:
  struct Batch {
    std::uint32_t mesh = 0, material = 0;
    int variant = 0;
    std::vector<std::uint32_t> items;
    float nearest = 0.0f;
    float radius = 0.0f;  // the largest of its instances
    int band = 0;         // the distance band it is drawn in
    GLint first = 0;
  };
  struct Run {  // consecutive transparent surfaces of one mesh and material
    std::uint32_t mesh, material;
    GLint first;
    GLsizei count;
    int variant;
  };

  LightReach reach_;
  std::unordered_map<std::uint64_t, std::uint32_t> batch_of_;  // (mesh, variant, material)
  std::vector<Batch> batches_;
  std::vector<std::uint32_t> order_;         // batches with instances, nearest first
  std::vector<ShadowBatch> shadow_batches_;  // by mesh id
  std::vector<std::pair<float, std::uint32_t>> transparent_;  // distance, item
  std::vector<Run> runs_;
};

}  // namespace eng::gl
