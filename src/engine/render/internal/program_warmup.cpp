#include "engine/render/internal/program_warmup.h"

#include <algorithm>
#include <array>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_set>

#include "engine/render/internal/renderer_impl.h"

namespace eng {
namespace gl {

void ProgramWarmup::reset(bool wanted) {
  wanted_ = wanted;
  planned_ = false;
  draws_.clear();
  next_ = 0;
}

void ProgramWarmup::add(const WarmDraw& w) {
  for (const WarmDraw& o : draws_)
    if (o.kind != WarmDraw::Image && o.kind == w.kind && o.variant == w.variant &&
        o.blend == w.blend && o.backdrop == w.backdrop)
      return;
  draws_.push_back(w);
}

void ProgramWarmup::plan(const FrameScene& scene, const std::vector<Material>& materials,
                         const WarmPlanFor& how) {
  planned_ = true;
  draws_.clear();
  next_ = 0;
  auto of = [](WarmDraw::Kind kind) {
    WarmDraw w;
    w.kind = kind;
    return w;
  };
  // The scene's images first, each as the first frame would put it up.
  std::unordered_set<const eng::Texture*> seen;
  for (const DrawItem& d : scene.draws) {
    const Material& m = materials[d.material];
    if (m.albedo_texture && seen.insert(m.albedo_texture.get()).second) {
      WarmDraw w = of(WarmDraw::Image);
      w.albedo = m.albedo_texture;
      draws_.push_back(w);
    }
  }
  draws_.push_back(of(WarmDraw::SignMips));
  draws_.push_back(of(WarmDraw::Signs));
  // Every surface variant as the opaque pass draws it (the ground's own texture apart, filtered
  // along the slant), and as the transparent pass draws those the scene has; textured ones with
  // a texture of the scene's where it has one. The lights' bits follow the view, so each of
  // those is warmed with every one of them.
  std::array<std::shared_ptr<const eng::Texture>, VARIANTS> texture_of{};  // by material bits
  add(of(WarmDraw::Prepass));
  for (const DrawItem& d : scene.draws) {
    const Material& m = materials[d.material];
    const int variant = d.fade < 1.0f ? VARIANT_FADED : variant_of(m);
    WarmDraw w;
    w.blend = d.transparent;
    w.backdrop =
        !d.transparent && d.radius > BACKDROP_RADIUS && m.albedo_texture && how.anisotropy > 0.0f;
    if (m.albedo_texture) {
      w.albedo = m.albedo_texture;
      if (!w.backdrop && !texture_of[std::size_t(program_of(variant))])
        texture_of[std::size_t(program_of(variant))] = w.albedo;
    }
    if (!w.blend && !w.backdrop) continue;
    for (int light = 0; light <= VARIANT_SPOT + VARIANT_SHADOW; light += VARIANT_SPOT) {
      w.variant = variant | light;
      add(w);
    }
  }
  for (int p = 0; p < VARIANTS; ++p) {
    WarmDraw w;
    w.variant = variant_at(p);
    w.albedo = texture_of[std::size_t(program_of(w.variant & ~(VARIANT_SPOT | VARIANT_SHADOW)))];
    add(w);
  }
  if (how.shadows) add(of(WarmDraw::Depth));
  add(of(WarmDraw::SkyScreen));
  add(of(WarmDraw::Sky));
  if (how.glow) add(of(WarmDraw::Glow));
  add(of(WarmDraw::Label));
  if (how.post) add(of(WarmDraw::Post));

  // A few pixels of the scene's own formats, one triangle over them, and an image of the signs'
  // format with its mip levels.
  if (!target.resize(4, 4, how.msaa_samples)) draws_.clear();
  MeshData tri;
  tri.vertices = {{{-1.0f, -1.0f, 0.5f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f}},
                  {{3.0f, -1.0f, 0.5f}, {0.0f, 0.0f, 1.0f}, {2.0f, 0.0f}},
                  {{-1.0f, 3.0f, 0.5f}, {0.0f, 0.0f, 1.0f}, {0.0f, 2.0f}}};
  tri.indices = {0, 1, 2};
  RenderStats unused;
  mesh.upload(tri, unused);
  sign_image = make_texture();
  glBindTexture(GL_TEXTURE_2D, sign_image.get());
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

void ProgramWarmup::release() {
  target = SceneTarget{};
  mesh = GpuMesh{};
  sign_image = Texture{};
}

}  // namespace gl

namespace {

// Whether the closing copy onto `target` is a draw: only onto a multisampled one.
bool copy_is_a_draw(GLuint target) {
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  return samples != 0;
}

}  // namespace

void Renderer::Impl::warm_up_step(GLuint target, const RenderSettings& options) {
  const bool shadows = scene.sun.found && scene.sun.shadow && options.shadows &&
                       shadow.resize(std::max(256, options.shadow_map_size));
  if (!warmup.planned()) {
    gl::WarmPlanFor how;
    how.shadows = scene.sun.found && scene.sun.shadow && options.shadows;
    how.glow = options.glow;
    how.post = copy_is_a_draw(target);
    how.anisotropy = textures.anisotropy();
    how.msaa_samples = options.msaa_samples;
    warmup.plan(scene, collector.materials(), how);
  }
  // The scene's lights and sky go up as its first frame would put them (they are kept); the
  // frame's block sees the triangle straight on, and the instance texture holds one surface
  // record (the identity) and one halo.
  if (warmup.at_start() && !warmup.empty()) {
    lights.upload(scene.lights, stats);
    sky.update(scene.environment, stats);
  }
  frame_block.put_once(FrameUniforms{});  // the first frame puts its own up
  gl::bind_uniform_blocks(frame_block, lights);
  instance_data.assign(
      {glm::vec4(1, 0, 0, 1), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, 0, 0, 1)});
  glow.put(std::vector<GlowHalo>{GlowHalo{}}, instance_data);
  glActiveTexture(GL_TEXTURE0 + gl::UNIT_INSTANCES);
  (void)instances.upload(instance_data);
  glActiveTexture(GL_TEXTURE0);

