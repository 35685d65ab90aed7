#include "engine/render/renderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/camera_math.h"
#include "engine/render/internal/color_grade.h"
#include "engine/render/internal/frame_uniforms.h"
#include "engine/render/internal/gl_objects.h"
#include "engine/render/internal/gl_program.h"
#include "engine/render/internal/gpu_mesh.h"
#include "engine/render/internal/instance_texture.h"
#include "engine/render/internal/label_atlas.h"
#include "engine/render/internal/light_grid.h"
#include "engine/render/internal/render_targets.h"
#include "engine/render/internal/scene_collector.h"
#include "engine/render/internal/shader_sources.h"
#include "engine/render/internal/shadow_fit.h"
#include "engine/render/internal/sky_model.h"

namespace eng {
namespace {

constexpr std::uint64_t PRUNE_EVERY = 600;  // frames between looks for materials gone unused

// Texture units of the surface program; the instance texture's serves every instanced program.
constexpr GLint UNIT_ALBEDO = 0, UNIT_SHADOW = 1, UNIT_GRID = 2, UNIT_SKY = 3, UNIT_INSTANCES = 4;
constexpr int SKY_LUT_SIZE = 1024;  // texels from straight down to straight up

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
  // Whether the sphere's shadow, the sphere swept on along the light's travel, reaches inside:
  // a plane rules it out only when the sweep does not head back through it.
  bool sees_shadow_of(const glm::vec3& c, float r, const glm::vec3& travel) const {
    for (const glm::vec4& p : planes)
      if (glm::dot(glm::vec3(p), travel) <= 0.0f && glm::dot(glm::vec3(p), c) + p.w < -r)
        return false;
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
    bool faded = false;  // its instances are drawn by the dithering program
    std::vector<std::uint32_t> items;
    float nearest = 0.0f;
    GLint first = 0;  // texel of the first instance in the instance texture
  };
  struct ShadowBatch {
    std::vector<std::uint32_t> items;
    GLint first = 0;
  };
  struct Run {  // consecutive transparent surfaces of one mesh and material
    std::uint32_t mesh, material;
    GLint first;
    GLsizei count;
    bool faded;
  };
  // The lit surfaces' program and its locations: one draws whole, the other leaves a faded share
  // of each surface out (a shader that can discard forgoes the early depth test, so only faded
  // instances pay for it).
  struct SurfaceProgram {
    gl::Program prog;
    GLint uv_scale = -1, albedo = -1, emission = -1, surface = -1, first = -1;
  };

  bool ready = false;
  std::string error;

  gl::Program depth_prog, sky_prog, label_prog, post_prog;
  SurfaceProgram surfaces[2];  // whole, faded
  // The locations in the surface program in use (use_surface).
  GLint u_uv_scale = -1, u_albedo = -1, u_emission = -1, u_surface = -1, u_mesh_first = -1;
  GLint u_light_view_proj = -1, u_depth_first = -1;
  GLint u_label_first = -1;
  GLint u_grade = -1, u_unscale = -1;

  gl::Buffer frame_ubo, lights_ubo, quad;
  gl::InstanceTexture instances;
  gl::VertexArray empty_vao, label_vao;
  gl::Texture white, grid_texture, sky_lut;
  std::vector<glm::vec4> sky_texels;
  int grid_w = 0, grid_h = 0;
  std::vector<std::uint8_t> grid_uploaded;
  gl::HdrTarget hdr;
  gl::ShadowMap shadow;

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
  LightUniforms lu{}, lu_uploaded{};
  bool fu_valid = false, lu_valid = false;
  Environment sky_cached;
  SkyAmbient ambient;
  bool ambient_valid = false;
  std::uint64_t frame = 0;
  RenderStats stats;

  bool init();
  void render(Node& root, int width, int height, GLuint target, const RenderSettings& settings);

