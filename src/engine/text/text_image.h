#pragma once
// A whole laid-out text rasterized into one RGBA8 image, each glyph in its own colour, with an
// optional outline under the text. For text drawn as a texture (signs) and for tests.
#include <cstdint>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/text/font.h"
#include "engine/text/text_layout.h"

namespace eng {

struct TextImageOptions {
  int outline = 0;  // outline width in pixels; 0: none
  glm::vec4 outline_color{0, 0, 0, 1};
  int padding = 0;  // transparent pixels added on every side
};

struct TextImage {
  int width = 0;
  int height = 0;
  // Where the layout's top-left corner lies in the image. The image also holds ink and outline
  // that reach outside the layout's box (width box_width, height height), so this is not (0, 0).
  int origin_x = 0;
  int origin_y = 0;
  std::vector<std::uint8_t>
      rgba;  // width × height × 4, rows top to bottom, straight (not premultiplied) alpha
};

// Glyphs are placed at their pixel positions rounded to 1/SUBPIXEL_STEPS horizontally and to whole
// pixels vertically. An empty layout or font gives an image of the layout's box, all transparent.
// Neither side exceeds 8192 pixels; what lies beyond is cut off.
TextImage render_text_image(Font& font, const TextLayout& layout,
                            const TextImageOptions& options = {});

}  // namespace eng
