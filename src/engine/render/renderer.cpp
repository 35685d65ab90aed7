#include "engine/render/renderer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/camera_math.h"
#include "engine/render/internal/color_grade.h"
#include "engine/render/internal/frame_uniforms.h"
#include "engine/render/internal/gl_objects.h"
#include "engine/render/internal/gl_program.h"
#include "engine/render/internal/glow_pass.h"
#include "engine/render/internal/gpu_mesh.h"
#include "engine/render/internal/instance_texture.h"
#include "engine/render/internal/label_atlas.h"
#include "engine/render/internal/light_grid.h"
#include "engine/render/internal/render_targets.h"
#include "engine/render/internal/scene_collector.h"
#include "engine/render/internal/shader_sources.h"
#include "engine/render/internal/shadow_fit.h"
#include "engine/render/internal/sky_field.h"
#include "engine/render/internal/sky_model.h"

namespace eng {
namespace {

constexpr std::uint64_t PRUNE_EVERY = 600;  // frames between looks for materials gone unused

// Texture units of the surface program; the instance texture's serves every instanced program.
constexpr GLint UNIT_ALBEDO = 0, UNIT_SHADOW = 1, UNIT_GRID = 2, UNIT_SKY = 3, UNIT_INSTANCES = 4;
constexpr int SKY_LUT_SIZE = 1024;  // texels from straight down to straight up
// The sky's screen colours: columns by the chord to the sun out to the glow's reach, rows by
// the height of the view direction.
constexpr int SKY_SCREEN_W = 512, SKY_SCREEN_H = 256;
constexpr GLint UNIT_SKY_SCREEN = 5, UNIT_SKY_FIELD = 6;
// Of the sky's light, the share that still reaches a place that sees none of the sky (light
// thrown back from the ground and walls outside).
constexpr float SKY_HIDDEN_KEEP = 0.2f;
// Only surfaces this large (bounding radius, metres) stop the sky's light: a house, a wall, a
// hedge, a door; not the hero, a crate or the small things that move about.
constexpr float SKY_BLOCKER_RADIUS = 0.75f;
// The share of the ground a face looks at that the sun lights, for the light it throws back.
constexpr float SUNLIT_GROUND = 0.4f;
// After the solid boxes move (a door swings) the field is baked again once they have stood
// still this many frames.
constexpr int SKY_SETTLE_FRAMES = 8;
// Rows of the sky field a frame bakes in the background where no thread can be had.
constexpr int SKY_ROWS_PER_FRAME = 4;
// The surface program's variants, by bit.
constexpr int VARIANT_TEXTURED = 1, VARIANT_GLOSSY = 2, VARIANT_FADE = 4, VARIANTS = 5;
// The shadow map's square moves in steps of this many texels, so that it can be kept while the
// camera turns or walks a little.
constexpr int SHADOW_SNAP_TEXELS = 64;
// The anisotropic filtering extension's names (GLES 3 headers may lack them).
constexpr GLenum TEXTURE_MAX_ANISOTROPY = 0x84FE, MAX_TEXTURE_MAX_ANISOTROPY = 0x84FF;
// Surfaces this large are the backdrop (the ground, the cave's shell): seen at a grazing angle
// across the whole view, their textures are filtered along the slant where the driver can.
constexpr float BACKDROP_RADIUS = 25.0f;
constexpr float GROUND_ANISOTROPY = 8.0f;
// Programs a frame builds (or hands to a driver that builds them on its own threads).
constexpr int PROGRAMS_PER_FRAME = 2;

// The driver's largest anisotropy, or 0 without the extension.
float max_anisotropy() {
  GLint n = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  for (GLint i = 0; i < n; ++i) {
    const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (name && (std::strcmp(name, "GL_EXT_texture_filter_anisotropic") == 0 ||
                 std::strcmp(name, "GL_ARB_texture_filter_anisotropic") == 0)) {
      GLfloat most = 0.0f;
      glGetFloatv(MAX_TEXTURE_MAX_ANISOTROPY, &most);
      return most >= 1.0f ? most : 0.0f;
    }
  }
  return 0.0f;
}

// Smooth or metal surfaces take the program with highlights; the rest, the diffuse path alone.
int variant_of(const Material& m) {
  return (m.albedo_texture ? VARIANT_TEXTURED : 0) |
         (m.roughness < 0.6f || m.metallic > 0.05f ? VARIANT_GLOSSY : 0);
}

// CPU time of the calling thread, so that waits on the GPU do not count as work.
double thread_ms() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
#else
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
#endif
}

struct Frustum {
  std::array<glm::vec4, 6> planes;

