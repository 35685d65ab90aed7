// The engine's one copy of stb_image_write, kept to this file so that it meets no other copy.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>

#include "engine/render/gl_window.h"

namespace eng {

namespace {

void append(void* context, void* data, int size) {
  auto& out = *static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

}  // namespace

bool write_png(const std::filesystem::path& path, int width, int height,
               const std::vector<std::uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * std::size_t(height) * 4)
    return false;
  // Encoded whole first, then written, so that a short write or a failed close (a full disk, a
  // device that takes nothing) is a failure and not a file reported written.
  std::vector<unsigned char> png;
  if (stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) == 0 ||
      png.empty())
    return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  const bool flushed = std::fflush(f) == 0;
  const bool closed = std::fclose(f) == 0;
  return written && flushed && closed;
}

}  // namespace eng
