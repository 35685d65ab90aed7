// The tests' one copy of the stb_image decoder, PNG only, kept to this file.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <fstream>
#include <iterator>

#include "png_read.h"

// On failure `out` keeps its earlier contents, since it is written only after decoding succeeds.
bool read_png(const std::filesystem::path& path, PngImage& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
  if (bytes.empty()) return false;
  int w = 0, h = 0, channels = 0;
  // The final 4 forces RGBA output, so `channels`, the file's own count, must not size the copy.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) return false;
  out.width = w;
  out.height = h;
  // A 2 by 3 image copies 24 bytes, which must happen before the decoder's buffer is freed.
  out.rgba.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
  stbi_image_free(pixels);
  return true;
}
