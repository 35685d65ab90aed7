#pragma once
// Reads a PNG file into RGBA pixels, rows from the top, for tests that compare frames with
// reference images kept in the tree.
#include <cstdint>
#include <filesystem>
#include <vector>

struct PngImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4
};

// False when the file is missing or is not a PNG that can be read.
[[nodiscard]] bool read_png(const std::filesystem::path& path, PngImage& out);
