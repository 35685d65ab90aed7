#include "engine/render/internal/surface_batches.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/internal/color_grade.h"
#include "engine/render/internal/screen_bounds.h"

namespace eng::gl {

void bind_surface_inputs(const SurfaceInputs& in) {
  glActiveTexture(GL_TEXTURE0 + UNIT_SHADOW);
  glBindTexture(GL_TEXTURE_2D, in.shadow_map);
  glActiveTexture(GL_TEXTURE0 + UNIT_GRID);
  glBindTexture(GL_TEXTURE_2D, in.light_grid);
  glActiveTexture(GL_TEXTURE0 + UNIT_SKY);
  glBindTexture(GL_TEXTURE_2D, in.sky_lut);
  glActiveTexture(GL_TEXTURE0 + UNIT_SKY_FIELD);
  glBindTexture(GL_TEXTURE_2D, in.sky_field);
  glActiveTexture(GL_TEXTURE0 + UNIT_ALBEDO);
}

void SurfaceDraw::draw(std::uint32_t mesh, std::uint32_t material, int variant, GLint first,
                       GLsizei count, bool backdrop) {
  const Material& m = materials[material];
  const SurfaceProgram& sp = programs.of(variant);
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
      textures.bind(textures.get(*m.albedo_texture, stats), backdrop);
    }
    const glm::vec4 albedo(linear_from_srgb(glm::vec3(m.albedo)), m.albedo.a);
    glUniform4fv(sp.u_albedo, 1, glm::value_ptr(albedo));
    const glm::vec3 e =
        m.emission_enabled ? linear_from_srgb(m.emission) * m.emission_energy : glm::vec3(0.0f);
    glUniform3fv(sp.u_emission, 1, glm::value_ptr(e));
    glUniform2f(sp.u_surface, m.roughness, m.metallic);
    glUniform2f(sp.u_uv_scale, m.uv_scale.x, m.uv_scale.y);
    if (sp.u_detail >= 0) glUniform1f(sp.u_detail, 1.0f / std::max(m.detail, 1e-3f));
  }
  const GpuMesh& gm = meshes[mesh];
  glBindVertexArray(gm.vao.get());
  glUniform1i(sp.u_first, first);
  glDrawElementsInstanced(GL_TRIANGLES, gm.index_count, GL_UNSIGNED_INT, nullptr, count);
  ++stats.draw_calls;
  ++stats.batches;
  stats.instances += count;
  stats.triangles += std::int64_t(gm.index_count / 3) * count;
}

