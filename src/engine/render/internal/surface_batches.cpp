#include "engine/render/internal/surface_batches.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/internal/color_grade.h"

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
  const SurfaceProgram& sp = programs.surface[std::size_t(variant)];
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

void SurfaceBatches::clear() {
  batch_of_.clear();
  batches_.clear();
  shadow_batches_.clear();
}

void SurfaceBatches::fit_meshes(std::size_t meshes) {
  if (shadow_batches_.size() < meshes) shadow_batches_.resize(meshes);
}

void SurfaceBatches::gather(const FrameScene& scene, const std::vector<Material>& materials,
                            const Frustum& view, const ShadowView* sun_view, const glm::vec3& eye) {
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
    // Fading instances batch apart: only they pay for the dither.
    const bool fading = d.fade < 1.0f;
    const std::uint64_t key =
        (std::uint64_t(d.mesh) << 32) | d.material | (fading ? 1ull << 63 : 0ull);
    auto [it, fresh] = batch_of_.try_emplace(key, std::uint32_t(batches_.size()));
    if (fresh) {
      batches_.emplace_back();
      batches_.back().mesh = d.mesh;
      batches_.back().material = d.material;
      batches_.back().variant = fading ? VARIANT_FADE : variant_of(materials[d.material]);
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
    const int variant = d.fade < 1.0f ? VARIANT_FADE : variant_of(materials[d.material]);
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
    if (!every && (b.band != 0 || b.variant == VARIANT_FADE)) continue;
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

void SurfaceBatches::draw_opaque(SurfaceDraw& draw) const {
  draw.bound_program = 0;
  draw.last_material = ~0ull;
  for (std::uint32_t bi : order_) {
    const Batch& b = batches_[bi];
    draw.draw(b.mesh, b.material, b.variant, b.first, GLsizei(b.items.size()),
              b.radius > BACKDROP_RADIUS);
  }
}

void SurfaceBatches::draw_transparent(SurfaceDraw& draw) const {
  draw.bound_program = 0;
  draw.last_material = ~0ull;
  for (const Run& r : runs_) draw.draw(r.mesh, r.material, r.variant, r.first, r.count, false);
}

}  // namespace eng::gl
