// The frame's sequence over the renderer's parts (internal/renderer_impl.h): the programs'
// build, the objects, and each frame's walk, uploads and passes.
//
// Sections: the programs and objects; the frame's records and blocks; the passes; the frame.
#include "engine/render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include "engine/render/internal/renderer_impl.h"
#include "engine/render/internal/screen_bounds.h"
#include "engine/render/internal/shader_sources.h"

namespace eng {
namespace {

constexpr std::uint64_t PRUNE_EVERY = 600;  // frames between looks for materials gone unused
// The share of the ground a face looks at that the sun lights, for the light it throws back.
constexpr float SUNLIT_GROUND = 0.4f;
// The shadow map's square moves in steps of this many texels, so that it can be kept while the
// camera turns or walks a little.
constexpr int SHADOW_SNAP_TEXELS = 64;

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

}  // namespace

// --- The programs and objects ------------------------------------------------------------------

bool Renderer::Impl::start() {
  queue = gl::ProgramQueue{};
  ready = linked = false;
  warmup.reset(true);
  error.clear();
  programs.queue(queue, glow);
  if (!make_objects()) return false;
  objects_made = true;
  output_known = false;
  return true;
}

bool Renderer::Impl::init() {
  if (!start()) return false;
  warmup.reset(false);  // it waited for its programs: the scene is drawn at once
  if (!queue.finish()) {
    error = queue.error();
    return false;
  }
  set_up_programs();
  return true;
}

bool Renderer::Impl::advance_programs(bool force_serial) {
  if (ready) return true;
  if (linked) return false;  // drawing each program once first
  if (!objects_made || queue.failed()) return false;
  queue.step(gl::PROGRAMS_PER_FRAME, force_serial);
  stats.programs_linked = queue.linked_last_step();
  if (queue.failed()) {
    error = queue.error();
    return false;
  }
  if (queue.waiting() > 0) return false;
  set_up_programs();
  return ready;
}

void Renderer::Impl::set_up_programs() {
  programs.set_up(glow);
  linked = true;
  ready = !warmup.wanted();
}

bool Renderer::Impl::make_objects() {
  frame_block.make();
  lights.make();
  shadow.invalidate();
  instances.init();
  empty_vao = gl::make_vertex_array();
  labels.make(stats);

  const std::uint8_t white_px[3] = {255, 255, 255};
  white = gl::make_texture();
  glBindTexture(GL_TEXTURE_2D, white.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white_px);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  if (!sky.make(error)) return false;
  textures.init();
  return true;
}

void Renderer::Impl::prune() {
  // After a scene is rebuilt its old materials and textures go unused: forget them all and let
  // the next walk register what is still there.
  if (frame % PRUNE_EVERY != 0 || collector.unused_materials(PRUNE_EVERY) == 0) return;
  collector.reset();
  meshes.clear();
  textures.clear();
  surfaces.clear();
  shadow.invalidate();
}

// --- The frame's records and blocks ------------------------------------------------------------

void Renderer::Impl::upload_meshes() {
  const auto& registered = collector.meshes();
  while (meshes.size() < registered.size()) {
    meshes.emplace_back();
    meshes.back().upload(generate_mesh(registered[meshes.size() - 1].mesh), stats);
  }
  surfaces.fit_meshes(meshes.size());
}

void Renderer::Impl::upload_instances() {
  instance_data.clear();
  // A fading surface's record carries this frame's shift of the dither pattern.
  surfaces.put(scene, instance_data, std::uint32_t(frame % 64u));
  glow.put(glow_frame.halos, instance_data);
  labels.put(instance_data);
  // Left bound to its unit for every pass of the frame.
  glActiveTexture(GL_TEXTURE0 + gl::UNIT_INSTANCES);
  if (instances.upload(instance_data)) ++stats.uploads;
  glActiveTexture(GL_TEXTURE0);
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
  const SkyAmbient& ambient = sky.ambient();
  fu.ambient_up = glm::vec4(ambient.up, env.ambient_energy);
  fu.ambient_side = glm::vec4(ambient.side + 0.5f * bounce, 0.0f);
  fu.ambient_down = glm::vec4(ambient.down + bounce, 0.0f);
  fu.sun_direction = glm::vec4(-glm::normalize(sun.direction), sun.found ? 1.0f : 0.0f);
  fu.sun_color = glm::vec4(sun.found ? sun.color : glm::vec3(0.0f), shadows ? 1.0f : 0.0f);
  const float reach = std::min(sun.shadow_max_distance, cm.far_plane);
  // Pushed off the surface by a texel along its normal: no acne, and a shadow that still meets
  // the foot of what throws it.
  fu.shadow =
      glm::vec4(1.0f / std::max(0.2f * reach, 1e-3f), 0.8f * reach, reach, 1.0f * sun_view.texel);
  const LightGrid& grid = lights.grid();
  fu.grid = glm::vec4(grid.origin(), 1.0f / grid.cell_size(),
                      shadows ? 1.0f / float(shadow.size()) : 0.0f);
  fu.grid_size = glm::vec4(float(grid.cells_x()), float(grid.cells_z()), 0.0f, 0.0f);
  fu.grade =
      glm::vec4(grade.exposure, grade.saturation, grade.contrast, grade.filmic ? 1.0f : 0.0f);
  const SkyField& field = sky.field();
  if (field.empty()) {
    fu.sky_place = glm::vec4(0.0f);
  } else {
    fu.sky_place = glm::vec4(field.x0, field.z0, 1.0f / (field.cell * float(field.width)),
                             1.0f / (field.cell * float(field.depth)));
  }
  fu.sky_levels =
      glm::vec4(1.0f / SkyField::LEVEL_STEP, SkyField::LEVEL_BASE, gl::SKY_HIDDEN_KEEP, 0.0f);
  fu.sky_detail = glm::vec4(env.sky_time, std::clamp(env.cloud_cover, 0.0f, 1.0f),
                            std::clamp(env.star_strength, 0.0f, 1.0f), 0.0f);
  fu.cloud_color = glm::vec4(env.cloud_color, 1.0f);
  frame_block.upload(fu, stats);
  gl::bind_uniform_blocks(frame_block, lights);
}

// --- The passes --------------------------------------------------------------------------------

gl::SurfaceInputs Renderer::Impl::surface_inputs(bool shadows) const {
  return {shadows ? shadow.texture() : 0, lights.grid_texture(), sky.lut(), sky.field_texture()};
}

void Renderer::Impl::draw_sky(int width, int height, const gl::PassTargets& targets) {
  // The sky fills what no surface covered, where it can show: from inside a shelter, only
  // through its openings; and in each strip of columns, above the rows the ground hides (but
  // two pixels, where its edge may leave some of them).
  stats.sky_pixels = 0;
  const glm::vec3 eye(fu.camera);
  glm::vec4 screen;
  if (!gl::sky_on_screen(scene.shelters, eye, fu.view_proj, screen)) return;
  const std::array<int, 4> box = gl::screen_pixels(screen, width, height);
  constexpr int STRIPS = 8;
  const std::vector<gl::SkyHidingFace> faces =
      gl::sky_hiding_faces(scene.draws, collector.meshes(), collector.materials(), eye,
                           fu.view_proj, gl::BACKDROP_RADIUS);
  std::vector<std::array<int, 4>> parts;
  for (int i = 0; i < STRIPS; ++i) {
    const int x0 = std::max(box[0], width * i / STRIPS);
    const int x1 = std::min(box[0] + box[2], width * (i + 1) / STRIPS);
    if (x1 <= x0) continue;
    const float hidden = gl::rows_hidden_below(faces, 2.0f * float(x0) / float(width) - 1.0f,
                                               2.0f * float(x1) / float(width) - 1.0f);
    const int below = int(std::floor((hidden + 1.0f) * 0.5f * float(height))) - 2;
    const int y0 = std::max(box[1], below), y1 = box[1] + box[3];
    if (y1 <= y0) continue;
    if (!parts.empty() && parts.back()[1] == y0 && parts.back()[0] + parts.back()[2] == x0)
      parts.back()[2] += x1 - x0;  // the strip before it, carried on
    else
      parts.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  for (const std::array<int, 4>& part : parts) {
    const bool whole = part[2] == width && part[3] == height;
    sky.draw_sky(programs, targets, 1.0f / gl::SkyPass::chord(fu), empty_vao.get(),
                 whole ? nullptr : &part);
    stats.sky_pixels += std::int64_t(part[2]) * part[3];
    ++stats.draw_calls;
    ++stats.triangles;
  }
}

void Renderer::Impl::main_pass(const gl::PassTargets& targets, bool shadows, bool glows,
                               bool prepass) {
  gl::apply(gl::pass::DEPTH_PREPASS, targets);
  glClear(GL_DEPTH_BUFFER_BIT);  // the sky covers every pixel that no surface does
  if (prepass) surfaces.draw_depth(programs, meshes, stats);
  gl::apply(gl::pass::OPAQUE_SURFACES, targets);
  gl::bind_surface_inputs(surface_inputs(shadows));
  glBindTexture(GL_TEXTURE_2D, white.get());
  gl::SurfaceDraw draw = surface_draw();
  const gl::PassTargets::Target& scene_pixels = targets[gl::PassTarget::Scene];
  surfaces.draw_opaque(draw, scene_pixels.width, scene_pixels.height);

  draw_sky(scene_pixels.width, scene_pixels.height, targets);

  // The glow round glowing surfaces, over what stands behind them.
  if (glows) {
    gl::apply(gl::pass::GLOW, targets);
    const int draws = glow.draw(empty_vao.get());
    stats.draw_calls += draws;
    stats.glows = draws ? int(glow_frame.halos.size()) : 0;
    stats.triangles += 2 * std::int64_t(stats.glows);
  }

  // Transparent surfaces, far to near, over everything and writing no depth.
  if (surfaces.has_transparent()) {
    gl::apply(gl::pass::BLENDED_SURFACES, targets);
    surfaces.draw_transparent(draw);
  }

  labels.draw(programs, targets, stats);
  labels.sweep();
  scene_target.resolve();
}

void Renderer::Impl::count_pass(const gl::PassTargets& targets, bool prepass) {
  gl::apply(gl::pass::OPAQUE_SURFACES, targets);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl::apply(gl::pass::DEPTH_PREPASS, targets);
  if (prepass) surfaces.draw_depth(programs, meshes, stats);
  if (!count_program) {
    std::string log;
    if (!gl::build_program(shaders::PREPASS_VS, shaders::COUNT_FS, count_program, log, "")) return;
    glUseProgram(count_program.get());
    u_count_first = glGetUniformLocation(count_program.get(), "u_first");
    glUniform1i(glGetUniformLocation(count_program.get(), "u_instances"), gl::UNIT_INSTANCES);
  }
  gl::PassState counted = gl::pass::OPAQUE_SURFACES;
  counted.blend = true;
  counted.blend_src = GL_ONE;
  counted.blend_dst = GL_ONE;
  gl::apply(counted, targets);
  surfaces.draw_positions(count_program.get(), u_count_first, true, meshes, stats);
  scene_target.resolve();
}

void Renderer::Impl::begin_post(const gl::PassTargets& targets, GLuint color) const {
  gl::apply(gl::pass::POST, targets);
  glUseProgram(programs.post.get());
  glBindVertexArray(empty_vao.get());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color);
}

bool Renderer::Impl::output_multisampled(const gl::PassTargets::Target& out) {
  // Asking GL waits for the GPU to catch up (a browser's GL goes round to its GPU process), so
  // it is asked once for a target and kept while the target keeps its name and size. Call with
  // the target bound.
  if (!output_known || output.framebuffer != out.framebuffer || output.width != out.width ||
      output.height != out.height) {
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    output = out;
    output_known = true;
    output_samples = samples != 0;
  }
  return output_samples;
}

void Renderer::Impl::post_pass(const gl::PassTargets& targets) {
  // The frame is graded already: one copy (filtered, when the scale stretches it) puts it on the
  // target. A blit, where the target takes one (it is not multisampled), copies it outright.
  const gl::PassTargets::Target& out = targets[gl::PassTarget::Output];
  glBindFramebuffer(GL_FRAMEBUFFER, out.framebuffer);
  if (!output_multisampled(out)) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_target.resolved_framebuffer());
    const bool same_size = scene_target.width() == out.width && scene_target.height() == out.height;
    glBlitFramebuffer(0, 0, scene_target.width(), scene_target.height(), 0, 0, out.width,
                      out.height, GL_COLOR_BUFFER_BIT, same_size ? GL_NEAREST : GL_LINEAR);
    ++stats.draw_calls;
  } else {
    begin_post(targets, scene_target.color());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.draw_calls;
    ++stats.triangles;
  }
  gl::apply(gl::pass::OUTPUT, targets);
  glBindVertexArray(0);
  glUseProgram(0);
}

