#include "engine/core/noise.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace eng {
namespace {

constexpr float F2 = 0.36602540378f;  // (sqrt(3) - 1) / 2
constexpr float G2 = 0.21132486540f;  // (3 - sqrt(3)) / 6

// Twelve gradients around the circle, unit length.
constexpr float GRAD[12][2] = {
    {1.0f, 0.0f},      {0.866f, 0.5f},    {0.5f, 0.866f},   {0.0f, 1.0f},
    {-0.5f, 0.866f},   {-0.866f, 0.5f},   {-1.0f, 0.0f},    {-0.866f, -0.5f},
    {-0.5f, -0.866f},  {0.0f, -1.0f},     {0.5f, -0.866f},  {0.866f, -0.5f}};

inline int fast_floor(float v) {
  const int i = int(v);
  return v < float(i) ? i - 1 : i;
}

inline float corner(float x, float y, std::uint8_t h) {
  float t = 0.5f - x * x - y * y;
  if (t <= 0.0f) return 0.0f;
  t *= t;
  const float* g = GRAD[h % 12];
  return t * t * (g[0] * x + g[1] * y);
}

// A small, well-mixed generator for the permutations (splitmix64).
std::uint64_t splitmix(std::uint64_t& s) {
  std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

FractalNoise::FractalNoise(std::uint32_t seed, float frequency, int octaves)
    : frequency_(frequency), octaves_(1) {
  set_octaves(octaves);
  set_seed(seed);
}

void FractalNoise::set_seed(std::uint32_t seed) {
  seed_ = seed;
  std::uint64_t state = seed;
  for (auto& perm : perm_) {
    std::array<std::uint8_t, 256> p;
    std::iota(p.begin(), p.end(), 0);
    for (int i = 255; i > 0; --i) std::swap(p[i], p[splitmix(state) % std::uint64_t(i + 1)]);
    for (int i = 0; i < 512; ++i) perm[i] = p[i & 255];
  }
}

float FractalNoise::simplex(float x, float y, int octave) const {
  const auto& perm = perm_[octave];
  const float s = (x + y) * F2;
  const int i = fast_floor(x + s);
  const int j = fast_floor(y + s);
  const float t = float(i + j) * G2;
  const float x0 = x - (float(i) - t);
  const float y0 = y - (float(j) - t);
  const int i1 = x0 > y0 ? 1 : 0;
  const int j1 = 1 - i1;
  const float x1 = x0 - float(i1) + G2;
  const float y1 = y0 - float(j1) + G2;
  const float x2 = x0 - 1.0f + 2.0f * G2;
  const float y2 = y0 - 1.0f + 2.0f * G2;
  const int ii = i & 255;
  const int jj = j & 255;
  const float n = corner(x0, y0, perm[ii + perm[jj]]) +
                  corner(x1, y1, perm[ii + i1 + perm[jj + j1]]) +
                  corner(x2, y2, perm[ii + 1 + perm[jj + 1]]);
  // 70 brings the sum of the three corners to about [-1, 1].
  return std::clamp(70.0f * n, -1.0f, 1.0f);
}

float FractalNoise::sample(float x, float y) const {
  float sum = 0.0f;
  float amp = 1.0f;
  float bound = 0.0f;
  float fx = x * frequency_;
  float fy = y * frequency_;
  for (int o = 0; o < octaves_; ++o) {
    sum += amp * simplex(fx, fy, o);
    bound += amp;
    amp *= 0.5f;
    fx *= 2.0f;
    fy *= 2.0f;
  }
  return sum / bound;
}

}  // namespace eng