  void prune();
  void upload_meshes();
  GLuint texture_for(const Texture& t);
  void gather(const Frustum& view, const Frustum& shadowed, const ShadowView* sun_view,
              const glm::vec3& sun_travel, const glm::vec3& eye);
  void gather_labels(const Frustum& view, const ColorGrade& grade);
  void upload_instances();
  void upload_lights();
  void use_surface(bool faded, std::uint32_t& last_material);
  void draw_batch(std::uint32_t mesh, std::uint32_t material, GLint first, GLsizei count,
                  std::uint32_t& last_material);
  void draw_labels();
  void update_sky(const Environment& env);
  void upload_frame(const CameraMatrices& cm, const ShadowView& sun_view, bool shadows);
  void shadow_pass(const ShadowView& sun_view);
  void main_pass(int width, int height, bool shadows);
  void post_pass(GLuint target, int width, int height, const ColorGrade& grade);
};

bool Renderer::Impl::init() {
  struct Build {
    gl::Program& prog;
    const char* vs;
    const char* fs;
  };
  const std::string faded_fs = std::string("#define FADED\n") + shaders::MESH_FS;
  for (const Build& b : {Build{surfaces[0].prog, shaders::MESH_VS, shaders::MESH_FS},
                         Build{surfaces[1].prog, shaders::MESH_VS, faded_fs.c_str()},
                         Build{depth_prog, shaders::DEPTH_VS, shaders::DEPTH_FS},
                         Build{sky_prog, shaders::SKY_VS, shaders::SKY_FS},
                         Build{label_prog, shaders::LABEL_VS, shaders::LABEL_FS},
                         Build{post_prog, shaders::POST_VS, shaders::POST_FS}}) {
    if (!gl::build_program(b.vs, b.fs, b.prog, error)) return false;
  }
  for (SurfaceProgram& sp : surfaces) {
    const GLuint p = sp.prog.get();
    glUseProgram(p);
    sp.uv_scale = glGetUniformLocation(p, "u_uv_scale");
    sp.albedo = glGetUniformLocation(p, "u_albedo");
    sp.emission = glGetUniformLocation(p, "u_emission");
    sp.surface = glGetUniformLocation(p, "u_surface");
    sp.first = glGetUniformLocation(p, "u_first");
    glUniform1i(glGetUniformLocation(p, "u_instances"), UNIT_INSTANCES);
    glUniform1i(glGetUniformLocation(p, "u_albedo_map"), UNIT_ALBEDO);
    glUniform1i(glGetUniformLocation(p, "u_shadow_map"), UNIT_SHADOW);
    glUniform1i(glGetUniformLocation(p, "u_light_grid"), UNIT_GRID);
    glUniform1i(glGetUniformLocation(p, "u_sky_lut"), UNIT_SKY);
  }
  glUseProgram(sky_prog.get());
  glUniform1i(glGetUniformLocation(sky_prog.get(), "u_sky_lut"), UNIT_SKY);
  glUseProgram(depth_prog.get());
  u_light_view_proj = glGetUniformLocation(depth_prog.get(), "u_light_view_proj");
  u_depth_first = glGetUniformLocation(depth_prog.get(), "u_first");
  glUniform1i(glGetUniformLocation(depth_prog.get(), "u_instances"), UNIT_INSTANCES);
  glUseProgram(label_prog.get());
  glUniform1i(glGetUniformLocation(label_prog.get(), "u_atlas"), 0);
  u_label_first = glGetUniformLocation(label_prog.get(), "u_first");
  glUniform1i(glGetUniformLocation(label_prog.get(), "u_instances"), UNIT_INSTANCES);
  glUseProgram(post_prog.get());
  glUniform1i(glGetUniformLocation(post_prog.get(), "u_hdr"), 0);
  u_grade = glGetUniformLocation(post_prog.get(), "u_grade");
  u_unscale = glGetUniformLocation(post_prog.get(), "u_unscale");
  glUseProgram(0);

  frame_ubo = gl::make_buffer();
  lights_ubo = gl::make_buffer();
  glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo.get());
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, lights_ubo.get());
  glBufferData(GL_UNIFORM_BUFFER, sizeof(LightUniforms), nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  fu_valid = lu_valid = false;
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
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  sky_lut = gl::make_texture();
  glBindTexture(GL_TEXTURE_2D, sky_lut.get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, SKY_LUT_SIZE, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  ready = true;
  return true;
}

void Renderer::Impl::prune() {
  // After a scene is rebuilt its old materials and textures go unused: forget them all and let
  // the next walk register what is still there.
  if (frame % PRUNE_EVERY != 0 || collector.unused_materials(PRUNE_EVERY) == 0) return;
  collector.reset();
  meshes.clear();
  textures.clear();
  batch_of.clear();
  batches.clear();
  shadow_batches.clear();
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
  // Stored as sRGB, which the sampler turns linear; with alpha, because that format can make
  // its own mip levels.
  const int w = ok ? t.width : 1, h = ok ? t.height : 1;
  texels.assign(std::size_t(w) * std::size_t(h) * 4, 255);
  if (ok) {
    for (std::size_t i = 0, n = std::size_t(w) * std::size_t(h); i < n; ++i) {
      texels[i * 4] = t.rgb[i * 3];
      texels[i * 4 + 1] = t.rgb[i * 3 + 1];
      texels[i * 4 + 2] = t.rgb[i * 3 + 2];
    }
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texels.data());
  ++stats.uploads;
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Mirrored repeats join without a seam where the image's edges do not match.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
  const GLuint id = tex.get();
  textures.emplace(t.id, std::move(tex));
  return id;
}

void Renderer::Impl::gather(const Frustum& view, const Frustum& shadowed,
                            const ShadowView* sun_view, const glm::vec3& sun_travel,
                            const glm::vec3& eye) {
  for (Batch& b : batches) b.items.clear();
  for (ShadowBatch& s : shadow_batches) s.items.clear();
  order.clear();
  transparent.clear();
  const float inv_radius = sun_view ? 1.0f / sun_view->radius : 0.0f;
  for (std::uint32_t i = 0; i < scene.draws.size(); ++i) {
    const DrawItem& d = scene.draws[i];
    if (sun_view && d.cast_shadow && shadowed.sees_shadow_of(d.centre, d.radius, sun_travel)) {
      const glm::vec4 p = sun_view->view_proj * glm::vec4(d.centre, 1.0f);
      const float r = d.radius * inv_radius;
      if (std::abs(p.x) <= 1.0f + r && std::abs(p.y) <= 1.0f + r && p.z <= 1.0f + r)
        shadow_batches[d.mesh].items.push_back(i);
    }
    if (!view.sees(d.centre, d.radius)) continue;
    const float dist = glm::length(d.centre - eye);
    if (d.transparent) {
      transparent.emplace_back(dist, i);
      continue;
    }
    const bool faded = d.fade < 1.0f;
    const std::uint64_t key =
        ((std::uint64_t(d.mesh) << 32) | d.material) ^ (faded ? std::uint64_t(1) << 63 : 0);
    auto [it, fresh] = batch_of.try_emplace(key, std::uint32_t(batches.size()));
    if (fresh) {
      batches.emplace_back();
      batches.back().mesh = d.mesh;
      batches.back().material = d.material;
      batches.back().faded = faded;
    }
    Batch& b = batches[it->second];
    if (b.items.empty()) {
      order.push_back(it->second);
      b.nearest = dist;
    }
    b.nearest = std::min(b.nearest, dist - d.radius);
    b.items.push_back(i);
  }
  // Near batches first, so that the depth test spares the shading of what they hide; the faded
  // ones, which cannot spare it, after them.
  std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
    if (batches[a].faded != batches[b].faded) return batches[b].faded;
    return batches[a].nearest < batches[b].nearest;
  });
  std::sort(transparent.begin(), transparent.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
}