// --- The frame ---------------------------------------------------------------------------------

void Renderer::Impl::waiting_frame(Node& root, int width, int height, GLuint target,
                                   const RenderSettings& options) {
  stats.programs_waiting = queue.failed() ? 0 : queue.waiting();
  // The programs' first draws, in the frames after the one that linked the last of them.
  const bool warming = linked && stats.programs_linked == 0;
  // The sky field needs no program: its bake starts behind these frames.
  if ((options.sky_bake_in_background || warming) && !queue.failed())
    collector.collect(root, scene);
  if (options.sky_bake_in_background && !queue.failed())
    sky.update_field(scene, collector.meshes(), true, stats);
  if (warming) warm_up_step(target, options);
  gl::PassTargets targets;
  targets[gl::PassTarget::Output] = {target, width, height};
  gl::apply(gl::pass::OUTPUT, targets);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBindVertexArray(0);
  glUseProgram(0);
}

void Renderer::Impl::render(Node& root, int width, int height, GLuint target,
                            const RenderSettings& options) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const double cpu_start = thread_ms();
  stats = {};
  if (width <= 0 || height <= 0) return;
  // No draw ever waits on a program: until every one is linked the frame is only cleared (the
  // interface goes on top as usual) and says how many it is waiting for.
  if (!ready && !advance_programs(serial_programs)) {
    waiting_frame(root, width, height, target, options);
    stats.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    stats.cpu_ms = thread_ms() - cpu_start;
    return;
  }
  ++frame;
  prune();
  collector.collect(root, scene);
  upload_meshes();
  // The 3D part at the render scale's fraction of the screen, stretched over it at the end.
  const float scale =
      std::isfinite(options.render_scale) ? std::clamp(options.render_scale, 0.25f, 2.0f) : 1.0f;
  const int scene_w = std::max(1, int(std::lround(float(width) * scale)));
  const int scene_h = std::max(1, int(std::lround(float(height) * scale)));
  if (!scene_target.resize(scene_w, scene_h, options.msaa_samples)) return;

  const CameraItem& cam = scene.camera;
  const float aspect = float(width) / float(height);
  const CameraMatrices cm = camera_matrices(cam.world, cam.fov_deg, cam.near_plane, cam.far_plane,
                                            cam.h_offset, cam.v_offset, aspect);
  const gl::Frustum frustum(cm.view_proj);

  // The sun's shadow map covers the shadows' reach round the point the view turns about.
  const SunItem& sun = scene.sun;
  const float reach =
      std::max(cm.near_plane * 2.0f, std::min(sun.shadow_max_distance, cm.far_plane));
  bool shadows = sun.found && sun.shadow && options.shadows;
  if (shadows) shadows = shadow.resize(std::max(256, options.shadow_map_size));
  ShadowView sun_view;
  if (shadows) {
    ShadowRequest req;
    const float focus =
        std::isfinite(cam.focus_distance) ? std::clamp(cam.focus_distance, 0.0f, reach) : 0.0f;
    const glm::vec3 forward = -glm::vec3(cm.eye_world[2]);
    const float forward_length = glm::length(forward);
    req.centre = cm.eye;
    if (forward_length > 0.0f) req.centre += forward * (focus / forward_length);
    // Out to the reach from the eye. Grown by the longest focus met, in whole metres, so that a
    // follow camera's boom that shortens and lengthens against a wall leaves the map's size be.
    shadow_focus_margin = std::max(shadow_focus_margin, std::ceil(focus));
    req.radius = reach + shadow_focus_margin;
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
  // Within that reach (as the surface programs take it) the shadow may fall; the spot, within
  // its cone.
  const float shadow_reach = shadows ? std::min(sun.shadow_max_distance, cm.far_plane) : 0.0f;
  surfaces.gather(
      scene, collector.materials(), frustum, shadows ? &sun_view : nullptr,
      gl::LightReach::of(scene.lights, LightUniforms::MAX, shadow_reach, cm.eye, cm.view_proj));
  stats.walk_ms = thread_ms() - cpu_start;

  const ColorGrade grade = ColorGrade::of(scene.environment);
  glActiveTexture(GL_TEXTURE0);
  labels.gather(scene, frustum, grade, stats);
  if (options.glow)
    glow_frame.gather(scene, collector.meshes(), collector.materials(), cm.view_proj, cm.eye, grade,
                      scene.environment.fog_enabled ? scene.environment.fog_density : 0.0f);
  else
    glow_frame.halos.clear();
  lights.upload(scene.lights, stats);
  stats.lights = int(std::min(scene.lights.size(), LightUniforms::MAX));
  sky.update(scene.environment, stats);
  sky.update_field(scene, collector.meshes(), options.sky_bake_in_background, stats);
  upload_frame(cm, sun_view, shadows, grade);
  upload_instances();

  gl::PassTargets targets;
  targets[gl::PassTarget::Scene] = {scene_target.framebuffer(), scene_w, scene_h};
  targets[gl::PassTarget::ShadowMap] = {shadow.framebuffer(), shadow.size(), shadow.size()};
  targets[gl::PassTarget::SkyTable] = {sky.table_framebuffer(), gl::SKY_SCREEN_W, gl::SKY_SCREEN_H};
  targets[gl::PassTarget::Output] = {target, width, height};
  sky.update_table(fu, programs, targets, empty_vao.get(), stats);
  if (shadows) {
    const gl::ShadowWork work = shadow.plan(sun_view, scene, surfaces.shadow_batches());
    stats.shadow_kept = work.kind == gl::ShadowWork::Keep;
    if (work.kind == gl::ShadowWork::Part)
      stats.shadow_texels = std::int64_t(work.w) * work.h;
    else if (work.kind == gl::ShadowWork::Full) {
      stats.shadow_texels = std::int64_t(shadow.size()) * shadow.size();
      ++shadow_full_redraws;
    }
    if (work.kind != gl::ShadowWork::Keep)
      shadow.draw(sun_view, work, programs, targets, scene, surfaces.shadow_batches(), meshes,
                  stats);
  }
  if (options.count_overdraw)
    count_pass(targets, options.depth_prepass);
  else
    main_pass(targets, shadows, options.glow, options.depth_prepass);
  post_pass(targets);

  stats.shadow_full_redraws = shadow_full_redraws;
  stats.ground_anisotropy = textures.ground_anisotropy();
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
  return impl_->queue.parallel() && !impl_->serial_programs;
}
const char* Renderer::error() const { return impl_->error.c_str(); }

void Renderer::render(Node& root, int width, int height, unsigned framebuffer) {
  impl_->render(root, width, height, GLuint(framebuffer), settings);
}

const RenderStats& Renderer::stats() const { return impl_->stats; }

}  // namespace eng
