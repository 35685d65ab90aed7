/*
 * Keeps the GPU's copy of the lights current, with the work split by what changed. upload() lists
 * where the lights are and how they point; only when that list differs from the last one sent does
 * it rebuild the grid, the spot list and the position block. Colours are handled apart on every
 * call, so a flickering light costs no new grid. The make() methods must run before any upload or
 * binding.
 */
#include "engine/render/internal/light_upload.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace eng::gl {

void FrameBlock::make() {
  buffer_ = make_buffer();
  glBindBuffer(GL_UNIFORM_BUFFER, buffer_.get());
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  valid_ = false;
}

void FrameBlock::put_once(const FrameUniforms& fu) {
  glBindBuffer(GL_UNIFORM_BUFFER, buffer_.get());
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), &fu, GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  // Leaves the block marked as not valid, the same state as after make().
  valid_ = false;
}

void LightUpload::make() {
  lights_ubo_ = make_buffer();
  colors_ubo_ = make_buffer();
  glBindBuffer(GL_UNIFORM_BUFFER, lights_ubo_.get());
  glBufferData(GL_UNIFORM_BUFFER, sizeof(LightUniforms), nullptr, GL_STATIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, colors_ubo_.get());
  glBufferData(GL_UNIFORM_BUFFER, sizeof(LightColors), nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  // The new stores hold no defined data yet, so both flags are cleared to make the next upload()
  // fill them.
  lc_valid_ = false;
  placed_ = false;
  grid_texture_ = make_texture();
  glBindTexture(GL_TEXTURE_2D, grid_texture_.get());
  set_clamped_filter(GL_NEAREST);
}

void LightUpload::upload(const std::vector<LightItem>& lights, RenderStats& stats) {
  const std::size_t n = std::min(lights.size(), LightUniforms::MAX);
  layout_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const LightItem& l = lights[i];
    // Eight floats a light. No cosine reaches -2, so a light that turns from point to spot always
    // changes the list.
    layout_.insert(layout_.end(), {l.position.x, l.position.y, l.position.z, l.range, l.direction.x,
                                   l.direction.y, l.direction.z, l.spot ? l.cos_cone : -2.0f});
  }
  // placed_ matters for a first call without lights, where both lists are empty and compare equal.
  if (!placed_ || layout_ != layout_uploaded_) {
    placed_ = true;
    grid_.build(lights);
    spots_.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const LightItem& l = lights[i];
      // The fourth component is one over the range squared: 0.01 for a range of 10. The floor
      // keeps a range of 0 from dividing by zero.
      lu_.light_position[i] = glm::vec4(l.position, 1.0f / std::max(l.range * l.range, 1e-8f));
      if (l.spot && spots_.size() < LightUniforms::MAX_SPOTS) spots_.push_back(i);
    }
    for (std::size_t s = 0; s < LightUniforms::MAX_SPOTS; ++s) {
      // Unused spots get a tiny reach and a zero cone, so nothing is left from a spot that has
      // gone.
      lu_.spot_position[s] = glm::vec4(0.0f, 0.0f, 0.0f, 1e8f);
      lu_.spot_cone[s] = glm::vec4(0.0f);
      if (s >= spots_.size()) continue;
      const LightItem& l = lights[spots_[s]];
      lu_.spot_position[s] = lu_.light_position[spots_[s]];
      // The cone fades in over the outer quarter of the way from its edge to its axis:
      // (cos - cos_cone) / (0.25 (1 - cos_cone)), as one dot product and an offset.
      const float scale = 1.0f / std::max(0.25f * (1.0f - l.cos_cone), 1e-6f);
      // With cos_cone 0.8 the scale is 20 and the offset -16: a cosine of 0.8 gives 0 and 0.85
      // gives 1. The direction must not be zero, or normalize() has no result.
      lu_.spot_cone[s] = glm::vec4(glm::normalize(l.direction) * scale, -l.cos_cone * scale);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, lights_ubo_.get());
    glBufferData(GL_UNIFORM_BUFFER, sizeof(LightUniforms), &lu_, GL_STATIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    ++stats.uploads;
    layout_uploaded_ = layout_;

    const int w = grid_.cells_x(), h = grid_.cells_z();  // a texel of four slots a cell
    // Lights can move without changing any cell's list, and then the texture is left alone.
    if (w != grid_w_ || h != grid_h_ || grid_.slots() != grid_uploaded_) {
      glBindTexture(GL_TEXTURE_2D, grid_texture_.get());
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      // Only a new grid size needs a new store; otherwise the texels are replaced in place.
      if (w != grid_w_ || h != grid_h_)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8UI, w, h, 0, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE,
                     grid_.slots().data());
      else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE,
                        grid_.slots().data());
      ++stats.uploads;
      grid_w_ = w;
      grid_h_ = h;
      grid_uploaded_ = grid_.slots();
    }
  }
  for (std::size_t i = 0; i < n; ++i) lc_.set(i, lights[i].color);  // linear already
  // spots_ may date from an earlier call, but an unchanged list means its indices still fit. Spots
  // without a light are set to black.
  for (std::size_t s = 0; s < LightUniforms::MAX_SPOTS; ++s)
    lc_.spot_color[s] = s < spots_.size() && spots_[s] < n
                            ? glm::vec4(lights[spots_[s]].color, 0.0f)
                            : glm::vec4(0.0f);
  upload_if_changed(colors_ubo_.get(), lc_, lc_uploaded_, lc_valid_, stats.uploads);
}

void bind_uniform_blocks(const FrameBlock& frame, const LightUpload& lights) {
  // Refilling a buffer keeps its name, so these bindings outlast later uploads.
  glBindBufferBase(GL_UNIFORM_BUFFER, FRAME_BLOCK, frame.buffer());
  glBindBufferBase(GL_UNIFORM_BUFFER, LIGHTS_BLOCK, lights.lights_buffer());
  glBindBufferBase(GL_UNIFORM_BUFFER, LIGHT_COLORS_BLOCK, lights.colors_buffer());
}

}  // namespace eng::gl
