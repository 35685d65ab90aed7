#pragma once
// Which point lights can reach each cell of a grid laid over the ground (x-z). The fragment
// shader finds its cell and loops over at most SLOTS lights instead of all of them. Cells cover
// the lights' reach; a fragment outside the grid is lit by none of them. Spot lights, few, are
// not listed: the shader weighs each of them everywhere.
#include <cstdint>
#include <glm/vec2.hpp>
#include <span>
#include <vector>

#include "engine/render/internal/scene_collector.h"

namespace eng {

class LightGrid {
 public:
  static constexpr int SLOTS = 3;                 // lights per cell, the strongest kept
  static constexpr int TEXEL = 4;                 // slots a cell in the texture, EMPTY after
  static constexpr int MAX_CELLS = 96;            // per axis: cells grow when the lights spread
  static constexpr float MIN_CELL = 2.0f;         // metres
  static constexpr std::uint8_t EMPTY = 255;      // an unused slot
  static constexpr std::size_t MAX_LIGHTS = 128;  // lights beyond this are left out

  // Lays the grid over the lights (the first MAX_LIGHTS of them) and fills the cells.
  void build(std::span<const LightItem> lights);

  glm::vec2 origin() const { return origin_; }  // the x-z corner of cell (0, 0)
  float cell_size() const { return cell_; }
  int cells_x() const { return nx_; }
  int cells_z() const { return nz_; }
  // The slots of cell (x, z): light indices, strongest first, EMPTY after the last.
  std::span<const std::uint8_t> cell(int x, int z) const {
    return {slots_.data() + (std::size_t(z) * std::size_t(nx_) + std::size_t(x)) * TEXEL,
            std::size_t(SLOTS)};
  }
  // All slots, row by row: the texture the shader reads.
  const std::vector<std::uint8_t>& slots() const { return slots_; }

 private:
  glm::vec2 origin_{0.0f};
  float cell_ = MIN_CELL;
  int nx_ = 1, nz_ = 1;
  std::vector<std::uint8_t> slots_ = std::vector<std::uint8_t>(TEXEL, EMPTY);
  std::vector<float> strength_;  // of each filled slot, to keep the strongest
};

}  // namespace eng
