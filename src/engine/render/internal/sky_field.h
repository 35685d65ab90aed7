#pragma once
// How much of the sky each place sees: a coarse field over the world's ground plan, four heights
// a texel, baked on the CPU from the solid boxes of the scene when it is built (and again when
// they have moved and come to rest). The surface shader scales the sky's ambient light by it, so
// that a cave, the space under a roof or an awning and the foot of a hedge are lit less by the
// sky than open ground. No GL here: the bake runs headless.
#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

namespace eng {

struct SkyBlocker {  // an axis-aligned box in world terms
  glm::vec3 lo{0.0f}, hi{0.0f};
};

struct SkyField {
  static constexpr int LEVELS = 4;                              // heights a texel, one a channel
  static constexpr float LEVEL_BASE = 0.4f, LEVEL_STEP = 1.5f;  // metres above y = 0
  int width = 0, depth = 0;                                     // texels along x and along z
  float x0 = 0.0f, z0 = 0.0f, cell = 1.0f;  // the field's corner and its texel's size, metres
  std::vector<std::uint8_t> texels;         // RGBA8 by row (z), one channel a height, 255 open sky

  bool empty() const { return width == 0; }
  // The open fraction at a texel and level, 0..1.
  float at(int x, int z, int level) const {
    return float(texels[(std::size_t(z) * std::size_t(width) + std::size_t(x)) * 4 +
                        std::size_t(level)]) /
           255.0f;
  }
  // Sampled as the shader does it, at world point p (bilinear in x-z, linear between heights).
  float sample(const glm::vec3& p) const;
};

// A bake taken a few rows of texels at a time, for a frame loop that cannot wait for the
// whole (each step's rows still run on all cores), or whole on a thread of its own. Boxes too
// wide to be a building (the ground, a backdrop) block but do not widen the field.
class SkyBake {
 public:
  // Lays out the field and the solid space from the boxes (copied: the bake needs them no more).
  explicit SkyBake(const std::vector<SkyBlocker>& blockers);
  ~SkyBake();
  SkyBake(SkyBake&&) noexcept;
  SkyBake& operator=(SkyBake&&) noexcept;

  // Bakes up to `rows` more rows (at least one); true once the whole field is done.
  bool step(int rows);
  bool done() const { return done_; }
  int rows() const;  // rows of the whole field
  // The field, once done.
  SkyField take();

 private:
  struct Work;
  SkyField field_;
  std::unique_ptr<Work> work_;
  int next_row_ = 0;
  bool done_ = false;
};

// The whole bake at once.
SkyField bake_sky_field(const std::vector<SkyBlocker>& blockers);

}  // namespace eng
