#include "engine/core/noise.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace eng {
namespace {

// Eight unit gradients around the circle.
constexpr float GRAD[8][2] = {
    {1.0f, 0.0f},  {0.70710678f, 0.70710678f},   {0.0f, 1.0f},  {-0.70710678f, 0.70710678f},
    {-1.0f, 0.0f}, {-0.70710678f, -0.70710678f}, {0.0f, -1.0f}, {0.70710678f, -0.70710678f}};

// Quintic fade: smooth in value, slope and curvature at the lattice.
inline float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

inline int fast_floor(float v) {
  const int i = int(v);
  return v < float(i) ? i - 1 : i;
}

// A small, well-mixed generator for the permutations (splitmix64).
std::uint64_t splitmix(std::uint64_t& s) {
  std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The lattice index v within a period of p cells (p > 0), and the index as it is (p == 0).
// Within one tile (the common case) it is the index itself, and no division is made.
inline int wrap(int v, int p) {
  if (p <= 0 || unsigned(v) < unsigned(p)) return v;
  const int r = v % p;
  return r < 0 ? r + p : r;
}

// 2D gradient noise peaks at sqrt(2)/2 in theory; this scale brings it to [-1, 1].
constexpr float SCALE = 1.41421356f;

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
  for (int i = 0; i < 256; ++i) {
    grad_[i][0] = GRAD[i & 7][0];
    grad_[i][1] = GRAD[i & 7][1];
  }
}

float FractalNoise::effective_frequency() const {
  if (tile_ == 0) return frequency_;
  const float cells = std::max(1.0f, std::round(frequency_ * float(tile_)));
  return cells / float(tile_);
}

int FractalNoise::period(int octave) const {
  if (tile_ == 0) return 0;
  return int(std::lround(effective_frequency() * float(tile_))) << octave;
}

// One octave at one point. The same arithmetic as the row form in fill(), so both agree exactly.
float FractalNoise::gradient(float x, float y, int octave) const {
  const auto& perm = perm_[octave];
  const int xi = fast_floor(x), yi = fast_floor(y);
  const float fx = x - float(xi), fy = y - float(yi);
  // Without a tile the next cell is index + 1 (the tables run to 511); with one it wraps.
  const int p = period(octave);
  const int i = wrap(xi, p) & 255, j = wrap(yi, p) & 255;
  const int i1 = p ? wrap(xi + 1, p) & 255 : i + 1;
  const int j1 = p ? wrap(yi + 1, p) & 255 : j + 1;
  const int pj = perm[j], pj1 = perm[j1];
  const float* g00 = grad_[perm[i + pj]];
  const float* g10 = grad_[perm[i1 + pj]];
  const float* g01 = grad_[perm[i + pj1]];
  const float* g11 = grad_[perm[i1 + pj1]];
  const float n00 = g00[0] * fx + g00[1] * fy;
  const float n10 = g10[0] * (fx - 1.0f) + g10[1] * fy;
  const float n01 = g01[0] * fx + g01[1] * (fy - 1.0f);
  const float n11 = g11[0] * (fx - 1.0f) + g11[1] * (fy - 1.0f);
  const float u = fade(fx), v = fade(fy);
  const float a = n00 + u * (n10 - n00);
  const float b = n01 + u * (n11 - n01);
  return SCALE * (a + v * (b - a));
}

float FractalNoise::sample(float x, float y) const {
  float sum = 0.0f;
  float amp = 1.0f;
  float bound = 0.0f;
  const float f = effective_frequency();
  float fx = x * f;
  float fy = y * f;
  for (int o = 0; o < octaves_; ++o) {
    sum += amp * gradient(fx, fy, o);
    bound += amp;
    amp *= 0.5f;
    fx *= 2.0f;
    fy *= 2.0f;
  }
  return std::clamp(sum / bound, -1.0f, 1.0f);
}

void FractalNoise::fill(int width, int height, float* out) const {
  fill_rows(width, 0, height, out);
}

void FractalNoise::fill_rows(int width, int first_row, int count, float* out) const {
  // Row by row: everything that depends on y alone is worked out once per row and octave.
  struct RowOctave {
    float fy, fy1, v;
    int pj, pj1;
  };
  RowOctave rows[16];
  int periods[16];
  for (int o = 0; o < octaves_; ++o) periods[o] = period(o);
  const float f = effective_frequency();
  for (int y = first_row; y < first_row + count; ++y) {
    for (int o = 0; o < octaves_; ++o) {
      float sy = float(y) * f;
      for (int k = 0; k < o; ++k) sy *= 2.0f;  // the same rounding as sample()
      const int yi = fast_floor(sy);
      const int p = periods[o];
      const int j = wrap(yi, p) & 255;
      const int j1 = p ? wrap(yi + 1, p) & 255 : j + 1;
      RowOctave& r = rows[o];
      r.fy = sy - float(yi);
      r.fy1 = r.fy - 1.0f;
      r.v = fade(r.fy);
      r.pj = perm_[o][j];
      r.pj1 = perm_[o][j1];
    }
    float* row_out = out + std::size_t(y - first_row) * std::size_t(width);
    for (int x = 0; x < width; ++x) {
      float sum = 0.0f, amp = 1.0f, bound = 0.0f;
      float sx = float(x) * f;
      for (int o = 0; o < octaves_; ++o) {
        const auto& perm = perm_[o];
        const RowOctave& r = rows[o];
        const int xi = fast_floor(sx);
        const float fx = sx - float(xi);
        const int p = periods[o];
        const int i = wrap(xi, p) & 255;
        const int i1 = p ? wrap(xi + 1, p) & 255 : i + 1;
        const float* g00 = grad_[perm[i + r.pj]];
        const float* g10 = grad_[perm[i1 + r.pj]];
        const float* g01 = grad_[perm[i + r.pj1]];
        const float* g11 = grad_[perm[i1 + r.pj1]];
        const float n00 = g00[0] * fx + g00[1] * r.fy;
        const float n10 = g10[0] * (fx - 1.0f) + g10[1] * r.fy;
        const float n01 = g01[0] * fx + g01[1] * r.fy1;
        const float n11 = g11[0] * (fx - 1.0f) + g11[1] * r.fy1;
        const float u = fade(fx);
        const float a = n00 + u * (n10 - n00);
        const float b = n01 + u * (n11 - n01);
        sum += amp * (SCALE * (a + r.v * (b - a)));
        bound += amp;
        amp *= 0.5f;
        sx *= 2.0f;
      }
      row_out[x] = std::clamp(sum / bound, -1.0f, 1.0f);
    }
  }
}

}  // namespace eng
