/*
 * Takes a linear scene colour to its sRGB look on screen and back again. grade() applies exposure,
 * tone curve, sRGB encoding, saturation and contrast in that order, and ungrade() undoes them from
 * the last to the first. A change to a step in one needs its counterpart in the other.
 */
#include "engine/render/internal/color_grade.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

float to_srgb(float c) {
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}
float from_srgb(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float luma(const glm::vec3& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

float tone(const ColorGrade& g, float x) {
  return g.filmic ? filmic_curve(x) : std::clamp(x, 0.0f, 1.0f);
}

// The curve rises monotonically, so halving the bracket finds its inverse.
float untone(const ColorGrade& g, float y) {
  if (!g.filmic) return y;
  float lo = 0.0f, hi = 64.0f;
  // Forty halvings shrink the bracket of 64 below float precision. For y = 1 it settles near 7.24,
  // the smallest input at which the clamped curve reaches 1.
  for (int i = 0; i < 40; ++i) {
    const float mid = 0.5f * (lo + hi);
    (filmic_curve(mid) < y ? lo : hi) = mid;
  }
  return 0.5f * (lo + hi);
}

}  // namespace

glm::vec3 linear_from_srgb(const glm::vec3& c) {
  return {from_srgb(std::max(c.r, 0.0f)), from_srgb(std::max(c.g, 0.0f)),
          from_srgb(std::max(c.b, 0.0f))};
}

ColorGrade ColorGrade::of(const Environment& env) {
  ColorGrade g;
  g.exposure = env.exposure;
  g.filmic = env.tonemap_filmic;
  // With adjustments off, both keep their default of 1, which changes nothing.
  if (env.adjustments_enabled) {
    g.saturation = env.saturation;
    g.contrast = env.contrast;
  }
  return g;
}

float filmic_curve(float x) {
  x = std::max(x, 0.0f);
  return std::clamp((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f), 0.0f, 1.0f);
}

glm::vec3 grade(const ColorGrade& g, const glm::vec3& hdr) {
  glm::vec3 c;
  for (int i = 0; i < 3; ++i) c[i] = to_srgb(tone(g, hdr[i] * g.exposure));
  const float l = luma(c);
  c = l + (c - l) * g.saturation;
  // Contrast pivots on mid grey: at 1.2, 0.75 becomes 0.8 and 0.5 stays.
  c = (c - 0.5f) * g.contrast + 0.5f;
  return glm::clamp(c, 0.0f, 1.0f);
}

glm::vec3 ungrade(const ColorGrade& g, const glm::vec3& display) {
  // The small floors here and below keep a setting of 0 from dividing by zero.
  glm::vec3 c = (display - 0.5f) / std::max(g.contrast, 1e-3f) + 0.5f;
  const float l = luma(c);  // saturation keeps the luma, so it is undone around the same luma
  c = l + (c - l) / std::max(g.saturation, 1e-3f);
  glm::vec3 out;
  for (int i = 0; i < 3; ++i) {
    const float lin = from_srgb(std::clamp(c[i], 0.0f, 1.0f));
    out[i] = untone(g, lin) / std::max(g.exposure, 1e-3f);
  }
  return out;
}

}  // namespace eng
