/*
 * Sorts point lights into square cells on the ground, and packs light colours into 32 bits.
 * build() fits the grid to the lights' reach, then offers each point light to the cells it
 * touches, where slots_ and strength_ are kept sorted side by side. The slots hold indices into
 * the list given to build(), so whoever reads them needs the lights in that same order.
 */
#include "engine/render/internal/light_grid.h"

#include "engine/render/internal/frame_uniforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace eng {

void LightGrid::build(std::span<const LightItem> lights) {
  // The cap also keeps each index within a byte and below EMPTY.
  if (lights.size() > MAX_LIGHTS) lights = lights.first(MAX_LIGHTS);
  glm::vec2 lo(0.0f), hi(0.0f);
  if (!lights.empty()) {
    lo = glm::vec2(1e30f);
    hi = glm::vec2(-1e30f);
    for (const LightItem& l : lights) {
      const glm::vec2 p(l.position.x, l.position.z);
      lo = glm::min(lo, p - l.range);
      hi = glm::max(hi, p + l.range);
    }
  }
  const glm::vec2 extent = hi - lo;
  // Lights spread over 300 m get cells of 300 / 96 = 3.125 m; over 100 m, 50 cells of 2 m. Without
  // lights the extent is 0 and one empty cell remains.
  cell_ = std::max(MIN_CELL, std::max(extent.x, extent.y) / float(MAX_CELLS));
  origin_ = lo;
  nx_ = std::clamp(int(std::ceil(extent.x / cell_)), 1, MAX_CELLS);
  nz_ = std::clamp(int(std::ceil(extent.y / cell_)), 1, MAX_CELLS);
  const std::size_t cells = std::size_t(nx_) * std::size_t(nz_);
  slots_.assign(cells * TEXEL, EMPTY);
  strength_.assign(cells * SLOTS, 0.0f);

  for (std::size_t i = 0; i < lights.size(); ++i) {
    const LightItem& l = lights[i];
    if (l.spot) continue;  // the shader weighs every spot light everywhere
    const glm::vec2 p(l.position.x, l.position.z);
    const float energy = std::max({l.color.r, l.color.g, l.color.b});
    const int x0 = std::max(0, int(std::floor((p.x - l.range - origin_.x) / cell_)));
    const int x1 = std::min(nx_ - 1, int(std::floor((p.x + l.range - origin_.x) / cell_)));
    const int z0 = std::max(0, int(std::floor((p.y - l.range - origin_.y) / cell_)));
    const int z1 = std::min(nz_ - 1, int(std::floor((p.y + l.range - origin_.y) / cell_)));
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) {
        const glm::vec2 cmin = origin_ + glm::vec2(float(x), float(z)) * cell_;
        // A light above the cell itself is its own nearest point, at distance 0. Height is left
        // out.
        const glm::vec2 nearest = glm::clamp(p, cmin, cmin + cell_);
        const float d = glm::length(nearest - p);
        // A light of range 0 always stops here, before the division by its range.
        if (d >= l.range) continue;  // the reach misses this cell's square
        // How much the light gives the cell's nearest point, to keep the strongest few.
        const float falloff = 1.0f - (d * d) / (l.range * l.range);
        const float strength = energy * falloff * falloff;
        const std::size_t cell = std::size_t(z) * std::size_t(nx_) + std::size_t(x);
        std::uint8_t* slot = &slots_[cell * TEXEL];
        float* power = &strength_[cell * SLOTS];
        int at = SLOTS;
        // Finds the first slot that is free or weaker. Equal strengths do not displace, so the
        // earlier light stays ahead.
        for (int s = 0; s < SLOTS; ++s) {
          if (slot[s] == EMPTY || power[s] < strength) {
            at = s;
            break;
          }
        }
        if (at == SLOTS) continue;
        // Moves the weaker ones down and drops the last: 5, 3, 1 with a new 4 becomes 5, 4, 3.
        for (int s = SLOTS - 1; s > at; --s) {
          slot[s] = slot[s - 1];
          power[s] = power[s - 1];
        }
        slot[at] = std::uint8_t(i);
        power[at] = strength;
      }
    }
  }
}

}  // namespace eng

namespace eng {

// Three channel bytes share one scale, whose float exponent is the top byte. For (1, 0.5, 0.25), k
// is 1 and the scale 1/128, giving bytes 128, 64, 32 and exponent 120.
std::uint32_t LightColors::pack(const glm::vec3& c) {
  const float top = std::max({c.r, c.g, c.b});
  if (!(top > 0.0f)) return 0;  // black (or not a number)
  // The scale 2^(k - 8) puts the brightest channel within 128..255.
  int k = 0;
  std::frexp(std::min(top, 1e30f), &k);
  // At -118 the stored exponent is 1, the lowest of a normal float; anything less would not fit
  // the byte's meaning in unpack().
  k = std::max(k, -118);
  const float scale = std::ldexp(1.0f, k - 8);
  auto byte = [scale](float v) {
    // Rounding can reach 256, as for 0.999 at scale 1/256, hence the upper limit.
    return std::uint32_t(std::clamp(std::lround(std::max(v, 0.0f) / scale), 0L, 255L));
  };
  return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (std::uint32_t(k - 8 + 127) << 24);
}

glm::vec3 LightColors::unpack(std::uint32_t p) {
  // Puts the byte back as a float's exponent with an empty mantissa, a pure power of two. A packed
  // 0 gives scale 0, so black.
  std::uint32_t bits = (p >> 24) << 23;
  float scale;
  std::memcpy(&scale, &bits, sizeof scale);
  return glm::vec3(float(p & 255u), float((p >> 8) & 255u), float((p >> 16) & 255u)) * scale;
}

}  // namespace eng
