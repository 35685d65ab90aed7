#pragma once
// The draw list of one UI frame: quads in window pixels, each a glyph from the atlas or a shape
// the fragment shader cuts out by signed distance, grouped into commands that share a clip.
#include <cstdint>
#include <vector>

namespace eng::ui {

enum class ShapeKind : std::uint8_t {
  Glyph = 0,  // local: atlas texel; fill: the ink colour
  Box = 1,    // rounded box around local (0, 0): params = half width, half height, radius, border
  Arc = 2,    // arc about +y around local (0, 0): params = radius, half width, sin and cos of half
              // the sweep
};

struct Vertex {
  float x = 0, y = 0;    // window pixels, y down
  float lx = 0, ly = 0;  // shape-local pixels or atlas texels
  float params[4] = {0, 0, 0, 0};
  std::uint32_t fill = 0;    // premultiplied RGBA8, red in the lowest byte
  std::uint32_t border = 0;  // premultiplied RGBA8
  float kind = 0;            // a ShapeKind
};

struct ClipRect {
  int x = 0, y = 0, w = 0, h = 0;  // window pixels, y down
  bool operator==(const ClipRect&) const = default;
};

struct DrawCommand {
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
  bool clipped = false;
  ClipRect clip;
};

struct DrawList {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<DrawCommand> commands;
  int pixel_width = 0, pixel_height = 0;  // the target it was built for
  std::uint64_t version = 0;              // bumped on every rebuild

  void clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
  std::size_t quad_count() const { return vertices.size() / 4; }
};

}  // namespace eng::ui
