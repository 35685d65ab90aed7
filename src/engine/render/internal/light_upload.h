#pragma once
// The uniform buffers of the blocks in frame_uniforms.h, and the lights' part of them: the
// grid and the lights' places go up when a light is placed anew; the torches' flicker changes
// only their colours, a small store of its own.
#include <cstring>
#include <vector>

#include "engine/render/internal/frame_uniforms.h"
#include "engine/render/internal/gl_objects.h"
#include "engine/render/internal/light_grid.h"
#include "engine/render/internal/scene_collector.h"
#include "engine/render/renderer.h"

namespace eng::gl {

// Writes `value` into the uniform buffer only when it differs from what the buffer holds.
template <class T>
void upload_if_changed(GLuint buffer, const T& value, T& uploaded, bool& valid, int& uploads) {
  if (valid && std::memcmp(&value, &uploaded, sizeof(T)) == 0) return;
  glBindBuffer(GL_UNIFORM_BUFFER, buffer);
  // A fresh store, so that the driver need not wait for the draws that read the old one.
  glBufferData(GL_UNIFORM_BUFFER, sizeof(T), &value, GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  uploaded = value;
  valid = true;
  ++uploads;
}

// The frame's block: written when it changes.
class FrameBlock {
 public:
  void make();
  void upload(const FrameUniforms& fu, RenderStats& stats) {
    upload_if_changed(buffer_.get(), fu, uploaded_, valid_, stats.uploads);
  }
  // Puts `fu` up outright; the next upload() writes whatever it is given.
  void put_once(const FrameUniforms& fu);
  GLuint buffer() const { return buffer_.get(); }

 private:
  Buffer buffer_;
  FrameUniforms uploaded_;
  bool valid_ = false;
};

class LightUpload {
 public:
  void make();
  // The scene's lights (the first LightUniforms::MAX of them) into the blocks and the grid.
  void upload(const std::vector<LightItem>& lights, RenderStats& stats);
  const LightGrid& grid() const { return grid_; }
  GLuint grid_texture() const { return grid_texture_.get(); }
  GLuint lights_buffer() const { return lights_ubo_.get(); }
  GLuint colors_buffer() const { return colors_ubo_.get(); }

 private:
  Buffer lights_ubo_, colors_ubo_;
  Texture grid_texture_;
  LightGrid grid_;
  int grid_w_ = 0, grid_h_ = 0;
  std::vector<std::uint8_t> grid_uploaded_;
  // Where the lights stood when the grid and their places went up.
  std::vector<float> layout_, layout_uploaded_;
  bool placed_ = false;
  LightUniforms lu_{};
  std::vector<std::size_t> spots_;  // the lights in the spot slots
  LightColors lc_{}, lc_uploaded_{};
  bool lc_valid_ = false;
};

// Binds the frame's and the lights' buffers to their blocks' binding points.
void bind_uniform_blocks(const FrameBlock& frame, const LightUpload& lights);

}  // namespace eng::gl
