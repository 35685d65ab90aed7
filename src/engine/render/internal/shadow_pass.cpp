#include "engine/render/internal/shadow_pass.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

namespace eng::gl {

bool same_caster(const CasterRecord& a, const CasterRecord& b) {
  const float* x = glm::value_ptr(a.model);
  const float* y = glm::value_ptr(b.model);
  return a.mesh == b.mesh && std::equal(x, x + 16, y) && a.centre.x == b.centre.x &&
         a.centre.y == b.centre.y && a.centre.z == b.centre.z && a.radius == b.radius;
}

bool near_caster(const CasterRecord& a, const CasterRecord& b, float tolerance) {
  if (a.mesh != b.mesh) return false;
  if (same_caster(a, b)) return true;
  // How far any point of the mesh can have gone: the translation's change plus each axis's
  // change over the mesh's own extent (its world radius over its largest scale).
  const float scale =
      std::max({glm::length(glm::vec3(a.model[0])), glm::length(glm::vec3(a.model[1])),
                glm::length(glm::vec3(a.model[2])), 1e-6f});
  const float extent = a.radius / scale;
  float moved = glm::length(glm::vec3(a.model[3] - b.model[3]));
  for (int axis = 0; axis < 3; ++axis)
    moved += extent * glm::length(glm::vec3(a.model[axis] - b.model[axis]));
  return moved < tolerance;
}

ShadowWork ShadowPass::plan(const ShadowView& sun_view, const FrameScene& scene,
                            const std::vector<ShadowBatch>& batches) {
  casters_.clear();
  for (std::size_t m = 0; m < batches.size(); ++m) {
    for (std::uint32_t i : batches[m].items) {
      const DrawItem& d = scene.draws[i];
      casters_.push_back({std::uint32_t(m), d.model, d.centre, d.radius});
    }
  }
  ShadowWork work;
  const bool same_view = valid_ && drawn_size_ == map_.size() && drawn_view_ == sun_view.view_proj;
  const bool same_casters = casters_.size() == drawn_.size();
  // A caster that has moved by less than half a texel (a figure breathing) leaves the map as it
  // is; it is measured against what the map holds, so slow motion still adds up to a redraw.
  const float tolerance = 0.5f * sun_view.texel;
  auto near = [tolerance](const CasterRecord& a, const CasterRecord& b) {
    return near_caster(a, b, tolerance);
  };
  if (same_view && same_casters &&
      std::equal(casters_.begin(), casters_.end(), drawn_.begin(), near)) {
    work.kind = ShadowWork::Keep;
    return work;
  }
  work.kind = ShadowWork::Full;
  if (same_view && same_casters) {
    // The same casters, some of them moved (a figure's limbs, a key that turns): only the
    // square of the map that held them before and holds them now is drawn again.
    const float size = float(map_.size());
    glm::vec2 lo(size), hi(0.0f);
    int moved = 0;
    bool same_meshes = true;
    auto cover = [&](const CasterRecord& c) {
      const glm::vec4 p = sun_view.view_proj * glm::vec4(c.centre, 1.0f);
      const float r = c.radius / std::max(sun_view.radius, 1e-6f);
      lo = glm::min(lo, (glm::vec2(p) - r) * 0.5f + 0.5f);
      hi = glm::max(hi, (glm::vec2(p) + r) * 0.5f + 0.5f);
    };
    for (std::size_t k = 0; k < casters_.size() && same_meshes; ++k) {
      if (casters_[k].mesh != drawn_[k].mesh) same_meshes = false;
      if (near(casters_[k], drawn_[k])) {
        casters_[k] = drawn_[k];  // still drawn where the map has it
        continue;
      }
      ++moved;
      cover(casters_[k]);
      cover(drawn_[k]);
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
  std::swap(casters_, drawn_);
  drawn_view_ = sun_view.view_proj;
  drawn_size_ = map_.size();
  valid_ = true;
  return work;
}

void ShadowPass::begin(const Programs& programs, const PassTargets& targets,
                       const glm::mat4& view_proj, const ShadowWork& work) {
  PassState state = pass::SHADOW;
  if (work.kind == ShadowWork::Part) {
    state.scissor = true;
    state.scissor_box = {work.x, work.y, work.w, work.h};
  }
  apply(state, targets);
  glUseProgram(programs.depth.get());
  glUniformMatrix4fv(programs.u_light_view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
}

void ShadowPass::draw(const ShadowView& sun_view, const ShadowWork& work, const Programs& programs,
                      const PassTargets& targets, const FrameScene& scene,
                      const std::vector<ShadowBatch>& batches, const std::vector<GpuMesh>& meshes,
                      RenderStats& stats) const {
  // Depth only, of the faces turned away from the sun (closed shapes: their far side is the
  // depth that counts, and the lit faces cannot shadow themselves), pushed back a little along
  // the slope. A part is drawn again within its scissor.
  begin(programs, targets, sun_view.view_proj, work);
  glClear(GL_DEPTH_BUFFER_BIT);
  // A part is drawn again from the batches that have a caster over it.
  auto over_part = [&](const ShadowBatch& sb) {
    if (work.kind != ShadowWork::Part) return true;
    const float size = float(map_.size());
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
  for (std::size_t m = 0; m < batches.size(); ++m) {
    const ShadowBatch& s = batches[m];
    if (s.items.empty() || !over_part(s)) continue;
    glBindVertexArray(meshes[m].vao.get());
    glUniform1i(programs.u_depth_first, s.first);
    glDrawElementsInstanced(GL_TRIANGLES, meshes[m].index_count, GL_UNSIGNED_INT, nullptr,
                            GLsizei(s.items.size()));
    ++stats.draw_calls;
    ++stats.shadow_draw_calls;
    stats.triangles += std::int64_t(meshes[m].index_count / 3) * std::int64_t(s.items.size());
  }
}

}  // namespace eng::gl
