#pragma once
// The renderer's parts, each a pass or a store of its own (this folder), and the frame's
// sequence over them (renderer.cpp); the programs' first draws behind the menu are in
// program_warmup.cpp.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/camera_math.h"
#include "engine/render/internal/color_grade.h"
#include "engine/render/internal/frame_uniforms.h"
#include "engine/render/internal/glow_pass.h"
#include "engine/render/internal/gpu_mesh.h"
#include "engine/render/internal/instance_texture.h"
#include "engine/render/internal/label_pass.h"
#include "engine/render/internal/light_upload.h"
#include "engine/render/internal/pass_state.h"
#include "engine/render/internal/program_warmup.h"
#include "engine/render/internal/programs.h"
#include "engine/render/internal/render_targets.h"
#include "engine/render/internal/scene_collector.h"
#include "engine/render/internal/shadow_fit.h"
#include "engine/render/internal/shadow_pass.h"
#include "engine/render/internal/sky_pass.h"
#include "engine/render/internal/surface_batches.h"
#include "engine/render/internal/texture_cache.h"
#include "engine/render/renderer.h"

namespace eng {

struct Renderer::Impl {
  // The programs: built over the first frames (or at once), then drawn once each.
  gl::Programs programs;
  gl::ProgramQueue queue;
  bool serial_programs = false;  // a few programs a frame even where the driver has threads
  bool objects_made = false;
  bool linked = false;  // every program linked and set up
  bool ready = false;   // and drawn once, when asked
  gl::ProgramWarmup warmup;
  gl::Program count_program;  // the overdraw count's, built when first asked for
  GLint u_count_first = -1;
  std::string error;

  // What the passes share: the uniform blocks, the instance records, the scene's meshes and
  // images.
  gl::FrameBlock frame_block;
  FrameUniforms fu;
  gl::LightUpload lights;
  gl::InstanceTexture instances;
  std::vector<glm::vec4> instance_data;  // the frame's records, texel by texel
  gl::VertexArray empty_vao;
  gl::Texture white;
  std::vector<gl::GpuMesh> meshes;
  gl::TextureCache textures;
  gl::SceneTarget scene_target;

  // The passes.
  gl::SurfaceBatches surfaces;
  gl::ShadowPass shadow;
  gl::SkyPass sky;
  gl::GlowPass glow;  // the halos round glowing surfaces
  GlowFrame glow_frame;
  gl::LabelPass labels;

  SceneCollector collector;
  FrameScene scene;
  std::uint64_t frame = 0;
  std::int64_t shadow_full_redraws = 0;
  float shadow_focus_margin = 0.0f;  // the shadow map's growth for the camera's focus, metres
  RenderStats stats;

  // Makes the GL objects and queues the programs; init() also builds them all, waiting.
  bool start();
  bool init();
  bool make_objects();
  // Takes the programs' next step; true once every one is linked and set up.
  bool advance_programs(bool force_serial);
  void set_up_programs();
  void render(Node& root, int width, int height, GLuint target, const RenderSettings& options);
  // Clears the output while the programs are built or drawn once.
  void waiting_frame(Node& root, int width, int height, GLuint target,
                     const RenderSettings& options);

  // Draws the next program or two of the warm-up's plan offscreen; once the last is drawn, ready.
  void warm_up_step(GLuint target, const RenderSettings& options);
  void warm_draw(const gl::WarmDraw& w, const gl::PassTargets& targets, bool shadows);

  void prune();
  void upload_meshes();
  void upload_instances();
  void upload_frame(const CameraMatrices& cm, const ShadowView& sun_view, bool shadows,
                    const ColorGrade& grade);
  gl::SurfaceInputs surface_inputs(bool shadows) const;
  gl::SurfaceDraw surface_draw() {
    return {programs, textures, meshes, collector.materials(), stats};
  }
  void main_pass(const gl::PassTargets& targets, bool shadows, bool glows, bool prepass);
  // The sky over the scene target of width x height, where it can show.
  void draw_sky(int width, int height, const gl::PassTargets& targets);
  void count_pass(const gl::PassTargets& targets, bool prepass);
  void post_pass(const gl::PassTargets& targets);
  // Whether the bound output `out` is multisampled (the closing copy is then a draw): asked of
  // GL only for a target not met just before.
  bool output_multisampled(const gl::PassTargets::Target& out);
  gl::PassTargets::Target output;
  bool output_known = false;
  bool output_samples = false;
  // The closing copy's state and program, reading `color`.
  void begin_post(const gl::PassTargets& targets, GLuint color) const;
};

}  // namespace eng