namespace {

// Where on the screen (x0, y0, x1, y1 in -1..1) a spot's light can show, or false if nowhere.
// Its light lies within the pyramid from its apex to a square round the cone at its range (for a
// narrow cone), or within the cube round its range: both hold the cone cut off by the range.
bool spot_on_screen(const LightReach& r, const glm::mat4& view_proj, glm::vec4& screen) {
  std::array<glm::vec3, 8> corners;
  std::size_t n = 0;
  const float range = r.spot_range;
  if (r.spot_cos > 0.5f) {
    const glm::vec3 side =
        std::abs(r.spot_axis.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    const float half = range * r.spot_sin / r.spot_cos;
    const glm::vec3 u = glm::normalize(glm::cross(r.spot_axis, side)) * half;
    const glm::vec3 v = glm::cross(r.spot_axis, u);
    const glm::vec3 end = r.spot_position + r.spot_axis * range;
    corners = {r.spot_position, end + u + v, end + u - v, end - u + v, end - u - v};
    n = 5;
  } else {
    for (int i = 0; i < 8; ++i)
      corners[std::size_t(i)] =
          r.spot_position + range * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    n = 8;
  }
  return screen_bounds(corners.data(), n, view_proj, screen);
}

}  // namespace

LightReach LightReach::of(const std::vector<LightItem>& lights, std::size_t drawn,
                          float shadow_reach, const glm::vec3& eye, const glm::mat4& view_proj) {
  LightReach r;
  r.shadow_reach = shadow_reach;
  r.eye = eye;
  for (std::size_t i = 0; i < std::min(lights.size(), drawn); ++i) {
    const LightItem& l = lights[i];
    if (!l.spot) continue;
    const float len = glm::length(l.direction);
    r.spot = l.color != glm::vec3(0.0f) && l.range > 0.0f && len > 0.0f;
    r.spot_position = l.position;
    r.spot_axis = len > 0.0f ? l.direction / len : glm::vec3(0.0f, 0.0f, -1.0f);
    r.spot_cos = std::clamp(l.cos_cone, -1.0f, 1.0f);
    r.spot_sin = std::sqrt(1.0f - r.spot_cos * r.spot_cos);
    r.spot_range = l.range;
    if (r.spot) r.spot = spot_on_screen(r, view_proj, r.spot_screen);
    break;
  }
  return r;
}

int LightReach::variant_bits(const glm::vec3& centre, float radius) const {
  int bits = 0;
  if (shadow_reach > 0.0f && glm::length(centre - eye) - radius < shadow_reach)
    bits |= VARIANT_SHADOW;
  if (spot) {
    // The light is nothing beyond its range, and nothing outside the cone: a sphere whose
    // distance from the cone's side (in the plane of the axis and its centre) is more than its
    // radius lies wholly outside. That distance is never more than the true one, so the test
    // errs only toward drawing the spot. A little margin for rounding.
    const float r = radius * 1.001f + 0.01f;
    const glm::vec3 v = centre - spot_position;
    const float along = glm::dot(v, spot_axis);
    const float len2 = glm::dot(v, v);
    const float across = std::sqrt(std::max(len2 - along * along, 0.0f));
    const bool in_range = std::sqrt(len2) <= spot_range + r;
    if (in_range && spot_cos * across - spot_sin * along <= r) bits |= VARIANT_SPOT;
  }
  return bits;
}

void SurfaceBatches::clear() {
  batch_of_.clear();
  batches_.clear();
  shadow_batches_.clear();
}

void SurfaceBatches::fit_meshes(std::size_t meshes) {
  if (shadow_batches_.size() < meshes) shadow_batches_.resize(meshes);
}

void SurfaceBatches::gather(const FrameScene& scene, const std::vector<Material>& materials,
                            const Frustum& view, const ShadowView* sun_view,
                            const LightReach& reach) {
  reach_ = reach;
  const glm::vec3& eye = reach.eye;
  for (Batch& b : batches_) b.items.clear();
  for (ShadowBatch& s : shadow_batches_) s.items.clear();
  order_.clear();
  transparent_.clear();
  const float inv_radius = sun_view ? 1.0f / sun_view->radius : 0.0f;
  for (std::uint32_t i = 0; i < scene.draws.size(); ++i) {
    const DrawItem& d = scene.draws[i];
    // Every caster inside the map's box is drawn into it, not only those that shade the view
    // now: the map is kept while the camera turns.
    if (sun_view && d.cast_shadow) {
      const glm::vec4 p = sun_view->view_proj * glm::vec4(d.centre, 1.0f);
      const float r = d.radius * inv_radius;
      if (std::abs(p.x) <= 1.0f + r && std::abs(p.y) <= 1.0f + r && p.z <= 1.0f + r)
        shadow_batches_[d.mesh].items.push_back(i);
    }
    // Faded away altogether it is not drawn, though its shadow (above) stays.
    if (d.fade <= 0.0f || !view.sees(d.centre, d.radius)) continue;
    const float dist = glm::length(d.centre - eye);
    if (d.transparent) {
      transparent_.emplace_back(dist, i);
      continue;
    }
    // Fading instances batch apart: only they pay for the dither. So do those out of a light's
    // reach: they do not pay for its work.
    const int variant =
        d.fade < 1.0f ? VARIANT_FADED
                      : variant_of(materials[d.material]) | reach.variant_bits(d.centre, d.radius);
    const std::uint64_t key =
        (std::uint64_t(d.mesh) << 40) | (std::uint64_t(variant) << 32) | d.material;
    auto [it, fresh] = batch_of_.try_emplace(key, std::uint32_t(batches_.size()));
    if (fresh) {
      batches_.emplace_back();
      batches_.back().mesh = d.mesh;
      batches_.back().material = d.material;
      batches_.back().variant = variant;
    }
    Batch& b = batches_[it->second];
    if (b.items.empty()) {
      order_.push_back(it->second);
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
  for (std::uint32_t bi : order_) {
    Batch& b = batches_[bi];
    b.band = b.radius > BACKDROP_RADIUS ? 3 : b.nearest < 10.0f ? 0 : b.nearest < 35.0f ? 1 : 2;
  }
  std::sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
    const Batch& x = batches_[a];
    const Batch& y = batches_[b];
    if (x.band != y.band) return x.band < y.band;
    if (x.variant != y.variant) return x.variant < y.variant;
    if (x.material != y.material) return x.material < y.material;
    return x.nearest < y.nearest;
  });
  std::sort(transparent_.begin(), transparent_.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  // Consecutive transparent surfaces of one mesh, material and fade draw together.
  runs_.clear();
  for (const auto& [dist, item] : transparent_) {
    const DrawItem& d = scene.draws[item];
    const int variant =
        d.fade < 1.0f ? VARIANT_FADED
                      : variant_of(materials[d.material]) | reach.variant_bits(d.centre, d.radius);
    if (runs_.empty() || runs_.back().mesh != d.mesh || runs_.back().material != d.material ||
        runs_.back().variant != variant)
      runs_.push_back({d.mesh, d.material, 0, 0, variant});
    ++runs_.back().count;
  }
}

void SurfaceBatches::put(const FrameScene& scene, std::vector<glm::vec4>& texels,
                         std::uint32_t dither_shift) {
  // A surface's record: its model matrix with its fade where the first column's w holds 0; a
  // fading one's fade carries twice the shift of the dither pattern (0..63) on top.
  const float shift = 2.0f * float(dither_shift % 64u);
  auto put_item = [&](std::uint32_t item) {
    const DrawItem& d = scene.draws[item];
    const glm::mat4& m = d.model;
    const float record = d.fade < 1.0f ? d.fade + shift : d.fade;
    texels.insert(texels.end(), {glm::vec4(glm::vec3(m[0]), record), m[1], m[2], m[3]});
  };
  auto next = [&texels] { return GLint(texels.size()); };
  for (std::uint32_t bi : order_) {
    Batch& b = batches_[bi];
    b.first = next();
    for (std::uint32_t i : b.items) put_item(i);
  }
  for (ShadowBatch& s : shadow_batches_) {
    s.first = next();
    for (std::uint32_t i : s.items) put_item(i);
  }
  std::size_t k = 0;
  for (Run& r : runs_) {
    r.first = next();
    for (GLsizei n = 0; n < r.count; ++n) put_item(transparent_[k++].second);
  }
}

void SurfaceBatches::draw_positions(GLuint program, GLint u_first, bool every,
                                    const std::vector<GpuMesh>& meshes, RenderStats& stats) const {
  glUseProgram(program);
  ++stats.program_switches;
  for (std::uint32_t bi : order_) {
    const Batch& b = batches_[bi];
    if (!every && (b.band != 0 || (b.variant & VARIANT_FADE))) continue;
    const GpuMesh& gm = meshes[b.mesh];
    const GLsizei count = GLsizei(b.items.size());
    glBindVertexArray(gm.vao.get());
    glUniform1i(u_first, b.first);
    glDrawElementsInstanced(GL_TRIANGLES, gm.index_count, GL_UNSIGNED_INT, nullptr, count);
    ++stats.draw_calls;
    if (!every) ++stats.prepass_draw_calls;
    stats.triangles += std::int64_t(gm.index_count / 3) * count;
  }
}

void SurfaceBatches::draw_opaque(SurfaceDraw& draw, int width, int height) const {
  draw.bound_program = 0;
  draw.last_material = ~0ull;
  // The spot's part of the screen in pixels.
  const auto [x0, y0, w, h] = screen_pixels(reach_.spot_screen, width, height);
  const int x1 = x0 + w, y1 = y0 + h;
  const bool small = w > 0 && h > 0 && std::int64_t(w) * h < std::int64_t(width) * height / 2;
  for (std::uint32_t bi : order_) {
    const Batch& b = batches_[bi];
    const bool backdrop = b.radius > BACKDROP_RADIUS;
    const GLsizei count = GLsizei(b.items.size());
    if (!backdrop || !(b.variant & VARIANT_SPOT) || !small) {
      draw.draw(b.mesh, b.material, b.variant, b.first, count, backdrop);
      continue;
    }
    // A backdrop spans the screen, the spot's light a part of it: that part with the spot, the
    // bands round it without.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    draw.draw(b.mesh, b.material, b.variant, b.first, count, backdrop);
    const std::array<std::array<int, 4>, 4> bands = {{{0, 0, width, y0},
                                                      {0, y1, width, height - y1},
                                                      {0, y0, x0, y1 - y0},
                                                      {x1, y0, width - x1, y1 - y0}}};
    for (const std::array<int, 4>& band : bands) {
      if (band[2] <= 0 || band[3] <= 0) continue;
      glScissor(band[0], band[1], band[2], band[3]);
      draw.draw(b.mesh, b.material, b.variant & ~VARIANT_SPOT, b.first, count, backdrop);
    }
    glDisable(GL_SCISSOR_TEST);
  }
}

void SurfaceBatches::draw_transparent(SurfaceDraw& draw) const {
  draw.bound_program = 0;
  draw.last_material = ~0ull;
  for (const Run& r : runs_) draw.draw(r.mesh, r.material, r.variant, r.first, r.count, false);
}

}  // namespace eng::gl
