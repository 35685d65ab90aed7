#pragma once
// Seeded fractal noise: 2D gradient noise summed over octaves (lacunarity 2, gain 0.5), each
// sample in [-1, 1]. The same seed, frequency and octaves give the same field on every run.
#include <array>
#include <cstdint>

namespace eng {

class FractalNoise {
 public:
  FractalNoise(std::uint32_t seed = 1337, float frequency = 0.01f, int octaves = 3);

  void set_seed(std::uint32_t seed);
  void set_frequency(float f) { frequency_ = f; }
  void set_octaves(int o) { octaves_ = o < 1 ? 1 : (o > 16 ? 16 : o); }
  // With a size in pixels (above 0), the field repeats every `size` pixels along x and y, so
  // that a size x size image of it tiles without a seam: the lattice wraps there, and the
  // frequency is rounded to a whole number of lattice cells over the size (at least one).
  // 0, the default, leaves it unbounded.
  void set_tile(int size) { tile_ = size > 0 ? size : 0; }
  int tile() const { return tile_; }
  // The frequency the samples are taken at: frequency(), or with a tile its rounded value.
  float effective_frequency() const;

  std::uint32_t seed() const { return seed_; }
  float frequency() const { return frequency_; }
  int octaves() const { return octaves_; }

  // The fractal sum at (x, y), in [-1, 1].
  float sample(float x, float y) const;
  // The samples at the whole pixel coordinates (0..width-1, 0..height-1), row by row, exactly
  // as sample() gives them, in a fraction of the time.
  void fill(int width, int height, float* out) const;
  // The same for `count` rows from `first_row` on, into `out` (the first of them at out[0]),
  // so that bands of one image can be made at once on several cores.
  void fill_rows(int width, int first_row, int count, float* out) const;

 private:
  float gradient(float x, float y, int octave) const;
  // Lattice cells along the tile at an octave; 0 without a tile.
  int period(int octave) const;

  std::uint32_t seed_ = 0;
  float frequency_;
  int octaves_;
  int tile_ = 0;
  // A permutation per octave, so octaves do not repeat each other's pattern.
  std::array<std::array<std::uint8_t, 512>, 16> perm_{};
  float grad_[256][2] = {};
};

}  // namespace eng
