#pragma once
// The random source: randomized per run, seedable for tests.
#include <cstdint>
#include <random>

namespace eng {

class Random {
 public:
  Random() { randomize(); }
  explicit Random(std::uint64_t seed) { this->seed(seed); }

  void randomize();
  void seed(std::uint64_t s) { engine_.seed(s); }

  // Uniform in [0, 1).
  double randf() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }
  // Uniform in [lo, hi].
  double randf_range(double lo, double hi) { return lo + (hi - lo) * randf(); }
  // Uniform whole number in [lo, hi], both included.
  std::int64_t randi_range(std::int64_t lo, std::int64_t hi) {
    if (hi < lo) std::swap(lo, hi);
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(engine_);
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace eng
