#pragma once
// The scene's images as GL textures, by Texture::id, with their mip levels; the backdrop's
// filtered along the slant where the driver can.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/internal/gl_objects.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace eng::gl {

// Surfaces this large are the backdrop (the ground, the cave's shell): seen at a grazing angle
// across the whole view, their textures are filtered along the slant where the driver can.
inline constexpr float BACKDROP_RADIUS = 25.0f;
inline constexpr float GROUND_ANISOTROPY = 8.0f;

class TextureCache {
 public:
  // Asks the driver how far it filters along the slant; forgets every texture.
  void init();
  // The texture of `t`, made and uploaded (bound to the active unit) the first time.
  GLuint get(const eng::Texture& t, RenderStats& stats);
  // Binds `texture` to the active unit, filtered along the slant when it is the backdrop's.
  void bind(GLuint texture, bool backdrop);
  void clear();
  // The driver's largest anisotropy, 0 without the extension or on a software rasterizer.
  float anisotropy() const { return anisotropy_; }
  float ground_anisotropy() const;

 private:
  std::unordered_map<std::uint64_t, Texture> textures_;
  std::unordered_set<GLuint> slanted_;  // textures given anisotropic filtering already
  std::vector<std::uint8_t> texels_;    // upload scratch
  float anisotropy_ = 0.0f;
};

}  // namespace eng::gl
