// qarmandis-sheet: tiles PNG shots into one contact sheet, row by row, for looking at a change of
// the world's look side by side (scripts/contact-sheet.sh makes the shots).
//
//   qarmandis-sheet OUT.png CELL_WIDTH COLUMNS SHOT...
//
// Each SHOT is a PNG path, optionally followed by @X,Y,W,H to take only that part of it; it is
// scaled (by the mean of the pixels each cell pixel covers) to CELL_WIDTH wide and laid in the
// next cell, COLUMNS to a row, with a dark gap between cells. A shot that cannot be read leaves
// its cell dark grey, so a missing "before" keeps the sheet's rows in step. Ends with status 1
// when the sheet cannot be written, 2 on wrong arguments.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

constexpr int GAP = 6;
constexpr std::uint8_t GAP_GREY = 24, MISSING_GREY = 64;

struct Image {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
};

// The shot, cropped to "@x,y,w,h" when the argument carries one; empty when unreadable.
Image load(const std::string& arg) {
  std::string path = arg;
  int cx = 0, cy = 0, cw = 0, ch = 0;
  if (const auto at = arg.rfind('@'); at != std::string::npos) {
    path = arg.substr(0, at);
    if (std::sscanf(arg.c_str() + at + 1, "%d,%d,%d,%d", &cx, &cy, &cw, &ch) != 4) return {};
  }
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!px) return {};
  if (cw <= 0 || ch <= 0) {
    cx = cy = 0;
    cw = w;
    ch = h;
  }
  cx = std::clamp(cx, 0, w - 1);
  cy = std::clamp(cy, 0, h - 1);
  cw = std::min(cw, w - cx);
  ch = std::min(ch, h - cy);
  Image out{cw, ch, std::vector<std::uint8_t>(std::size_t(cw) * std::size_t(ch) * 3)};
  for (int y = 0; y < ch; ++y)
    std::copy_n(px + (std::size_t(cy + y) * std::size_t(w) + std::size_t(cx)) * 3,
                std::size_t(cw) * 3, out.rgb.begin() + std::ptrdiff_t(std::size_t(y) * cw * 3));
  stbi_image_free(px);
  return out;
}

// `in` scaled to w x h by the mean over each target pixel's footprint.
Image scaled(const Image& in, int w, int h) {
  Image out{w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 3)};
  for (int y = 0; y < h; ++y) {
    const int y0 = y * in.h / h, y1 = std::max(y0 + 1, (y + 1) * in.h / h);
    for (int x = 0; x < w; ++x) {
      const int x0 = x * in.w / w, x1 = std::max(x0 + 1, (x + 1) * in.w / w);
      for (int c = 0; c < 3; ++c) {
        unsigned sum = 0;
        for (int sy = y0; sy < y1; ++sy)
          for (int sx = x0; sx < x1; ++sx)
            sum += in.rgb[(std::size_t(sy) * std::size_t(in.w) + std::size_t(sx)) * 3 +
                          std::size_t(c)];
        const unsigned count = unsigned((y1 - y0) * (x1 - x0));
        out.rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3 + std::size_t(c)] =
            std::uint8_t((sum + count / 2) / count);
      }
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: qarmandis-sheet OUT.png CELL_WIDTH COLUMNS SHOT[@X,Y,W,H]...\n");
    return 2;
  }
  const int cell_w = std::atoi(argv[2]), columns = std::atoi(argv[3]);
  if (cell_w < 16 || cell_w > 4096 || columns < 1 || columns > 16) {
    std::fprintf(stderr, "qarmandis-sheet: CELL_WIDTH 16..4096, COLUMNS 1..16\n");
    return 2;
  }
  std::vector<Image> shots;
  for (int i = 4; i < argc; ++i) shots.push_back(load(argv[i]));
  // Every cell takes the shape of the first shot that could be read.
  int cell_h = cell_w * 9 / 16;
  for (const Image& s : shots)
    if (s.w > 0) {
      cell_h = std::max(1, int(double(cell_w) * s.h / s.w + 0.5));
      break;
    }
  const int rows = (int(shots.size()) + columns - 1) / columns;
  const int w = GAP + columns * (cell_w + GAP), h = GAP + rows * (cell_h + GAP);
  std::vector<std::uint8_t> sheet(std::size_t(w) * std::size_t(h) * 3, GAP_GREY);
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const int ox = GAP + int(i) % columns * (cell_w + GAP);
    const int oy = GAP + int(i) / columns * (cell_h + GAP);
    Image cell;
    if (shots[i].w > 0) cell = scaled(shots[i], cell_w, cell_h);
    for (int y = 0; y < cell_h; ++y)
      for (int x = 0; x < cell_w; ++x)
        for (int c = 0; c < 3; ++c)
          sheet[(std::size_t(oy + y) * std::size_t(w) + std::size_t(ox + x)) * 3 + std::size_t(c)] =
              cell.w > 0 ? cell.rgb[(std::size_t(y) * std::size_t(cell_w) + std::size_t(x)) * 3 +
                                    std::size_t(c)]
                         : MISSING_GREY;
  }
  if (!stbi_write_png(argv[1], w, h, 3, sheet.data(), w * 3)) {
    std::fprintf(stderr, "qarmandis-sheet: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
