/*
 * Sends the frame's texels to the GPU through three textures used in turn, or binds the last one
 * again when the data is the same. init() has to come first, since it makes the textures and reads
 * the height limit.
 */
#include "engine/render/internal/instance_texture.h"

#include <algorithm>

namespace eng::gl {

void InstanceTexture::init() {
  GLint most = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
  max_rows_ = std::max(int(most), 1);
  for (Slot& s : slots_) {
    s.texture = make_texture();
    s.rows = 0;
    glBindTexture(GL_TEXTURE_2D, s.texture.get());
    // Read texel by texel; float textures filter on few GLES devices, and no mip levels exist.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  next_ = 0;
  last_ = 0;
  written_.clear();
}

bool InstanceTexture::upload(std::vector<glm::vec4>& texels) {
  // Rounds up to whole rows: 1025 texels take 2 rows, none take 0.
  const int rows = std::min(int((texels.size() + WIDTH - 1) / WIDTH), max_rows_);
  // This also cuts off what lies past the last allowed row.
  texels.resize(std::size_t(rows) * WIDTH, glm::vec4(0.0f));
  if (!written_.empty() && texels.size() == written_.size() &&
      std::equal(texels.begin(), texels.end(), written_.begin())) {
    glBindTexture(GL_TEXTURE_2D, slots_[last_].texture.get());
    return false;
  }
  last_ = next_;
  Slot& s = slots_[next_];
  next_ = (next_ + 1) % slots_.size();
  glBindTexture(GL_TEXTURE_2D, s.texture.get());
  written_ = texels;
  if (texels.empty()) return false;
  if (rows > s.rows) {  // grows by halves, so that a growing scene seldom makes a new store
    // A store of 10 rows asked for 11 grows to 15; asked for 40, it grows to 40.
    s.rows = std::clamp(s.rows + s.rows / 2, rows, max_rows_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, WIDTH, s.rows, 0, GL_RGBA, GL_FLOAT, nullptr);
  }
  // Rows below these keep older texels.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, WIDTH, rows, GL_RGBA, GL_FLOAT, texels.data());
  return true;
}

}  // namespace eng::gl