void Renderer::Impl::upload_instances() {
  instance_data.clear();
  // The unused corner of the model matrix, m[0].w, carries how much of a faded surface is left
  // out (0: drawn whole); the shaders read it there and set it back to 0.
  auto put = [this](std::uint32_t item) {
    const DrawItem& d = scene.draws[item];
    const glm::mat4& m = d.model;
    instance_data.insert(instance_data.end(),
                         {glm::vec4(glm::vec3(m[0]), 1.0f - d.fade), m[1], m[2], m[3]});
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
    const bool faded = d.fade < 1.0f;
    if (runs.empty() || runs.back().mesh != d.mesh || runs.back().material != d.material ||
        runs.back().faded != faded)
      runs.push_back({d.mesh, d.material, next(), 0, faded});
    ++runs.back().count;
    put(item);
  }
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
  grid.build(scene.lights);
  const std::size_t n = std::min(scene.lights.size(), LightUniforms::MAX);
  for (std::size_t i = 0; i < n; ++i) {
    const LightItem& l = scene.lights[i];
    lu.position[i] = glm::vec4(l.position, l.range);
    lu.color[i] = glm::vec4(l.color, 0.0f);  // linear already
    lu.spot[i] = glm::vec4(l.direction, l.spot ? l.cos_cone : -2.0f);
  }
  upload_if_changed(lights_ubo.get(), lu, lu_uploaded, lu_valid, stats.uploads);

  const int w = 2 * grid.cells_x(), h = grid.cells_z();
  if (w == grid_w && h == grid_h && grid.slots() == grid_uploaded) return;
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

void Renderer::Impl::use_surface(bool faded, std::uint32_t& last_material) {
  const SurfaceProgram& sp = surfaces[faded ? 1 : 0];
  glUseProgram(sp.prog.get());
  u_uv_scale = sp.uv_scale;
  u_albedo = sp.albedo;
  u_emission = sp.emission;
  u_surface = sp.surface;
  u_mesh_first = sp.first;
  last_material = ~0u;  // the material's uniforms are the program's own
}

void Renderer::Impl::draw_batch(std::uint32_t mesh, std::uint32_t material, GLint first,
                                GLsizei count, std::uint32_t& last_material) {
  if (material != last_material) {
    last_material = material;
    const Material& m = collector.materials()[material];
    glActiveTexture(GL_TEXTURE0 + UNIT_ALBEDO);
    glBindTexture(GL_TEXTURE_2D, m.albedo_texture ? texture_for(*m.albedo_texture) : white.get());
    const glm::vec4 albedo(linear_from_srgb(glm::vec3(m.albedo)), m.albedo.a);
    glUniform4fv(u_albedo, 1, glm::value_ptr(albedo));
    const glm::vec3 e =
        m.emission_enabled ? linear_from_srgb(m.emission) * m.emission_energy : glm::vec3(0.0f);
    glUniform3fv(u_emission, 1, glm::value_ptr(e));
    glUniform2f(u_surface, m.roughness, m.metallic);
    glUniform2f(u_uv_scale, m.uv_scale.x, m.uv_scale.y);
  }
  const gl::GpuMesh& gm = meshes[mesh];
  glBindVertexArray(gm.vao.get());
  glUniform1i(u_mesh_first, first);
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

void Renderer::Impl::upload_frame(const CameraMatrices& cm, const ShadowView& sun_view,
                                  bool shadows) {
  const Environment& env = scene.environment;
  const SunItem& sun = scene.sun;
  fu.view_proj = cm.view_proj;
  glm::mat3 turn(cm.view);
  for (int i = 0; i < 3; ++i) turn[i] = glm::normalize(turn[i]);
  fu.sky_inverse = glm::inverse(cm.proj * glm::mat4(turn));
  fu.to_shadow = sun_view.to_map;
  fu.camera = glm::vec4(cm.eye, hdr.store_scale());
  fu.sky_top = glm::vec4(linear_from_srgb(env.sky_top_color), env.sky_curve);
  fu.sky_horizon = glm::vec4(linear_from_srgb(env.sky_horizon_color), env.sun_curve);
  fu.ground_bottom =
      glm::vec4(linear_from_srgb(env.ground_bottom_color), glm::radians(env.sun_angle_max_deg));
  fu.ground_horizon = glm::vec4(linear_from_srgb(env.ground_horizon_color), env.fog_sky_affect);
  fu.fog = env.fog_enabled ? glm::vec4(linear_from_srgb(env.fog_color), env.fog_density)
                           : glm::vec4(0.0f);
  fu.ambient_up = glm::vec4(ambient.up, env.ambient_energy);
  fu.ambient_side = glm::vec4(ambient.side, 0.0f);
  fu.ambient_down = glm::vec4(ambient.down, 0.0f);
  fu.sun_direction = glm::vec4(-glm::normalize(sun.direction), sun.found ? 1.0f : 0.0f);
  fu.sun_color = glm::vec4(sun.found ? sun.color : glm::vec3(0.0f), shadows ? 1.0f : 0.0f);
  const float reach = std::min(sun.shadow_max_distance, cm.far_plane);
  fu.shadow = glm::vec4(shadows ? 1.0f / float(shadow.size()) : 0.0f, 0.8f * reach, reach,
                        1.5f * sun_view.texel);
  fu.grid = glm::vec4(grid.origin(), 1.0f / grid.cell_size(), 0.0f);
  fu.grid_size = glm::vec4(float(grid.cells_x()), float(grid.cells_z()), 0.0f, 0.0f);
  upload_if_changed(frame_ubo.get(), fu, fu_uploaded, fu_valid, stats.uploads);
  glBindBufferBase(GL_UNIFORM_BUFFER, gl::FRAME_BLOCK, frame_ubo.get());
  glBindBufferBase(GL_UNIFORM_BUFFER, gl::LIGHTS_BLOCK, lights_ubo.get());
}

void Renderer::Impl::shadow_pass(const ShadowView& sun_view) {
  // Depth only, of the faces turned away from the sun (closed shapes: their far side is the
  // depth that counts, and the lit faces cannot shadow themselves), pushed back a little along
  // the slope.
  glBindFramebuffer(GL_FRAMEBUFFER, shadow.framebuffer());
  glViewport(0, 0, shadow.size(), shadow.size());
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(depth_prog.get());
  glUniformMatrix4fv(u_light_view_proj, 1, GL_FALSE, glm::value_ptr(sun_view.view_proj));
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  for (std::size_t m = 0; m < shadow_batches.size(); ++m) {
    const ShadowBatch& s = shadow_batches[m];
    if (s.items.empty()) continue;
    glBindVertexArray(meshes[m].vao.get());
    glUniform1i(u_depth_first, s.first);
    glDrawElementsInstanced(GL_TRIANGLES, meshes[m].index_count, GL_UNSIGNED_INT, nullptr,
                            GLsizei(s.items.size()));
    ++stats.draw_calls;
    ++stats.shadow_draw_calls;
    stats.triangles += std::int64_t(meshes[m].index_count / 3) * std::int64_t(s.items.size());
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
}

void Renderer::Impl::main_pass(int width, int height, bool shadows) {
  glBindFramebuffer(GL_FRAMEBUFFER, hdr.framebuffer());
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glActiveTexture(GL_TEXTURE0 + UNIT_SHADOW);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadow.texture() : 0);
  glActiveTexture(GL_TEXTURE0 + UNIT_GRID);
  glBindTexture(GL_TEXTURE_2D, grid_texture.get());
  glActiveTexture(GL_TEXTURE0 + UNIT_SKY);
  glBindTexture(GL_TEXTURE_2D, sky_lut.get());
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  std::uint32_t last_material = ~0u;
  bool faded = false;
  use_surface(faded, last_material);
  for (std::uint32_t bi : order) {
    const Batch& b = batches[bi];
    if (b.faded != faded) use_surface(faded = b.faded, last_material);
    draw_batch(b.mesh, b.material, b.first, GLsizei(b.items.size()), last_material);
  }

  // The sky fills what no surface covered.
  glUseProgram(sky_prog.get());
  glBindVertexArray(empty_vao.get());
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.draw_calls;
  ++stats.triangles;
  glDepthFunc(GL_LESS);

  // Transparent surfaces, far to near, over everything and writing no depth.
  if (!runs.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    use_surface(faded = false, last_material);
    for (const Run& r : runs) {
      if (r.faded != faded) use_surface(faded = r.faded, last_material);
      draw_batch(r.mesh, r.material, r.first, r.count, last_material);
    }
    glDisable(GL_BLEND);
  }
  glDepthMask(GL_TRUE);

  draw_labels();
  labels.sweep();
  hdr.resolve();
}

void Renderer::Impl::post_pass(GLuint target, int width, int height, const ColorGrade& grade) {
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glUseProgram(post_prog.get());
  glBindVertexArray(empty_vao.get());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, hdr.color());
  glUniform4f(u_grade, grade.exposure, grade.saturation, grade.contrast,
              grade.filmic ? 1.0f : 0.0f);
  glUniform1f(u_unscale, 1.0f / hdr.store_scale());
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
  if (!ready || width <= 0 || height <= 0) return;
  ++frame;
  prune();
  collector.collect(root, scene);
  upload_meshes();
  if (!hdr.resize(width, height, settings.msaa_samples)) return;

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
  // Casters count only when their shadow can fall into the view within the shadows' reach.
  const Frustum shadowed(glm::perspective(cm.fov_y, aspect, cm.near_plane, reach) * cm.view);
  gather(frustum, shadowed, shadows ? &sun_view : nullptr, glm::normalize(sun.direction), cm.eye);
  stats.walk_ms = thread_ms() - cpu_start;

  const ColorGrade grade = ColorGrade::of(scene.environment);
  glActiveTexture(GL_TEXTURE0);
  gather_labels(frustum, grade);
  upload_lights();
  stats.lights = int(std::min(scene.lights.size(), LightUniforms::MAX));
  update_sky(scene.environment);
  upload_frame(cm, sun_view, shadows);
  upload_instances();

  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (shadows) shadow_pass(sun_view);
  main_pass(width, height, shadows);
  post_pass(target, width, height, grade);

  stats.meshes = int(meshes.size());
  stats.materials = int(collector.materials().size());
  stats.msaa_samples = hdr.samples();
  stats.cpu_ms = thread_ms() - cpu_start;
  stats.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::init() { return impl_->init(); }
const char* Renderer::error() const { return impl_->error.c_str(); }

void Renderer::render(Node& root, int width, int height, unsigned framebuffer) {
  impl_->render(root, width, height, GLuint(framebuffer), settings);
}

const RenderStats& Renderer::stats() const { return impl_->stats; }
bool Renderer::hdr_floating() const { return impl_->hdr.floating(); }

}  // namespace eng
