#include "engine/render/internal/texture_cache.h"

#include <algorithm>
#include <cstring>

namespace eng::gl {
namespace {

// The anisotropic filtering extension's names (GLES 3 headers may lack them).
constexpr GLenum TEXTURE_MAX_ANISOTROPY = 0x84FE, MAX_TEXTURE_MAX_ANISOTROPY = 0x84FF;

// The driver's largest anisotropy, or 0 without the extension.
float max_anisotropy() {
  GLint n = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  for (GLint i = 0; i < n; ++i) {
    const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (name && (std::strcmp(name, "GL_EXT_texture_filter_anisotropic") == 0 ||
                 std::strcmp(name, "GL_ARB_texture_filter_anisotropic") == 0)) {
      GLfloat most = 0.0f;
      glGetFloatv(MAX_TEXTURE_MAX_ANISOTROPY, &most);
      return most >= 1.0f ? most : 0.0f;
    }
  }
  return 0.0f;
}

// Whether the driver rasterizes on the CPU, where every texel fetched is work of its own: there
// filtering along the slant costs the ground's every pixel (a twentieth of a village frame, the
// same at 2x as at 8x) and shows no difference over its sand at a phone's size.
bool software_rasterizer() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader"})
    if (std::strstr(name, soft)) return true;
  return false;
}

}  // namespace

void TextureCache::init() {
  anisotropy_ = software_rasterizer() ? 0.0f : max_anisotropy();
  slanted_.clear();
}

float TextureCache::ground_anisotropy() const { return std::min(anisotropy_, GROUND_ANISOTROPY); }

void TextureCache::clear() {
  textures_.clear();
  slanted_.clear();
}

GLuint TextureCache::get(const eng::Texture& t, RenderStats& stats) {
  auto it = textures_.find(t.id);
  if (it != textures_.end()) return it->second.get();
  Texture tex = make_texture();
  glBindTexture(GL_TEXTURE_2D, tex.get());
  const bool ok = t.width > 0 && t.height > 0 &&
                  t.rgb.size() >= std::size_t(t.width) * std::size_t(t.height) * 3;
  // Stored as the sRGB bytes they are and filtered so; the surface shader turns the filtered
  // colour linear, which costs far less than decoding every texel. With alpha, so that the
  // driver can make its own mip levels.
  const int w = ok ? t.width : 1, h = ok ? t.height : 1;
  texels_.assign(std::size_t(w) * std::size_t(h) * 4, 255);
  if (ok) {
    for (std::size_t i = 0, n = std::size_t(w) * std::size_t(h); i < n; ++i) {
      texels_[i * 4] = t.rgb[i * 3];
      texels_[i * 4 + 1] = t.rgb[i * 3 + 1];
      texels_[i * 4 + 2] = t.rgb[i * 3 + 2];
    }
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels_.data());
  ++stats.uploads;
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Plain repeats: the images are made to tile. (Mirroring an image that does not would fold its
  // pattern into lines of symmetry across the ground and blotches where four copies meet.)
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  const GLuint id = tex.get();
  textures_.emplace(t.id, std::move(tex));
  return id;
}

void TextureCache::bind(GLuint texture, bool backdrop) {
  glBindTexture(GL_TEXTURE_2D, texture);
  if (backdrop && anisotropy_ > 0.0f && slanted_.insert(texture).second)
    glTexParameterf(GL_TEXTURE_2D, TEXTURE_MAX_ANISOTROPY, ground_anisotropy());
}

}  // namespace eng::gl