  // Every pass draws into a corner of its own target, or the warm-up's for the scene's.
  gl::PassTargets targets;
  targets[gl::PassTarget::Scene] = {warmup.target.framebuffer(), 4, 4};
  targets[gl::PassTarget::ShadowMap] = {shadow.framebuffer(), 4, 4};
  targets[gl::PassTarget::SkyTable] = {sky.table_framebuffer(), 4, 4};
  targets[gl::PassTarget::Output] = {sky.table_framebuffer(), 4, 4};
  gl::apply(gl::pass::OPAQUE_SURFACES, targets);
  glClear(GL_DEPTH_BUFFER_BIT);
  // A program or two a frame; an upload that builds the driver's own code, alone.
  int drawn = 0, steps = 0;
  while (!warmup.done() && steps < gl::PROGRAMS_PER_FRAME) {
    const gl::WarmDraw& w = warmup.next();
    if (steps > 0 && w.alone()) break;
    warm_draw(w, targets, shadows);
    warmup.advance();
    ++steps;
    if (w.alone()) break;
    ++drawn;
  }
  stats.programs_warmed = drawn;
  stats.programs_warming = warmup.left();
  glBindVertexArray(0);
  glUseProgram(0);
  if (!warmup.done()) return;
  // Done: what the draws wrote into is the scene's to draw anew, and their own objects go.
  shadow.invalidate();
  sky.forget_table();
  warmup.release();
  ready = true;
}

void Renderer::Impl::warm_draw(const gl::WarmDraw& w, const gl::PassTargets& targets,
                               bool shadows) {
  using gl::WarmDraw;
  switch (w.kind) {
    case WarmDraw::Image:  // up with its mip levels, as the first frame would put it
      (void)textures.get(*w.albedo, stats);
      break;
    case WarmDraw::SignMips:  // the mip levels of an image like the signs' own
      glBindTexture(GL_TEXTURE_2D, warmup.sign_image.get());
      glGenerateMipmap(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, 0);
      break;
    case WarmDraw::Signs:  // every sign of the scene, as the first frame makes those it sees
      labels.place_all(scene);
      break;
    case WarmDraw::Prepass:  // as main_pass draws the depth before the surfaces
      gl::apply(gl::pass::DEPTH_PREPASS, targets);
      glUseProgram(programs.prepass.get());
      glUniform1i(programs.u_prepass_first, 0);
      glBindVertexArray(warmup.mesh.vao.get());
      glDrawElementsInstanced(GL_TRIANGLES, warmup.mesh.index_count, GL_UNSIGNED_INT, nullptr, 1);
      break;
    case WarmDraw::Surface: {  // as main_pass draws them
      gl::apply(w.blend ? gl::pass::BLENDED_SURFACES : gl::pass::OPAQUE_SURFACES, targets);
      gl::bind_surface_inputs(surface_inputs(shadows));
      textures.bind(w.albedo ? textures.get(*w.albedo, stats) : white.get(), w.backdrop);
      const gl::SurfaceProgram& sp = programs.of(w.variant);
      glUseProgram(sp.prog.get());
      glUniform4f(sp.u_albedo, 1.0f, 1.0f, 1.0f, 1.0f);
      glUniform3f(sp.u_emission, 0.0f, 0.0f, 0.0f);
      glUniform2f(sp.u_surface, 1.0f, 0.0f);
      glUniform2f(sp.u_uv_scale, 1.0f, 1.0f);
      if (sp.u_detail >= 0) glUniform1f(sp.u_detail, 1.0f);
      glUniform1i(sp.u_first, 0);
      glBindVertexArray(warmup.mesh.vao.get());
      glDrawElementsInstanced(GL_TRIANGLES, warmup.mesh.index_count, GL_UNSIGNED_INT, nullptr, 1);
      break;
    }
    case WarmDraw::Depth:  // as the shadow pass, into a corner of the map (drawn whole later)
      gl::ShadowPass::begin(programs, targets, glm::mat4(1.0f), gl::ShadowWork{});
      glUniform1i(programs.u_depth_first, 0);
      glBindVertexArray(warmup.mesh.vao.get());
      glDrawElementsInstanced(GL_TRIANGLES, warmup.mesh.index_count, GL_UNSIGNED_INT, nullptr, 1);
      break;
    case WarmDraw::SkyScreen:  // into a corner of the table (drawn anew)
      sky.draw_table(programs, targets, 0.1f, empty_vao.get());
      break;
    case WarmDraw::Sky:
      sky.draw_sky(programs, targets, 10.0f, empty_vao.get());
      break;
    case WarmDraw::Glow:
      gl::apply(gl::pass::GLOW, targets);
      (void)glow.draw(empty_vao.get());
      break;
    case WarmDraw::Label:
      labels.begin(programs, targets, warmup.sign_image.get());
      glUniform1i(programs.u_label_first, 0);
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, 1);
      break;
    case WarmDraw::Post:  // from a colour target like the scene's
      begin_post(targets, warmup.target.color());
      glDrawArrays(GL_TRIANGLES, 0, 3);
      break;
  }
}

}  // namespace eng
