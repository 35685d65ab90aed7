#pragma once
// The frame's per-instance records (model matrices, the signs' data) in a float texture that the
// vertex shaders read with texelFetch from a per-draw first texel plus gl_InstanceID times the
// record's size. A draw reaches its instances through one uniform, so no vertex attribute is
// pointed anew per draw: GLES 3 has no base-instance draw, and re-pointing the attributes at each
// batch's offset is what WebGL validates dearly.
//
// Three textures take turns, so that a frame never writes into the one the frame before it (still
// drawing on the GPU, or queued) reads.
#include <array>
#include <cstddef>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/render/internal/gl_objects.h"

namespace eng::gl {

class InstanceTexture {
 public:
  // Texels per row. The shaders address texel t at (t & 1023, t >> 10). A GLES 3 texture holds at
  // least 2048 rows, half a million model matrices; texels past the driver's most are dropped.
  static constexpr int WIDTH = 1024;

  void init();
  // Binds the next texture of the turn to the active texture unit and writes `texels` into it,
  // padded here to whole rows. When they are what the last upload wrote, binds that texture
  // again and writes nothing. False when nothing was written.
  bool upload(std::vector<glm::vec4>& texels);

 private:
  struct Slot {
    Texture texture;
    int rows = 0;  // the store's height
  };
  std::array<Slot, 3> slots_;
  std::size_t next_ = 0;
  std::size_t last_ = 0;            // the slot written last
  std::vector<glm::vec4> written_;  // what it holds
  int max_rows_ = 1;
};

}  // namespace eng::gl
