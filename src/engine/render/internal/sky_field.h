#pragma once
// How much of the sky each place sees: a coarse field over the world's ground plan, four heights
// a texel, baked on the CPU from the solid boxes of the scene when it is built (and again when
// they have moved and come to rest). The surface shader scales the sky's ambient light by it, so
// that a cave, the space under a roof or an awning and the foot of a hedge are lit less by the
// sky than open ground. No GL here: the bake runs headless.
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace eng {

struct SkyBlocker {  // an axis-aligned box in world terms
  glm::vec3 lo{0.0f}, hi{0.0f};
};

struct SkyField {
  static constexpr int LEVELS = 4;  // heights a texel, one a channel
  static constexpr float LEVEL_BASE = 0.4f, LEVEL_STEP = 1.5f;  // metres above y = 0
  int width = 0, depth = 0;  // texels along x and along z
  float x0 = 0.0f, z0 = 0.0f, cell = 1.0f;  // the field's corner and its texel's size, metres
  std::vector<std::uint8_t> texels;  // RGBA8 by row (z), one channel a height, 255 open sky

  bool empty() const { return width == 0; }
  // The open fraction at a texel and level, 0..1.
  float at(int x, int z, int level) const {
    return float(texels[(std::size_t(z) * std::size_t(width) + std::size_t(x)) * 4 +
                        std::size_t(level)]) / 255.0f;
  }
  // Sampled as the shader does it, at world point p (bilinear in x-z, linear between heights).
  float sample(const glm::vec3& p) const;
};

// Boxes too wide to be a building (the ground, a backdrop) block but do not widen the field.
SkyField bake_sky_field(const std::vector<SkyBlocker>& blockers);

}  // namespace eng