  explicit Frustum(const glm::mat4& m) {
    auto row = [&m](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
              row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  }
  bool sees(const glm::vec3& c, float r) const {
    for (const glm::vec4& p : planes)
      if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

// A text sign's record in the instance texture: where its quad is, its place in the atlas and its
// colours, in the order the label shader reads them.
struct LabelInstance {
  glm::mat4 model;
  glm::vec4 rect;
  glm::vec4 fill;
  glm::vec4 outline;
};
static_assert(sizeof(LabelInstance) == 7 * sizeof(glm::vec4));  // the label shader's RECORD

// Writes `value` into the uniform buffer only when it differs from what the buffer holds.
template <class T>
void upload_if_changed(GLuint buffer, const T& value, T& uploaded, bool& valid, int& uploads) {
  if (valid && std::memcmp(&value, &uploaded, sizeof(T)) == 0) return;
  glBindBuffer(GL_UNIFORM_BUFFER, buffer);
  // A fresh store, so that the driver need not wait for the draws that read the old one.
  glBufferData(GL_UNIFORM_BUFFER, sizeof(T), &value, GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  uploaded = value;
  valid = true;
  ++uploads;
}

bool same_sky(const Environment& a, const Environment& b) {
  return a.sky_top_color == b.sky_top_color && a.sky_horizon_color == b.sky_horizon_color &&
         a.sky_curve == b.sky_curve && a.ground_bottom_color == b.ground_bottom_color &&
         a.ground_horizon_color == b.ground_horizon_color && a.ambient_energy == b.ambient_energy;
}

float longest_axis(const glm::mat4& m) {
  return std::max(
      {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

}  // namespace

struct Renderer::Impl {
  struct Batch {
    std::uint32_t mesh = 0, material = 0;
    int variant = 0;
    std::vector<std::uint32_t> items;
    float nearest = 0.0f;
    float radius = 0.0f;  // the largest of its instances
    int band = 0;         // the distance band it is drawn in
    GLint first = 0;      // texel of the first instance in the instance texture
  };
  struct SurfaceProgram {
    gl::Program prog;
    GLint u_uv_scale = -1, u_albedo = -1, u_emission = -1, u_surface = -1, u_first = -1;
  };
  struct ShadowBatch {
    std::vector<std::uint32_t> items;
    GLint first = 0;
  };
  struct Run {  // consecutive transparent surfaces of one mesh and material
    std::uint32_t mesh, material;
    GLint first;
    GLsizei count;
    bool fading;
  };

  bool ready = false;  // every program linked and set up (and drawn once, when asked)
  bool linked = false;  // every program linked and set up
  // The first draw of each program, into a few offscreen pixels behind the menu (warm_up_step).
  struct WarmDraw {
    // Besides the programs, the first uploads that make the driver build code of its own (an
    // image's mip levels are drawn by a program of the driver's): the scene's textures and its
    // signs, each in a frame to itself.
    enum Kind { Image, SignMips, Signs, Surface, Depth, SkyScreen, Sky, Glow, Label, Post } kind = Surface;
    int variant = 0;
    bool blend = false;     // a transparent surface's
    bool backdrop = false;  // the ground's texture, filtered along the slant
    std::shared_ptr<const Texture> albedo;  // a textured surface's, of the scene's own
  };
  bool warm_wanted = false;  // started without waiting: each program is drawn once first
  bool warm_planned = false;
  std::vector<WarmDraw> warm_draws;
  std::size_t warm_next = 0;
  gl::SceneTarget warm_target;
  gl::GpuMesh warm_mesh;
  gl::Texture warm_label;
  bool objects_made = false;
  gl::ProgramQueue programs;
  bool serial_programs = false;  // a few programs a frame even where the driver has threads
  std::string error;
  float anisotropy = 0.0f;  // the driver's largest; 0 without the extension
  std::unordered_set<GLuint> slanted;  // textures given anisotropic filtering already

  std::array<SurfaceProgram, VARIANTS> surface;  // by variant
  gl::Program depth_prog, sky_prog, sky_screen_prog, label_prog, post_prog;
  GLint u_sky_table = -1, u_sky_chord_inverse = -1;
  gl::Texture sky_screen;
  gl::Framebuffer sky_screen_fbo;
  std::vector<float> sky_key, sky_key_drawn;  // what the sky's screen colours were made from
  GLint u_light_view_proj = -1, u_depth_first = -1;
  GLint u_label_first = -1;

  gl::Buffer frame_ubo, lights_ubo, colors_ubo, quad;
  gl::InstanceTexture instances;
  gl::VertexArray empty_vao, label_vao;
  gl::Texture white, grid_texture, sky_lut, sky_field_texture;
  // The sky field's boxes: those it was baked from, those of the last frame, and for how many
  // frames they have stood still.
  bool sky_field_baked = false;
  std::uint64_t sky_field_key = 0, sky_field_last_key = 0;
  int sky_field_still = 0;
  SkyField sky_field;
  std::vector<SkyBlocker> sky_blockers;
  struct SkyJob {
    explicit SkyJob(std::vector<SkyBlocker> b) : blockers(std::move(b)) {}
    ~SkyJob() {
      if (thread.joinable()) thread.join();
    }
    // Laying out the solid space is work too: done where the rows are baked.
    SkyBake& start() {
      if (!bake) bake.emplace(blockers);
      return *bake;
    }
    std::vector<SkyBlocker> blockers;
    std::optional<SkyBake> bake;
    std::thread thread;  // none where threads cannot be had: the frames step the bake
    std::atomic<bool> finished{false};
    std::chrono::steady_clock::time_point begun;
  };
  std::unique_ptr<SkyJob> sky_job;  // the bake under way, if any
  int grid_w = 0, grid_h = 0;
  std::vector<std::uint8_t> grid_uploaded;
  std::vector<glm::vec4> sky_texels;
  gl::SceneTarget scene_target;
  gl::ShadowMap shadow;
  // What the shadow map holds: its view, its size and its casters (mesh, then model), so that a
  // frame where none of that changed draws no shadow.
  bool shadow_valid = false;
  glm::mat4 shadow_drawn_view{0.0f};
  int shadow_drawn_size = 0;
  std::vector<float> casters, casters_drawn;
  // Where the lights stood when the grid and their places went up.
  std::vector<float> light_layout, light_layout_uploaded;
  bool lights_placed = false;

  gl::GlowPass glow;  // the halos round glowing surfaces
  GlowFrame glow_frame;
  SceneCollector collector;
  FrameScene scene;
  LightGrid grid;
  LabelAtlas labels;
  std::vector<gl::GpuMesh> meshes;
  std::unordered_map<std::uint64_t, gl::Texture> textures;  // by Texture::id

  std::unordered_map<std::uint64_t, std::uint32_t> batch_of;  // (mesh, material) to batch
  std::vector<Batch> batches;
  std::vector<std::uint32_t> order;         // batches with instances, nearest first
  std::vector<ShadowBatch> shadow_batches;  // by mesh id
  std::vector<std::pair<float, std::uint32_t>> transparent;  // distance, item
  std::vector<Run> runs;
  std::vector<glm::vec4> instance_data;  // the frame's records, texel by texel
  std::vector<std::vector<LabelInstance>> label_pages;
  std::vector<GLint> label_first;  // by page, the texel of its first sign
  std::vector<std::uint8_t> texels;  // upload scratch

  FrameUniforms fu, fu_uploaded;
  LightUniforms lu{};
  std::vector<std::size_t> spots;  // the lights in the spot slots
  LightColors lc{}, lc_uploaded{};
  bool fu_valid = false, lc_valid = false;
  Environment sky_cached;
  SkyAmbient ambient;
  bool ambient_valid = false;
  std::uint64_t frame = 0;
  GLuint bound_program = 0;  // of the surface programs, in the pass being drawn
  RenderStats stats;

  // Makes the GL objects and queues the programs; init() also builds them all, waiting.
  bool start();
  bool init();
  bool make_objects();
  // Takes the programs' next step; true once every one is linked and set up.
  bool advance_programs(bool force_serial);
  void set_up_programs();
  // What the first draws are to be: every program, in each state the collected scene draws it.
  void plan_warm_up(GLuint target, const RenderSettings& settings);
  // Draws the next program or two of the plan offscreen; once the last is drawn, ready.
  void warm_up_step(GLuint target, const RenderSettings& settings);
  void warm_draw(const WarmDraw& w, bool shadows);
  void render(Node& root, int width, int height, GLuint target, const RenderSettings& settings);

  void prune();
  void upload_meshes();
  GLuint texture_for(const Texture& t);
  void gather(const Frustum& view, const ShadowView* sun_view, const glm::vec3& eye);
  void gather_labels(const Frustum& view, const ColorGrade& grade);
  void upload_instances();
  void upload_lights();
  void draw_batch(std::uint32_t mesh, std::uint32_t material, int variant, GLint first,
                  GLsizei count, std::uint64_t& last_material, bool backdrop = false);
  void draw_labels();
  void update_sky(const Environment& env);
  // Bakes the sky field when the world is new or its large boxes moved and rest: at once, or
  // in the background while the frames draw with the last one.
  void update_sky_field(bool background);
  void install_sky_field(SkyField field);
  float sky_chord() const;
  void sky_screen_pass();
  void upload_frame(const CameraMatrices& cm, const ShadowView& sun_view, bool shadows,
                    const ColorGrade& grade);
  struct ShadowWork {
    enum Kind { Keep, Part, Full } kind = Full;
    int x = 0, y = 0, w = 0, h = 0;  // the part's texels
  };
  ShadowWork shadow_work(const ShadowView& sun_view);
  void shadow_pass(const ShadowView& sun_view, const ShadowWork& work);
  void bind_surface_inputs(bool shadows);
  void main_pass(int width, int height, bool shadows, bool glows);
  void post_pass(GLuint target, int width, int height);
};

bool Renderer::Impl::start() {
  // With the shadow edge averaged over each quad of pixels where the derivatives allow it.
  static const char* const averaged[VARIANTS] = {
      "#define QUAD_AVERAGE\n", "#define QUAD_AVERAGE\n#define TEXTURED\n",
      "#define QUAD_AVERAGE\n#define GLOSSY\n",
      "#define QUAD_AVERAGE\n#define TEXTURED\n#define GLOSSY\n",
      "#define QUAD_AVERAGE\n#define TEXTURED\n#define GLOSSY\n#define FADE\n"};
  static const char* const plain[VARIANTS] = {
      "", "#define TEXTURED\n", "#define GLOSSY\n", "#define TEXTURED\n#define GLOSSY\n",
      "#define TEXTURED\n#define GLOSSY\n#define FADE\n"};
  static const bool fine = gl::fine_derivatives();
  const char* const* defines = fine ? averaged : plain;
  programs = gl::ProgramQueue{};
  ready = linked = false;
  warm_wanted = true;
  warm_planned = false;
  warm_draws.clear();
  warm_next = 0;
  error.clear();
  // The surface variants first, the most and the dearest; the rest after.
  for (int v = 0; v < VARIANTS; ++v)
    programs.add(surface[std::size_t(v)].prog, shaders::MESH_VS, shaders::MESH_FS, defines[v]);
  programs.add(depth_prog, shaders::DEPTH_VS, shaders::DEPTH_FS);
  programs.add(sky_prog, shaders::SKY_DIR_VS, shaders::SKY_FS);
  programs.add(sky_screen_prog, shaders::SKY_VS, shaders::SKY_SCREEN_FS);
  programs.add(label_prog, shaders::LABEL_VS, shaders::LABEL_FS);
  programs.add(post_prog, shaders::POST_VS, shaders::POST_FS);
  glow.queue(programs);
  if (!make_objects()) return false;
  objects_made = true;
  return true;
}

bool Renderer::Impl::init() {
  if (!start()) return false;
  warm_wanted = false;  // it waited for its programs: the scene is drawn at once
  if (!programs.finish()) {
    error = programs.error();
    return false;
  }
  set_up_programs();
  return true;
}

bool Renderer::Impl::advance_programs(bool force_serial) {
  if (ready) return true;
  if (linked) return false;  // drawing each program once first
  if (!objects_made || programs.failed()) return false;
  programs.step(PROGRAMS_PER_FRAME, force_serial);
  stats.programs_linked = programs.linked_last_step();
  if (programs.failed()) {
    error = programs.error();
    return false;
  }
  if (programs.waiting() > 0) return false;
  set_up_programs();
  return ready;
}

void Renderer::Impl::set_up_programs() {
  for (int v = 0; v < VARIANTS; ++v) {
    SurfaceProgram& sp = surface[std::size_t(v)];
    const GLuint p = sp.prog.get();
    glUseProgram(p);
    sp.u_uv_scale = glGetUniformLocation(p, "u_uv_scale");
    sp.u_albedo = glGetUniformLocation(p, "u_albedo");
    sp.u_emission = glGetUniformLocation(p, "u_emission");
    sp.u_surface = glGetUniformLocation(p, "u_surface");
    sp.u_first = glGetUniformLocation(p, "u_first");
    glUniform1i(glGetUniformLocation(p, "u_instances"), UNIT_INSTANCES);
    glUniform1i(glGetUniformLocation(p, "u_albedo_map"), UNIT_ALBEDO);
    glUniform1i(glGetUniformLocation(p, "u_shadow_map"), UNIT_SHADOW);
    glUniform1i(glGetUniformLocation(p, "u_light_grid"), UNIT_GRID);
    glUniform1i(glGetUniformLocation(p, "u_sky_lut"), UNIT_SKY);
    glUniform1i(glGetUniformLocation(p, "u_sky_field"), UNIT_SKY_FIELD);
  }
  glow.set_up(UNIT_INSTANCES);
  glUseProgram(sky_prog.get());
  glUniform1i(glGetUniformLocation(sky_prog.get(), "u_sky_screen"), UNIT_SKY_SCREEN);
  u_sky_chord_inverse = glGetUniformLocation(sky_prog.get(), "u_chord_inverse");
  glUseProgram(sky_screen_prog.get());
  glUniform1i(glGetUniformLocation(sky_screen_prog.get(), "u_sky_lut"), UNIT_SKY);
  u_sky_table = glGetUniformLocation(sky_screen_prog.get(), "u_table");
  glUseProgram(depth_prog.get());
  u_light_view_proj = glGetUniformLocation(depth_prog.get(), "u_light_view_proj");
  u_depth_first = glGetUniformLocation(depth_prog.get(), "u_first");
  glUniform1i(glGetUniformLocation(depth_prog.get(), "u_instances"), UNIT_INSTANCES);
  glUseProgram(label_prog.get());
  glUniform1i(glGetUniformLocation(label_prog.get(), "u_atlas"), 0);
  u_label_first = glGetUniformLocation(label_prog.get(), "u_first");
  glUniform1i(glGetUniformLocation(label_prog.get(), "u_instances"), UNIT_INSTANCES);
  glUseProgram(post_prog.get());
  glUniform1i(glGetUniformLocation(post_prog.get(), "u_scene"), 0);
  glUseProgram(0);
  linked = true;
  ready = !warm_wanted;
}

void Renderer::Impl::plan_warm_up(GLuint target, const RenderSettings& settings) {
  warm_planned = true;
  warm_draws.clear();
  warm_next = 0;
  // Every surface variant as the opaque pass draws it (the ground's own texture apart, filtered
  // along the slant), and as the transparent pass draws those the scene has; textured ones with
  // a texture of the scene's where it has one.
  auto warm_of = [](WarmDraw::Kind kind) {
    WarmDraw w;
    w.kind = kind;
    return w;
  };
  auto add = [this](const WarmDraw& w) {
    for (const WarmDraw& o : warm_draws)
      if (o.kind != WarmDraw::Image && o.kind == w.kind && o.variant == w.variant && o.blend == w.blend &&
          o.backdrop == w.backdrop)
        return;
    warm_draws.push_back(w);
  };
  std::array<std::shared_ptr<const Texture>, VARIANTS> texture_of{};
  std::unordered_set<const Texture*> textures_seen;
  for (const DrawItem& d : scene.draws) {
    const Material& m = collector.materials()[d.material];
    if (m.albedo_texture && textures_seen.insert(m.albedo_texture.get()).second) {
      WarmDraw w = warm_of(WarmDraw::Image);
      w.albedo = m.albedo_texture;
      warm_draws.push_back(w);
    }
  }
  warm_draws.push_back(warm_of(WarmDraw::SignMips));
  warm_draws.push_back(warm_of(WarmDraw::Signs));
  for (const DrawItem& d : scene.draws) {
    const Material& m = collector.materials()[d.material];
    const int variant = d.fade < 1.0f ? VARIANT_FADE : variant_of(m);
    WarmDraw w;
    w.variant = variant;
    w.blend = d.transparent;
    w.backdrop = !d.transparent && d.radius > BACKDROP_RADIUS && m.albedo_texture &&
                 anisotropy > 0.0f;
    if (m.albedo_texture) {
      w.albedo = m.albedo_texture;
      if (!w.backdrop && !texture_of[std::size_t(variant)])
        texture_of[std::size_t(variant)] = w.albedo;
    }
    if (w.blend || w.backdrop) add(w);
  }
  for (int v = 0; v < VARIANTS; ++v) {
    WarmDraw w;
    w.variant = v;
    w.albedo = texture_of[std::size_t(v)];
    add(w);
  }
  const bool shadows = scene.sun.found && scene.sun.shadow && settings.shadows;
  if (shadows) add(warm_of(WarmDraw::Depth));
  add(warm_of(WarmDraw::SkyScreen));
  add(warm_of(WarmDraw::Sky));
  if (settings.glow) add(warm_of(WarmDraw::Glow));
  add(warm_of(WarmDraw::Label));
  // The closing copy is a draw only onto a multisampled target.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  GLint target_samples = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &target_samples);
  if (target_samples != 0) add(warm_of(WarmDraw::Post));

  // A few pixels of the scene's own formats, one triangle over them, and a record of each kind
  // in the instance texture.
  if (!warm_target.resize(4, 4, settings.msaa_samples)) warm_draws.clear();
  MeshData tri;
  tri.vertices = {{{-1.0f, -1.0f, 0.5f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f}},
                  {{3.0f, -1.0f, 0.5f}, {0.0f, 0.0f, 1.0f}, {2.0f, 0.0f}},
                  {{-1.0f, 3.0f, 0.5f}, {0.0f, 0.0f, 1.0f}, {0.0f, 2.0f}}};
  tri.indices = {0, 1, 2};
  RenderStats unused;
  warm_mesh.upload(tri, unused);
  warm_label = gl::make_texture();
  glBindTexture(GL_TEXTURE_2D, warm_label.get());
  glTexStorage2D(GL_TEXTURE_2D, 3, GL_RG8, 4, 4);
  const std::uint8_t clear_rg[4 * 4 * 2] = {};
  for (int level = 0; level < 3; ++level)
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, 4 >> level, 4 >> level, GL_RG, GL_UNSIGNED_BYTE,
                    clear_rg);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 2);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::Impl::warm_up_step(GLuint target, const RenderSettings& settings) {
  if (!warm_planned) plan_warm_up(target, settings);
  const bool shadows = scene.sun.found && scene.sun.shadow && settings.shadows &&
                       shadow.resize(std::max(256, settings.shadow_map_size));
  // The scene's lights and sky go up as its first frame would put them (they are kept); the
  // frame's block sees the triangle straight on, and the instance texture holds one surface
  // record (the identity) and one halo.
  if (warm_next == 0 && !warm_draws.empty()) {
    upload_lights();
    update_sky(scene.environment);
  }
  FrameUniforms straight;
  glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo.get());
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), &straight, GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  fu_valid = false;  // the first frame puts its own up
  glBindBufferBase(GL_UNIFORM_BUFFER, FRAME_BLOCK, frame_ubo.get());
  glBindBufferBase(GL_UNIFORM_BUFFER, LIGHTS_BLOCK, lights_ubo.get());
  glBindBufferBase(GL_UNIFORM_BUFFER, LIGHT_COLORS_BLOCK, colors_ubo.get());
  instance_data.assign({glm::vec4(1, 0, 0, 1), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, 1, 0),
                        glm::vec4(0, 0, 0, 1)});
  glow.put(std::vector<GlowHalo>{GlowHalo{}}, instance_data);
  glActiveTexture(GL_TEXTURE0 + UNIT_INSTANCES);
  (void)instances.upload(instance_data);
  glActiveTexture(GL_TEXTURE0);

  glBindFramebuffer(GL_FRAMEBUFFER, warm_target.framebuffer());
  glViewport(0, 0, 4, 4);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  // A program or two a frame; an upload that builds the driver's own code, alone.
  auto alone = [](const WarmDraw& w) {
    return w.kind == WarmDraw::Image || w.kind == WarmDraw::SignMips ||
           w.kind == WarmDraw::Signs;
  };
  int drawn = 0, steps = 0;
  while (warm_next < warm_draws.size() && steps < PROGRAMS_PER_FRAME) {
    const WarmDraw& w = warm_draws[warm_next];
    if (steps > 0 && alone(w)) break;
    warm_draw(w, shadows);
    ++warm_next;
    ++steps;
    if (alone(w)) break;
    ++drawn;
  }
  stats.programs_warmed = drawn;
  stats.programs_warming = int(warm_draws.size() - warm_next);
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glCullFace(GL_BACK);
  if (warm_next < warm_draws.size()) return;
  // Done: what the draws wrote into is the scene's to draw anew, and their own objects go.
  shadow_valid = false;
  sky_key_drawn.clear();
  warm_target = gl::SceneTarget{};
  warm_mesh = gl::GpuMesh{};
  warm_label = gl::Texture{};
  ready = true;
}

void Renderer::Impl::warm_draw(const WarmDraw& w, bool shadows) {
  const GLuint scene_fbo = warm_target.framebuffer();
  switch (w.kind) {
    case WarmDraw::Image:  // up with its mip levels, as the first frame would put it
      (void)texture_for(*w.albedo);
      break;
    case WarmDraw::SignMips:  // the mip levels of an image like the signs' own
      glBindTexture(GL_TEXTURE_2D, warm_label.get());
      glGenerateMipmap(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, 0);
      break;
    case WarmDraw::Signs:  // every sign of the scene, as the first frame makes those it sees
      for (const LabelItem& item : scene.labels) (void)labels.place(*item.label);
      labels.finish();
      glBindTexture(GL_TEXTURE_2D, 0);
      break;
    case WarmDraw::Surface: {  // as main_pass and draw_batch draw them
      glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
      bind_surface_inputs(shadows);
      const GLuint albedo = w.albedo ? texture_for(*w.albedo) : white.get();
      glBindTexture(GL_TEXTURE_2D, albedo);
      if (w.backdrop && slanted.insert(albedo).second)
        glTexParameterf(GL_TEXTURE_2D, TEXTURE_MAX_ANISOTROPY,
                        std::min(anisotropy, GROUND_ANISOTROPY));
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LESS);
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      glFrontFace(GL_CCW);
      if (w.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
      const SurfaceProgram& sp = surface[std::size_t(w.variant)];
      glUseProgram(sp.prog.get());
      glUniform4f(sp.u_albedo, 1.0f, 1.0f, 1.0f, 1.0f);
      glUniform3f(sp.u_emission, 0.0f, 0.0f, 0.0f);
      glUniform2f(sp.u_surface, 1.0f, 0.0f);
      glUniform2f(sp.u_uv_scale, 1.0f, 1.0f);
      glUniform1i(sp.u_first, 0);
      glBindVertexArray(warm_mesh.vao.get());
      glDrawElementsInstanced(GL_TRIANGLES, warm_mesh.index_count, GL_UNSIGNED_INT, nullptr, 1);
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      break;
    }
    case WarmDraw::Depth:  // as shadow_pass, into a corner of the map (drawn whole before use)
      glBindFramebuffer(GL_FRAMEBUFFER, shadow.framebuffer());
      glViewport(0, 0, 4, 4);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LESS);
      glDepthMask(GL_TRUE);
      glUseProgram(depth_prog.get());
      glUniformMatrix4fv(u_light_view_proj, 1, GL_FALSE, glm::value_ptr(glm::mat4(1.0f)));
      glUniform1i(u_depth_first, 0);
      glEnable(GL_CULL_FACE);
      glCullFace(GL_FRONT);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.5f, 2.0f);
      glBindVertexArray(warm_mesh.vao.get());
      glDrawElementsInstanced(GL_TRIANGLES, warm_mesh.index_count, GL_UNSIGNED_INT, nullptr, 1);
      glDisable(GL_POLYGON_OFFSET_FILL);
      glCullFace(GL_BACK);
      break;
    case WarmDraw::SkyScreen:  // as sky_screen_pass, into a corner of the table (drawn anew)
      glBindFramebuffer(GL_FRAMEBUFFER, sky_screen_fbo.get());
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_CULL_FACE);
      glUseProgram(sky_screen_prog.get());
      glUniform3f(u_sky_table, float(SKY_SCREEN_W), float(SKY_SCREEN_H), 0.1f);
      glActiveTexture(GL_TEXTURE0 + UNIT_SKY);
      glBindTexture(GL_TEXTURE_2D, sky_lut.get());
      glActiveTexture(GL_TEXTURE0);
      glBindVertexArray(empty_vao.get());
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glEnable(GL_DEPTH_TEST);
      break;
    case WarmDraw::Sky:  // as main_pass draws it after the surfaces
      glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_CULL_FACE);
      glUseProgram(sky_prog.get());
      glUniform1f(u_sky_chord_inverse, 10.0f);
      glActiveTexture(GL_TEXTURE0 + UNIT_SKY_SCREEN);
      glBindTexture(GL_TEXTURE_2D, sky_screen.get());
      glActiveTexture(GL_TEXTURE0);
      glBindVertexArray(empty_vao.get());
      glDepthFunc(GL_LEQUAL);
      glDepthMask(GL_FALSE);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glDepthFunc(GL_LESS);
      glDepthMask(GL_TRUE);
      break;
    case WarmDraw::Glow:  // with depth writes off, as main_pass draws it
      glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_CULL_FACE);
      glDepthMask(GL_FALSE);
      (void)glow.draw(empty_vao.get());
      glDepthMask(GL_TRUE);
      break;
    case WarmDraw::Label:  // as draw_labels
      glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
      glEnable(GL_DEPTH_TEST);
      glUseProgram(label_prog.get());
      glBindVertexArray(label_vao.get());
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, warm_label.get());
      glDisable(GL_CULL_FACE);
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      glUniform1i(u_label_first, 0);
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, 1);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
      break;
    case WarmDraw::Post:  // as post_pass, from a colour target like the scene's
      glBindFramebuffer(GL_FRAMEBUFFER, sky_screen_fbo.get());
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_CULL_FACE);
      glUseProgram(post_prog.get());
      glBindVertexArray(empty_vao.get());
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, warm_target.color());
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glEnable(GL_DEPTH_TEST);
      break;
  }
}

