#pragma once
// The sun's shadow map: what it holds (its view, its size and its casters), whether a frame can
// keep it, draw again only the part where casters moved, or must draw it whole; and the pass
// that draws it.
#include <vector>

#include "engine/render/internal/pass_state.h"
#include "engine/render/internal/render_targets.h"
#include "engine/render/internal/surface_batches.h"

namespace eng::gl {

// A caster as the map was drawn with it: its mesh, model matrix and bounding sphere.
struct CasterRecord {
  std::uint32_t mesh = 0;
  glm::mat4 model{1.0f};
  glm::vec3 centre{0.0f};
  float radius = 0.0f;
};
// Equal to the bit of every float (a caster that moved by any amount has moved).
bool same_caster(const CasterRecord& a, const CasterRecord& b);
// The same mesh, and no point of it more than `tolerance` (world units) from where it was.
bool near_caster(const CasterRecord& a, const CasterRecord& b, float tolerance);

struct ShadowWork {
  enum Kind { Keep, Part, Full } kind = Full;
  int x = 0, y = 0, w = 0, h = 0;  // the part's texels
};

class ShadowPass {
 public:
  [[nodiscard]] bool resize(int size) { return map_.resize(size); }
  int size() const { return map_.size(); }
  GLuint texture() const { return map_.texture(); }
  GLuint framebuffer() const { return map_.framebuffer(); }
  // What the map holds is to be drawn anew.
  void invalidate() { valid_ = false; }

  // What this frame must draw of the map for the casters in `batches`; remembers them as drawn.
  ShadowWork plan(const ShadowView& sun_view, const FrameScene& scene,
                  const std::vector<ShadowBatch>& batches);
  // The depth pass's state and program, seen from `view_proj`; within `part` when it is one.
  static void begin(const Programs& programs, const PassTargets& targets,
                    const glm::mat4& view_proj, const ShadowWork& work);
  // Draws what `work` says: the batches with a caster over the part, or all of them.
  void draw(const ShadowView& sun_view, const ShadowWork& work, const Programs& programs,
            const PassTargets& targets, const FrameScene& scene,
            const std::vector<ShadowBatch>& batches, const std::vector<GpuMesh>& meshes,
            RenderStats& stats) const;

 private:
  ShadowMap map_;
  bool valid_ = false;
  glm::mat4 drawn_view_{0.0f};
  int drawn_size_ = 0;
  std::vector<CasterRecord> casters_, drawn_;
};

}  // namespace eng::gl
