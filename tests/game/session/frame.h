#pragma once
// A frame the harness drew at 1280 x 720, read back: the colour around a pixel.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace session_test {

inline constexpr int W = 1280, H = 720;

struct Frame {
  std::vector<std::uint8_t> rgba;
  // 0..1, averaged over a (2r+1)^2 square.
  glm::vec3 at(glm::vec2 p, int r = 2) const {
    glm::vec3 sum(0.0f);
    int n = 0;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int x = std::clamp(int(p.x) + dx, 0, W - 1), y = std::clamp(int(p.y) + dy, 0, H - 1);
        const std::size_t i = (std::size_t(y) * W + std::size_t(x)) * 4;
        sum += glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
        ++n;
      }
    return sum / float(n);
  }
};

}  // namespace session_test