bool Renderer::Impl::make_objects() {
  frame_ubo = gl::make_buffer();
  lights_ubo = gl::make_buffer();
  colors_ubo = gl::make_buffer();
  glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo.get());
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, lights_ubo.get());
  glBufferData(GL_UNIFORM_BUFFER, sizeof(LightUniforms), nullptr, GL_STATIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, colors_ubo.get());
  glBufferData(GL_UNIFORM_BUFFER, sizeof(LightColors), nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  fu_valid = lc_valid = false;
  lights_placed = false;
  shadow_valid = false;
  instances.init();

  empty_vao = gl::make_vertex_array();
  // The sign quad: corners 0..1, counter-clockwise seen from the sign's front (+z).
  const float corners[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  quad = gl::make_buffer();
  label_vao = gl::make_vertex_array();
  glBindVertexArray(label_vao.get());
  glBindBuffer(GL_ARRAY_BUFFER, quad.get());
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  gl::point_attribute(0, 2, 0, 0, stats);
  glBindVertexArray(0);

  const std::uint8_t white_px[3] = {255, 255, 255};
  white = gl::make_texture();
  glBindTexture(GL_TEXTURE_2D, white.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white_px);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  grid_texture = gl::make_texture();
  glBindTexture(GL_TEXTURE_2D, grid_texture.get());
  gl::set_clamped_filter(GL_NEAREST);
  sky_screen = gl::make_texture();
  glBindTexture(GL_TEXTURE_2D, sky_screen.get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SKY_SCREEN_W, SKY_SCREEN_H, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  gl::set_clamped_filter(GL_LINEAR);
  sky_screen_fbo = gl::make_framebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, sky_screen_fbo.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sky_screen.get(), 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    error = "the sky's colour table cannot be drawn into";
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  sky_key_drawn.clear();
  sky_lut = gl::make_texture();
  glBindTexture(GL_TEXTURE_2D, sky_lut.get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, SKY_LUT_SIZE, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
  gl::set_clamped_filter(GL_LINEAR);
  sky_field_texture = gl::make_texture();
  glBindTexture(GL_TEXTURE_2D, sky_field_texture.get());
  gl::set_clamped_filter(GL_LINEAR);
  const std::uint8_t open_sky[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, open_sky);
  sky_job.reset();
  sky_field_baked = false;
  sky_field = SkyField{};
  glBindTexture(GL_TEXTURE_2D, 0);
  anisotropy = max_anisotropy();
  slanted.clear();
  return true;
}

void Renderer::Impl::prune() {
  // After a scene is rebuilt its old materials and textures go unused: forget them all and let
  // the next walk register what is still there.
  if (frame % PRUNE_EVERY != 0 || collector.unused_materials(PRUNE_EVERY) == 0) return;
  collector.reset();
  meshes.clear();
  textures.clear();
  slanted.clear();
  batch_of.clear();
  batches.clear();
  shadow_batches.clear();
  shadow_valid = false;
}

void Renderer::Impl::upload_meshes() {
  const auto& registered = collector.meshes();
  while (meshes.size() < registered.size()) {
    meshes.emplace_back();
    meshes.back().upload(generate_mesh(registered[meshes.size() - 1].mesh), stats);
  }
  if (shadow_batches.size() < meshes.size()) shadow_batches.resize(meshes.size());
}

GLuint Renderer::Impl::texture_for(const Texture& t) {
  auto it = textures.find(t.id);
  if (it != textures.end()) return it->second.get();
  gl::Texture tex = gl::make_texture();
  glBindTexture(GL_TEXTURE_2D, tex.get());
  const bool ok = t.width > 0 && t.height > 0 &&
                  t.rgb.size() >= std::size_t(t.width) * std::size_t(t.height) * 3;
  // Stored as the sRGB bytes they are and filtered so; the surface shader turns the filtered
  // colour linear, which costs far less than decoding every texel. With alpha, so that the
  // driver can make its own mip levels.
  const int w = ok ? t.width : 1, h = ok ? t.height : 1;
  texels.assign(std::size_t(w) * std::size_t(h) * 4, 255);
  if (ok) {
    for (std::size_t i = 0, n = std::size_t(w) * std::size_t(h); i < n; ++i) {
      texels[i * 4] = t.rgb[i * 3];
      texels[i * 4 + 1] = t.rgb[i * 3 + 1];
      texels[i * 4 + 2] = t.rgb[i * 3 + 2];
    }
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  ++stats.uploads;
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Plain repeats: the images are made to tile. (Mirroring an image that does not would fold its
  // pattern into lines of symmetry across the ground and blotches where four copies meet.)
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  const GLuint id = tex.get();
  textures.emplace(t.id, std::move(tex));
  return id;
}

void Renderer::Impl::gather(const Frustum& view, const ShadowView* sun_view,
                            const glm::vec3& eye) {
  for (Batch& b : batches) b.items.clear();
  for (ShadowBatch& s : shadow_batches) s.items.clear();
  order.clear();
  transparent.clear();
  const float inv_radius = sun_view ? 1.0f / sun_view->radius : 0.0f;
  for (std::uint32_t i = 0; i < scene.draws.size(); ++i) {
    const DrawItem& d = scene.draws[i];
    // Every caster inside the map's box is drawn into it, not only those that shade the view
    // now: the map is kept while the camera turns.
    if (sun_view && d.cast_shadow) {
      const glm::vec4 p = sun_view->view_proj * glm::vec4(d.centre, 1.0f);
      const float r = d.radius * inv_radius;
      if (std::abs(p.x) <= 1.0f + r && std::abs(p.y) <= 1.0f + r && p.z <= 1.0f + r)
        shadow_batches[d.mesh].items.push_back(i);
    }
    // Faded away altogether it is not drawn, though its shadow (above) stays.
    if (d.fade <= 0.0f || !view.sees(d.centre, d.radius)) continue;
    const float dist = glm::length(d.centre - eye);
    if (d.transparent) {
      transparent.emplace_back(dist, i);
      continue;
    }
    // Fading instances batch apart: only they pay for the dither.
    const bool fading = d.fade < 1.0f;
    const std::uint64_t key =
        (std::uint64_t(d.mesh) << 32) | d.material | (fading ? 1ull << 63 : 0ull);
    auto [it, fresh] = batch_of.try_emplace(key, std::uint32_t(batches.size()));
    if (fresh) {
      batches.emplace_back();
      batches.back().mesh = d.mesh;
      batches.back().material = d.material;
      batches.back().variant =
          fading ? VARIANT_FADE : variant_of(collector.materials()[d.material]);
    }
    Batch& b = batches[it->second];
    if (b.items.empty()) {
      order.push_back(it->second);
      b.nearest = dist;
      b.radius = 0.0f;
    }
    b.nearest = std::min(b.nearest, dist - d.radius);
    b.radius = std::max(b.radius, d.radius);
    b.items.push_back(i);
  }
  // Near batches first, so that the depth test spares the shading of what they hide: by bands
  // of distance, and within a band by program and material, so that few switch. Whatever is
  // larger than a house (the ground, the cave's shell) is the backdrop, drawn last: everything
  // else stands in front of it.
  for (std::uint32_t bi : order) {
    Batch& b = batches[bi];
    b.band = b.radius > BACKDROP_RADIUS ? 3 : b.nearest < 10.0f ? 0 : b.nearest < 35.0f ? 1 : 2;
  }
  std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
    const Batch& x = batches[a];
    const Batch& y = batches[b];
    if (x.band != y.band) return x.band < y.band;
    if (x.variant != y.variant) return x.variant < y.variant;
    if (x.material != y.material) return x.material < y.material;
    return x.nearest < y.nearest;
  });
  std::sort(transparent.begin(), transparent.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
}

void Renderer::Impl::upload_instances() {
  instance_data.clear();
  // A surface's record: its model matrix with its fade where the first column's w holds 0.
  auto put = [this](std::uint32_t item) {
    const DrawItem& d = scene.draws[item];
    const glm::mat4& m = d.model;
    instance_data.insert(instance_data.end(),
                         {glm::vec4(glm::vec3(m[0]), d.fade), m[1], m[2], m[3]});
  };
  auto next = [this] { return GLint(instance_data.size()); };
  for (std::uint32_t bi : order) {
    Batch& b = batches[bi];
    b.first = next();
    for (std::uint32_t i : b.items) put(i);
  }
  for (ShadowBatch& s : shadow_batches) {
    s.first = next();
    for (std::uint32_t i : s.items) put(i);
  }
  runs.clear();
  for (const auto& [dist, item] : transparent) {
    const DrawItem& d = scene.draws[item];
    const bool fading = d.fade < 1.0f;
    if (runs.empty() || runs.back().mesh != d.mesh || runs.back().material != d.material ||
        runs.back().fading != fading)
      runs.push_back({d.mesh, d.material, next(), 0, fading});
    ++runs.back().count;
    put(item);
  }
  glow.put(glow_frame.halos, instance_data);
  label_first.clear();
  for (const auto& page : label_pages) {
    label_first.push_back(next());
    for (const LabelInstance& l : page)
      instance_data.insert(instance_data.end(),
                           {l.model[0], l.model[1], l.model[2], l.model[3], l.rect, l.fill,
                            l.outline});
  }
  // Left bound to its unit for every pass of the frame.
  glActiveTexture(GL_TEXTURE0 + UNIT_INSTANCES);
  if (instances.upload(instance_data)) ++stats.uploads;
  glActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::upload_lights() {
  // The grid and the lights' places go up when a light is placed anew; the torches' flicker
  // changes only their colours, a small store of its own.
  const std::size_t n = std::min(scene.lights.size(), LightUniforms::MAX);
  light_layout.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const LightItem& l = scene.lights[i];
    light_layout.insert(light_layout.end(), {l.position.x, l.position.y, l.position.z, l.range,
                                             l.direction.x, l.direction.y, l.direction.z,
                                             l.spot ? l.cos_cone : -2.0f});
  }
  if (!lights_placed || light_layout != light_layout_uploaded) {
    lights_placed = true;
    grid.build(scene.lights);
    spots.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const LightItem& l = scene.lights[i];
      lu.light_position[i] = glm::vec4(l.position, 1.0f / std::max(l.range * l.range, 1e-8f));
      if (l.spot && spots.size() < LightUniforms::MAX_SPOTS) spots.push_back(i);
    }
    for (std::size_t s = 0; s < LightUniforms::MAX_SPOTS; ++s) {
      lu.spot_position[s] = glm::vec4(0.0f, 0.0f, 0.0f, 1e8f);
      lu.spot_cone[s] = glm::vec4(0.0f);
      if (s >= spots.size()) continue;
      const LightItem& l = scene.lights[spots[s]];
      lu.spot_position[s] = lu.light_position[spots[s]];
      // The cone fades in over the outer quarter of the way from its edge to its axis:
      // (cos - cos_cone) / (0.25 (1 - cos_cone)), as one dot product and an offset.
      const float scale = 1.0f / std::max(0.25f * (1.0f - l.cos_cone), 1e-6f);
      lu.spot_cone[s] = glm::vec4(glm::normalize(l.direction) * scale, -l.cos_cone * scale);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, lights_ubo.get());
    glBufferData(GL_UNIFORM_BUFFER, sizeof(LightUniforms), &lu, GL_STATIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    ++stats.uploads;
    light_layout_uploaded = light_layout;

    const int w = grid.cells_x(), h = grid.cells_z();  // a texel of four slots a cell
    if (w != grid_w || h != grid_h || grid.slots() != grid_uploaded) {
      glBindTexture(GL_TEXTURE_2D, grid_texture.get());
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      if (w != grid_w || h != grid_h)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8UI, w, h, 0, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE,
                     grid.slots().data());
      else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE,
                        grid.slots().data());
      ++stats.uploads;
      grid_w = w;
      grid_h = h;
      grid_uploaded = grid.slots();
    }
  }
  for (std::size_t i = 0; i < n; ++i)
    lc.set(i, scene.lights[i].color);  // linear already
  for (std::size_t s = 0; s < LightUniforms::MAX_SPOTS; ++s)
    lc.spot_color[s] = s < spots.size() && spots[s] < n
                           ? glm::vec4(scene.lights[spots[s]].color, 0.0f) : glm::vec4(0.0f);
  upload_if_changed(colors_ubo.get(), lc, lc_uploaded, lc_valid, stats.uploads);
}

void Renderer::Impl::draw_batch(std::uint32_t mesh, std::uint32_t material, int variant,
                                GLint first, GLsizei count, std::uint64_t& last_material,
                                bool backdrop) {
  const Material& m = collector.materials()[material];
  const SurfaceProgram& sp = surface[std::size_t(variant)];
  const std::uint64_t state = (std::uint64_t(variant) << 32) | material;
  if (state != last_material) {
    // Each program keeps its own uniforms: a switch of program sets the material anew.
    last_material = state;
    ++stats.material_switches;
    if (bound_program != sp.prog.get()) {
      bound_program = sp.prog.get();
      glUseProgram(bound_program);
      ++stats.program_switches;
    }
    if (m.albedo_texture) {
      glActiveTexture(GL_TEXTURE0 + UNIT_ALBEDO);
      const GLuint tex = texture_for(*m.albedo_texture);
      glBindTexture(GL_TEXTURE_2D, tex);
      if (backdrop && anisotropy > 0.0f && slanted.insert(tex).second)
        glTexParameterf(GL_TEXTURE_2D, TEXTURE_MAX_ANISOTROPY,
                        std::min(anisotropy, GROUND_ANISOTROPY));
    }
    const glm::vec4 albedo(linear_from_srgb(glm::vec3(m.albedo)), m.albedo.a);
    glUniform4fv(sp.u_albedo, 1, glm::value_ptr(albedo));
    const glm::vec3 e =
        m.emission_enabled ? linear_from_srgb(m.emission) * m.emission_energy : glm::vec3(0.0f);
    glUniform3fv(sp.u_emission, 1, glm::value_ptr(e));
    glUniform2f(sp.u_surface, m.roughness, m.metallic);
    glUniform2f(sp.u_uv_scale, m.uv_scale.x, m.uv_scale.y);
  }
  const gl::GpuMesh& gm = meshes[mesh];
  glBindVertexArray(gm.vao.get());
  glUniform1i(sp.u_first, first);
  glDrawElementsInstanced(GL_TRIANGLES, gm.index_count, GL_UNSIGNED_INT, nullptr, count);
  ++stats.draw_calls;
  ++stats.batches;
  stats.instances += count;
  stats.triangles += std::int64_t(gm.index_count / 3) * count;
}

void Renderer::Impl::gather_labels(const Frustum& view, const ColorGrade& grade) {
  const std::size_t rasterized = labels.rasterized();
  for (auto& page : label_pages) page.clear();
  for (const LabelItem& item : scene.labels) {
    const LabelAtlas::Placement* p = labels.place(*item.label);
    if (!p) continue;
    LabelInstance inst;
    inst.model = glm::scale(glm::translate(item.world, glm::vec3(p->offset, 0.0f)),
                            glm::vec3(p->size, 1.0f));
    const glm::vec3 centre(inst.model[3]);
    if (!view.sees(centre, 0.5f * glm::length(p->size) * longest_axis(item.world))) continue;
    inst.rect = p->rect;
    // Signs are not lit: their colours are stored as what the grading turns back into them.
    const Label3D& l = *item.label;
    inst.fill = glm::vec4(ungrade(grade, glm::vec3(l.modulate)), l.modulate.a);
    inst.outline = glm::vec4(ungrade(grade, glm::vec3(l.outline_modulate)), l.outline_modulate.a);
    if (label_pages.size() <= p->page) label_pages.resize(p->page + 1);
    label_pages[p->page].push_back(inst);
  }
  labels.finish();
  stats.uploads += int(labels.rasterized() - rasterized);
}

void Renderer::Impl::draw_labels() {
  if (std::all_of(label_pages.begin(), label_pages.end(),
                  [](const auto& page) { return page.empty(); }))
    return;
  glUseProgram(label_prog.get());
  glBindVertexArray(label_vao.get());
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (std::size_t page = 0; page < label_pages.size(); ++page) {
    const GLsizei n = GLsizei(label_pages[page].size());
    if (n == 0) continue;
    glBindTexture(GL_TEXTURE_2D, labels.page_texture(page));
    glUniform1i(u_label_first, label_first[page]);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, n);
    ++stats.draw_calls;
    stats.labels += n;
    stats.triangles += 2 * std::int64_t(n);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void Renderer::Impl::update_sky(const Environment& env) {
  if (ambient_valid && same_sky(env, sky_cached)) return;
  ambient = sky_ambient(env);
  sky_cached = env;
  ambient_valid = true;
  // The gradient by the view direction's height, texel centres from -1 to 1.
  sky_texels.resize(SKY_LUT_SIZE);
  for (int i = 0; i < SKY_LUT_SIZE; ++i) {
    const float y = -1.0f + 2.0f * (float(i) + 0.5f) / float(SKY_LUT_SIZE);
    const glm::vec3 d(std::sqrt(std::max(0.0f, 1.0f - y * y)), y, 0.0f);
    sky_texels[std::size_t(i)] = glm::vec4(sky_gradient(env, d), 1.0f);
  }
  glBindTexture(GL_TEXTURE_2D, sky_lut.get());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SKY_LUT_SIZE, 1, GL_RGBA, GL_FLOAT, sky_texels.data());
  ++stats.uploads;
}

float Renderer::Impl::sky_chord() const {
  return 2.0f * std::sin(0.5f * std::max(fu.ground_bottom.w, 0.001f));
}

void Renderer::Impl::sky_screen_pass() {
  // Drawn again only when what it is made of changes: the sky, the sun, the fog, the grade.
  sky_key.clear();
  for (const glm::vec4* v : {&fu.sky_horizon, &fu.ground_bottom, &fu.ground_horizon, &fu.fog,
                             &fu.sun_direction, &fu.sun_color, &fu.grade})
    sky_key.insert(sky_key.end(), {v->x, v->y, v->z, v->w});
  sky_key.push_back(float(sky_texels.size()));
  if (!sky_texels.empty()) {
    for (const glm::vec4& t : {sky_texels.front(), sky_texels.back()})
      sky_key.insert(sky_key.end(), {t.x, t.y, t.z, t.w});
  }
  if (sky_key == sky_key_drawn) return;
  sky_key_drawn = sky_key;
  glBindFramebuffer(GL_FRAMEBUFFER, sky_screen_fbo.get());
  glViewport(0, 0, SKY_SCREEN_W, SKY_SCREEN_H);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glUseProgram(sky_screen_prog.get());
  glUniform3f(u_sky_table, float(SKY_SCREEN_W), float(SKY_SCREEN_H), sky_chord());
  glActiveTexture(GL_TEXTURE0 + UNIT_SKY);
  glBindTexture(GL_TEXTURE_2D, sky_lut.get());
  glBindVertexArray(empty_vao.get());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.draw_calls;
  glEnable(GL_DEPTH_TEST);
}

void Renderer::Impl::update_sky_field(bool background) {
  // The large solid surfaces, by mesh and place: when they change and then stand still, the
  // field is baked anew from their boxes.
  std::uint64_t key = 1469598103934665603ull;
  auto mix = [&key](const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) key = (key ^ b[i]) * 1099511628211ull;
  };
  for (const DrawItem& d : scene.draws) {
    if (d.transparent || !d.cast_shadow || d.radius < SKY_BLOCKER_RADIUS) continue;
    mix(&d.mesh, sizeof d.mesh);
    mix(&d.model, sizeof d.model);
  }
  sky_field_still = key == sky_field_last_key ? sky_field_still + 1 : 0;
  sky_field_last_key = key;

  // A bake under way: the field drawn with stays the last one until it is done.
  if (sky_job) {
    bool finished = false;
    if (sky_job->thread.joinable()) {
      finished = sky_job->finished.load(std::memory_order_acquire);
      if (finished) sky_job->thread.join();
    } else {
      finished = sky_job->start().step(SKY_ROWS_PER_FRAME);
    }
    if (!finished) {
      stats.sky_bake_pending = true;
      return;
    }
    install_sky_field(sky_job->bake->take());
    stats.sky_bake_ms = std::chrono::duration<double, std::milli>(
                            std::chrono::steady_clock::now() - sky_job->begun)
                            .count();
    sky_job.reset();
    return;
  }
  if (sky_field_baked && (key == sky_field_key || sky_field_still < SKY_SETTLE_FRAMES)) return;

  const auto start = std::chrono::steady_clock::now();
  sky_blockers.clear();
  for (const DrawItem& d : scene.draws) {
    if (d.transparent || !d.cast_shadow || d.radius < SKY_BLOCKER_RADIUS) continue;
    const RegisteredMesh& m = collector.meshes()[d.mesh];
    const glm::vec3 c(d.model * glm::vec4(m.centre, 1.0f));
    const glm::mat3 a(d.model);
    const glm::vec3 h = glm::abs(a[0]) * m.half.x + glm::abs(a[1]) * m.half.y +
                        glm::abs(a[2]) * m.half.z;
    sky_blockers.push_back({c - h, c + h});
  }
  sky_field_baked = true;
  sky_field_key = key;
  if (!background) {
    install_sky_field(bake_sky_field(sky_blockers));
    stats.sky_bake_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    return;
  }
  // On a thread of its own where there is one, else a few rows a frame; swapped in when done.
  sky_job = std::make_unique<SkyJob>(sky_blockers);
  sky_job->begun = start;
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
  try {
    SkyJob* job = sky_job.get();
    sky_job->thread = std::thread([job] {
      SkyBake& bake = job->start();
      (void)bake.step(bake.rows());
      job->finished.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    // No thread to be had: the frames bake it.
  }
#endif
  stats.sky_bake_pending = true;
}

void Renderer::Impl::install_sky_field(SkyField field) {
  sky_field = std::move(field);
  glActiveTexture(GL_TEXTURE0 + UNIT_SKY_FIELD);
  glBindTexture(GL_TEXTURE_2D, sky_field_texture.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (sky_field.empty()) {
    const std::uint8_t open_sky[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, open_sky);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sky_field.width, sky_field.depth, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, sky_field.texels.data());
  }
  glActiveTexture(GL_TEXTURE0);
  ++stats.uploads;
}

void Renderer::Impl::upload_frame(const CameraMatrices& cm, const ShadowView& sun_view,
                                  bool shadows, const ColorGrade& grade) {
  const Environment& env = scene.environment;
  const SunItem& sun = scene.sun;
  fu.view_proj = cm.view_proj;
  glm::mat3 turn(cm.view);
  for (int i = 0; i < 3; ++i) turn[i] = glm::normalize(turn[i]);
  fu.sky_inverse = glm::inverse(cm.proj * glm::mat4(turn));
  fu.to_shadow = sun_view.to_map;
  fu.camera = glm::vec4(cm.eye, 1.0f);
  fu.sky_top = glm::vec4(linear_from_srgb(env.sky_top_color), env.sky_curve);
  fu.sky_horizon = glm::vec4(linear_from_srgb(env.sky_horizon_color), env.sun_curve);
  fu.ground_bottom =
      glm::vec4(linear_from_srgb(env.ground_bottom_color), glm::radians(env.sun_angle_max_deg));
  fu.ground_horizon = glm::vec4(linear_from_srgb(env.ground_horizon_color), env.fog_sky_affect);
  fu.fog = env.fog_enabled ? glm::vec4(linear_from_srgb(env.fog_color), env.fog_density)
                           : glm::vec4(0.0f);
  // The sunlit ground throws some of the sun's light back up: faces that look sideways or down
  // (the shaded side of a hedge, a lintel's underside) take it with the sky's, as from a ground
  // of the colour the sky shows below its horizon, part of it in sunlight. Hidden where the
  // sky is.
  glm::vec3 bounce(0.0f);
  if (sun.found) {
    const float height = std::max(-glm::normalize(sun.direction).y, 0.0f);
    bounce = SUNLIT_GROUND * linear_from_srgb(env.ground_horizon_color) * sun.color * height;
  }
  fu.ambient_up = glm::vec4(ambient.up, env.ambient_energy);
  fu.ambient_side = glm::vec4(ambient.side + 0.5f * bounce, 0.0f);
  fu.ambient_down = glm::vec4(ambient.down + bounce, 0.0f);
  fu.sun_direction = glm::vec4(-glm::normalize(sun.direction), sun.found ? 1.0f : 0.0f);
  fu.sun_color = glm::vec4(sun.found ? sun.color : glm::vec3(0.0f), shadows ? 1.0f : 0.0f);
  const float reach = std::min(sun.shadow_max_distance, cm.far_plane);
  // Pushed off the surface by a texel along its normal: no acne, and a shadow that still meets
  // the foot of what throws it.
  fu.shadow = glm::vec4(1.0f / std::max(0.2f * reach, 1e-3f), 0.8f * reach, reach,
                        1.0f * sun_view.texel);
  fu.grid = glm::vec4(grid.origin(), 1.0f / grid.cell_size(),
                      shadows ? 1.0f / float(shadow.size()) : 0.0f);
  fu.grid_size = glm::vec4(float(grid.cells_x()), float(grid.cells_z()), 0.0f, 0.0f);
  fu.grade = glm::vec4(grade.exposure, grade.saturation, grade.contrast, grade.filmic ? 1.0f : 0.0f);
  if (sky_field.empty()) {
    fu.sky_place = glm::vec4(0.0f);
  } else {
    fu.sky_place = glm::vec4(sky_field.x0, sky_field.z0,
                             1.0f / (sky_field.cell * float(sky_field.width)),
                             1.0f / (sky_field.cell * float(sky_field.depth)));
  }
  fu.sky_levels = glm::vec4(1.0f / SkyField::LEVEL_STEP, SkyField::LEVEL_BASE, SKY_HIDDEN_KEEP,
                            0.0f);
  upload_if_changed(frame_ubo.get(), fu, fu_uploaded, fu_valid, stats.uploads);
  glBindBufferBase(GL_UNIFORM_BUFFER, FRAME_BLOCK, frame_ubo.get());
  glBindBufferBase(GL_UNIFORM_BUFFER, LIGHTS_BLOCK, lights_ubo.get());
  glBindBufferBase(GL_UNIFORM_BUFFER, LIGHT_COLORS_BLOCK, colors_ubo.get());
}

Renderer::Impl::ShadowWork Renderer::Impl::shadow_work(const ShadowView& sun_view) {
  // One record a caster: its mesh, model matrix and bounding sphere.
  constexpr std::size_t RECORD = 21;
  casters.clear();
  for (std::size_t m = 0; m < shadow_batches.size(); ++m) {
    for (std::uint32_t i : shadow_batches[m].items) {
      const DrawItem& d = scene.draws[i];
      const float* f = glm::value_ptr(d.model);
      casters.push_back(float(m));
      casters.insert(casters.end(), f, f + 16);
      casters.insert(casters.end(), {d.centre.x, d.centre.y, d.centre.z, d.radius});
    }
  }
  ShadowWork work;
  const bool same_view = shadow_valid && shadow_drawn_size == shadow.size() &&
                         shadow_drawn_view == sun_view.view_proj;
  if (same_view && casters == casters_drawn) {
    work.kind = ShadowWork::Keep;
    return work;
  }
  work.kind = ShadowWork::Full;
  if (same_view && casters.size() == casters_drawn.size()) {
    // The same casters, some of them moved (a figure's limbs, a key that turns): only the
    // square of the map that held them before and holds them now is drawn again.
    const float size = float(shadow.size());
    glm::vec2 lo(size), hi(0.0f);
    int moved = 0;
    bool same_meshes = true;
    auto cover = [&](const float* rec) {
      const glm::vec4 p = sun_view.view_proj * glm::vec4(rec[17], rec[18], rec[19], 1.0f);
      const float r = rec[20] / std::max(sun_view.radius, 1e-6f);
      lo = glm::min(lo, (glm::vec2(p) - r) * 0.5f + 0.5f);
      hi = glm::max(hi, (glm::vec2(p) + r) * 0.5f + 0.5f);
    };
    for (std::size_t k = 0; k < casters.size() && same_meshes; k += RECORD) {
      if (casters[k] != casters_drawn[k]) same_meshes = false;
      if (std::equal(&casters[k], &casters[k] + RECORD, &casters_drawn[k])) continue;
      ++moved;
      cover(&casters[k]);
      cover(&casters_drawn[k]);
    }
    lo = glm::clamp(lo * size - 2.0f, glm::vec2(0.0f), glm::vec2(size));
    hi = glm::clamp(hi * size + 2.0f, glm::vec2(0.0f), glm::vec2(size));
    const glm::vec2 extent = hi - lo;
    if (same_meshes && moved > 0 && extent.x * extent.y < 0.25f * size * size) {
      work.kind = ShadowWork::Part;
      work.x = int(std::floor(lo.x));
      work.y = int(std::floor(lo.y));
      work.w = int(std::ceil(hi.x)) - work.x;
      work.h = int(std::ceil(hi.y)) - work.y;
    }
  }
  std::swap(casters, casters_drawn);
  shadow_drawn_view = sun_view.view_proj;
  shadow_drawn_size = shadow.size();
  shadow_valid = true;
  return work;
}

void Renderer::Impl::shadow_pass(const ShadowView& sun_view, const ShadowWork& work) {
  // Depth only, of the faces turned away from the sun (closed shapes: their far side is the
  // depth that counts, and the lit faces cannot shadow themselves), pushed back a little along
  // the slope. A part is drawn again within its scissor.
  glBindFramebuffer(GL_FRAMEBUFFER, shadow.framebuffer());
  glViewport(0, 0, shadow.size(), shadow.size());
  if (work.kind == ShadowWork::Part) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(work.x, work.y, work.w, work.h);
  }
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(depth_prog.get());
  glUniformMatrix4fv(u_light_view_proj, 1, GL_FALSE, glm::value_ptr(sun_view.view_proj));
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  // A part is drawn again from the batches that have a caster over it.
  auto over_part = [&](const ShadowBatch& sb) {
    if (work.kind != ShadowWork::Part) return true;
    const float size = float(shadow.size());
    for (std::uint32_t i : sb.items) {
      const DrawItem& d = scene.draws[i];
      const glm::vec4 p = sun_view.view_proj * glm::vec4(d.centre, 1.0f);
      const float r = d.radius / std::max(sun_view.radius, 1e-6f);
      const glm::vec2 lo = ((glm::vec2(p) - r) * 0.5f + 0.5f) * size;
      const glm::vec2 hi = ((glm::vec2(p) + r) * 0.5f + 0.5f) * size;
      if (hi.x >= float(work.x) && lo.x <= float(work.x + work.w) && hi.y >= float(work.y) &&
          lo.y <= float(work.y + work.h))
        return true;
    }
    return false;
  };
  for (std::size_t m = 0; m < shadow_batches.size(); ++m) {
    const ShadowBatch& s = shadow_batches[m];
    if (s.items.empty() || !over_part(s)) continue;
    glBindVertexArray(meshes[m].vao.get());
    glUniform1i(u_depth_first, s.first);
    glDrawElementsInstanced(GL_TRIANGLES, meshes[m].index_count, GL_UNSIGNED_INT, nullptr,
                            GLsizei(s.items.size()));
    ++stats.draw_calls;
    ++stats.shadow_draw_calls;
    stats.triangles += std::int64_t(meshes[m].index_count / 3) * std::int64_t(s.items.size());
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_SCISSOR_TEST);
  glCullFace(GL_BACK);
}

// The textures every surface program reads, on their units; leaves the albedo's unit active.
void Renderer::Impl::bind_surface_inputs(bool shadows) {
  glActiveTexture(GL_TEXTURE0 + UNIT_SHADOW);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadow.texture() : 0);
  glActiveTexture(GL_TEXTURE0 + UNIT_GRID);
  glBindTexture(GL_TEXTURE_2D, grid_texture.get());
  glActiveTexture(GL_TEXTURE0 + UNIT_SKY);
  glBindTexture(GL_TEXTURE_2D, sky_lut.get());
  glActiveTexture(GL_TEXTURE0 + UNIT_SKY_FIELD);
  glBindTexture(GL_TEXTURE_2D, sky_field_texture.get());
  glActiveTexture(GL_TEXTURE0 + UNIT_ALBEDO);
}

void Renderer::Impl::main_pass(int width, int height, bool shadows, bool glows) {
  glBindFramebuffer(GL_FRAMEBUFFER, scene_target.framebuffer());
  glViewport(0, 0, width, height);
  glClear(GL_DEPTH_BUFFER_BIT);  // the sky covers every pixel that no surface does
  bind_surface_inputs(shadows);
  glBindTexture(GL_TEXTURE_2D, white.get());
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  bound_program = 0;
  std::uint64_t last_material = ~0ull;
  for (std::uint32_t bi : order) {
    const Batch& b = batches[bi];
    draw_batch(b.mesh, b.material, b.variant, b.first, GLsizei(b.items.size()), last_material,
               b.radius > BACKDROP_RADIUS);
  }

  // The sky fills what no surface covered.
  glUseProgram(sky_prog.get());
  glUniform1f(u_sky_chord_inverse, 1.0f / sky_chord());
  glActiveTexture(GL_TEXTURE0 + UNIT_SKY_SCREEN);
  glBindTexture(GL_TEXTURE_2D, sky_screen.get());
  bound_program = 0;
  glBindVertexArray(empty_vao.get());
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.draw_calls;
  ++stats.triangles;
  glDepthFunc(GL_LESS);

  // The glow round glowing surfaces, over what stands behind them.
  if (glows) {
    const int draws = glow.draw(empty_vao.get());
    stats.draw_calls += draws;
    stats.glows = draws ? int(glow_frame.halos.size()) : 0;
    stats.triangles += 2 * std::int64_t(stats.glows);
  }

  // Transparent surfaces, far to near, over everything and writing no depth.
  if (!runs.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    last_material = ~0ull;
    for (const Run& r : runs) {
      const int variant = r.fading ? VARIANT_FADE : variant_of(collector.materials()[r.material]);
      draw_batch(r.mesh, r.material, variant, r.first, r.count, last_material);
    }
    glDisable(GL_BLEND);
  }
  glDepthMask(GL_TRUE);

  draw_labels();
  labels.sweep();
  scene_target.resolve();
}

void Renderer::Impl::post_pass(GLuint target, int width, int height) {
  // The frame is graded already: one copy (filtered, when the scale stretches it) puts it on the
  // target. A blit, where the target takes one (it is not multisampled), copies it outright.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  GLint target_samples = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &target_samples);
  if (target_samples == 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_target.resolved_framebuffer());
    glBlitFramebuffer(0, 0, scene_target.width(), scene_target.height(), 0, 0, width, height,
                      GL_COLOR_BUFFER_BIT,
                      scene_target.width() == width && scene_target.height() == height
                          ? GL_NEAREST
                          : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    ++stats.draw_calls;
    return;
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glUseProgram(post_prog.get());
  glBindVertexArray(empty_vao.get());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene_target.color());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.draw_calls;
  ++stats.triangles;
  glBindVertexArray(0);
  glUseProgram(0);
  glEnable(GL_DEPTH_TEST);
}

void Renderer::Impl::render(Node& root, int width, int height, GLuint target,
                            const RenderSettings& settings) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const double cpu_start = thread_ms();
  stats = {};
  if (width <= 0 || height <= 0) return;
  // No draw ever waits on a program: until every one is linked the frame is only cleared (the
  // interface goes on top as usual) and says how many it is waiting for.
  if (!ready && !advance_programs(serial_programs)) {
    stats.programs_waiting = programs.failed() ? 0 : programs.waiting();
    // The programs' first draws, in the frames after the one that linked the last of them.
    const bool warming = linked && stats.programs_linked == 0;
    // The sky field needs no program: its bake starts behind these frames.
    if ((settings.sky_bake_in_background || warming) && !programs.failed())
      collector.collect(root, scene);
    if (settings.sky_bake_in_background && !programs.failed()) update_sky_field(true);
    if (warming) warm_up_step(target, settings);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(0);
    glUseProgram(0);
    stats.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    stats.cpu_ms = thread_ms() - cpu_start;
    return;
  }
  ++frame;
  prune();
  collector.collect(root, scene);
  upload_meshes();
  // The 3D part at the render scale's fraction of the screen, stretched over it at the end.
  const float scale = std::isfinite(settings.render_scale)
                          ? std::clamp(settings.render_scale, 0.25f, 2.0f)
                          : 1.0f;
  const int scene_w = std::max(1, int(std::lround(float(width) * scale)));
  const int scene_h = std::max(1, int(std::lround(float(height) * scale)));
  if (!scene_target.resize(scene_w, scene_h, settings.msaa_samples)) return;

  const CameraItem& cam = scene.camera;
  const float aspect = float(width) / float(height);
  const CameraMatrices cm = camera_matrices(cam.world, cam.fov_deg, cam.near_plane, cam.far_plane,
                                            cam.h_offset, cam.v_offset, aspect);
  const Frustum frustum(cm.view_proj);

  // The sun's shadow map follows the view out to the shadows' reach.
  const SunItem& sun = scene.sun;
  const float reach =
      std::max(cm.near_plane * 2.0f, std::min(sun.shadow_max_distance, cm.far_plane));
  bool shadows = sun.found && sun.shadow && settings.shadows;
  if (shadows) shadows = shadow.resize(std::max(256, settings.shadow_map_size));
  ShadowView sun_view;
  if (shadows) {
    ShadowRequest req;
    req.camera_world = cm.eye_world;
    req.fov_y = cm.fov_y;
    req.aspect = aspect;
    req.near_plane = cm.near_plane;
    req.distance = reach;
    req.light_direction = sun.direction;
    req.map_size = shadow.size();
    req.snap_texels = SHADOW_SNAP_TEXELS;
    sun_view = fit_shadow(req);
    // Depth must reach back toward the sun far enough for every caster that can shade the view.
    const glm::vec3 to_light = -glm::normalize(sun.direction);
    float back = 0.0f;
    for (const DrawItem& d : scene.draws)
      if (d.cast_shadow)
        back = std::max(back, glm::dot(d.centre - sun_view.centre, to_light) + d.radius);
    req.caster_reach = back;
    sun_view = fit_shadow(req);
  }
  gather(frustum, shadows ? &sun_view : nullptr, cm.eye);
  stats.walk_ms = thread_ms() - cpu_start;

  const ColorGrade grade = ColorGrade::of(scene.environment);
  glActiveTexture(GL_TEXTURE0);
  gather_labels(frustum, grade);
  if (settings.glow)
    glow_frame.gather(scene, collector.meshes(), collector.materials(), cm.view_proj, cm.eye, grade,
                      scene.environment.fog_enabled ? scene.environment.fog_density : 0.0f);
  else
    glow_frame.halos.clear();
  upload_lights();
  stats.lights = int(std::min(scene.lights.size(), LightUniforms::MAX));
  update_sky(scene.environment);
  update_sky_field(settings.sky_bake_in_background);
  upload_frame(cm, sun_view, shadows, grade);
  upload_instances();
  sky_screen_pass();

  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (shadows) {
    const ShadowWork work = shadow_work(sun_view);
    stats.shadow_kept = work.kind == ShadowWork::Keep;
    if (work.kind == ShadowWork::Part)
      stats.shadow_texels = std::int64_t(work.w) * work.h;
    else if (work.kind == ShadowWork::Full)
      stats.shadow_texels = std::int64_t(shadow.size()) * shadow.size();
    if (work.kind != ShadowWork::Keep) shadow_pass(sun_view, work);
  }
  main_pass(scene_w, scene_h, shadows, settings.glow);
  post_pass(target, width, height);

  stats.ground_anisotropy = std::min(anisotropy, GROUND_ANISOTROPY);
  stats.meshes = int(meshes.size());
  stats.materials = int(collector.materials().size());
  stats.msaa_samples = scene_target.samples();
  stats.scene_width = scene_w;
  stats.scene_height = scene_h;
  stats.cpu_ms = thread_ms() - cpu_start;
  stats.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::init() { return impl_->init(); }
bool Renderer::start(bool driver_threads) {
  impl_->serial_programs = !driver_threads;
  return impl_->start();
}
bool Renderer::programs_ready() const { return impl_->ready; }
bool Renderer::failed() const { return !impl_->ready && !impl_->error.empty(); }
bool Renderer::compiles_in_background() const {
  return impl_->programs.parallel() && !impl_->serial_programs;
}
const char* Renderer::error() const { return impl_->error.c_str(); }

void Renderer::render(Node& root, int width, int height, unsigned framebuffer) {
  impl_->render(root, width, height, GLuint(framebuffer), settings);
}

const RenderStats& Renderer::stats() const { return impl_->stats; }
bool Renderer::hdr_floating() const { return false; }

}  // namespace eng
