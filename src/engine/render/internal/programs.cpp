/*
 * Turns materials into shader variant bits and takes the renderer's GL programs through two
 * stages. queue() hands the shader sources to the ProgramQueue, with one block of defines per
 * surface variant; once the programs are linked, set_up() looks up their uniforms and ties their
 * samplers to texture units. variant_at() decides which variant is built at each place of the
 * surface array and of() finds it again through program_of(), so those two must stay inverse to
 * each other.
 */
#include "engine/render/internal/programs.h"

#include <string>

#include "engine/render/internal/glow_pass.h"
#include "engine/render/internal/shader_sources.h"

namespace eng::gl {

int variant_of(const Material& m) {
  const int v = (m.albedo_texture ? VARIANT_TEXTURED : 0) |
                (m.roughness < 0.6f || m.metallic > 0.05f ? VARIANT_GLOSSY : 0);
  // DETAIL joins only a value of exactly TEXTURED, since program_of() has no place for detail with
  // gloss. With a texture, roughness 0.8, metallic 0 and detail 0.5 give 1 | 32 = 33; roughness
  // 0.5 gives 3 and the detail is dropped. FADE, SPOT and SHADOW are never set here.
  return v == VARIANT_TEXTURED && m.detail > 0.0f ? v | VARIANT_DETAIL : v;
}

namespace {

std::string variant_defines(int variant, bool quad_average) {
  std::string d = quad_average ? "#define QUAD_AVERAGE\n" : "";
  if (variant & VARIANT_TEXTURED) d += "#define TEXTURED\n";
  if (variant & VARIANT_GLOSSY) d += "#define GLOSSY\n";
  if (variant & VARIANT_FADE) d += "#define FADE\n";
  if (variant & VARIANT_SPOT) d += "#define SPOT\n";
  if (variant & VARIANT_SHADOW) d += "#define SHADOW\n";
  if (variant & VARIANT_DETAIL) d += "#define DETAIL\n";
  return d;
}

}  // namespace

void Programs::queue(ProgramQueue& queue, GlowPass& glow) {
  // With the shadow edge averaged over each quad of pixels where the derivatives allow it.
  static const bool fine = fine_derivatives();
  // Static, so the c_str() pointers handed to queue.add() below outlive this call. Place 19, for
  // example, gets variant 49: TEXTURED, SHADOW and DETAIL.
  static const std::array<std::string, VARIANTS> defines = [] {
    std::array<std::string, VARIANTS> d;
    for (int p = 0; p < VARIANTS; ++p) d[std::size_t(p)] = variant_defines(variant_at(p), fine);
    return d;
  }();
  // The dearest first: those with every light's work.
  for (int p = VARIANTS - 1; p >= 0; --p)
    queue.add(surface[std::size_t(p)].prog, shaders::MESH_VS, shaders::MESH_FS,
              defines[std::size_t(p)].c_str());
  queue.add(depth, shaders::DEPTH_VS, shaders::DEPTH_FS);
  queue.add(prepass, shaders::PREPASS_VS, shaders::DEPTH_FS);
  queue.add(sky, shaders::SKY_DIR_VS, shaders::SKY_FS);
  queue.add(sky_screen, shaders::SKY_VS, shaders::SKY_SCREEN_FS);
  queue.add(label, shaders::LABEL_VS, shaders::LABEL_FS);
  queue.add(post, shaders::POST_VS, shaders::POST_FS);
  glow.queue(queue);
}

void Programs::set_up(GlowPass& glow) {
  for (SurfaceProgram& sp : surface) {
    const GLuint p = sp.prog.get();
    // glUniform1i writes to the program in use, so each program is bound before its samplers are
    // set; the values then stay with that program.
    glUseProgram(p);
    sp.u_uv_scale = glGetUniformLocation(p, "u_uv_scale");
    sp.u_albedo = glGetUniformLocation(p, "u_albedo");
    sp.u_emission = glGetUniformLocation(p, "u_emission");
    sp.u_surface = glGetUniformLocation(p, "u_surface");
    sp.u_first = glGetUniformLocation(p, "u_first");
    sp.u_detail = glGetUniformLocation(p, "u_detail");
    // A variant that lacks a uniform yields location -1, which glUniform1i ignores, so one list
    // serves all the variants.
    glUniform1i(glGetUniformLocation(p, "u_instances"), UNIT_INSTANCES);
    glUniform1i(glGetUniformLocation(p, "u_albedo_map"), UNIT_ALBEDO);
    glUniform1i(glGetUniformLocation(p, "u_shadow_map"), UNIT_SHADOW);
    glUniform1i(glGetUniformLocation(p, "u_light_grid"), UNIT_GRID);
    glUniform1i(glGetUniformLocation(p, "u_sky_lut"), UNIT_SKY);
    glUniform1i(glGetUniformLocation(p, "u_sky_field"), UNIT_SKY_FIELD);
  }
  glow.set_up(UNIT_INSTANCES);
  glUseProgram(sky.get());
  glUniform1i(glGetUniformLocation(sky.get(), "u_sky_screen"), UNIT_SKY_SCREEN);
  u_sky_chord_inverse = glGetUniformLocation(sky.get(), "u_chord_inverse");
  glUseProgram(sky_screen.get());
  glUniform1i(glGetUniformLocation(sky_screen.get(), "u_sky_lut"), UNIT_SKY);
  u_sky_table = glGetUniformLocation(sky_screen.get(), "u_table");
  glUseProgram(depth.get());
  u_light_view_proj = glGetUniformLocation(depth.get(), "u_light_view_proj");
  u_depth_first = glGetUniformLocation(depth.get(), "u_first");
  glUniform1i(glGetUniformLocation(depth.get(), "u_instances"), UNIT_INSTANCES);
  glUseProgram(prepass.get());
  u_prepass_first = glGetUniformLocation(prepass.get(), "u_first");
  glUniform1i(glGetUniformLocation(prepass.get(), "u_instances"), UNIT_INSTANCES);
  glUseProgram(label.get());
  // Unit 0 is also UNIT_ALBEDO, so the atlas has to be bound there anew after surfaces are drawn.
  glUniform1i(glGetUniformLocation(label.get(), "u_atlas"), 0);
  u_label_first = glGetUniformLocation(label.get(), "u_first");
  glUniform1i(glGetUniformLocation(label.get(), "u_instances"), UNIT_INSTANCES);
  glUseProgram(post.get());
  glUniform1i(glGetUniformLocation(post.get(), "u_scene"), 0);
  glUseProgram(0);
}

}  // namespace eng::gl
