// icongen: draws the game's desktop icon at the sizes asked for: the title in the game's own font
// and its interface gold, outlined dark, over the village's dusk sky with the low sun's glow on
// the horizon and the dunes below it, on a rounded square. One PNG a size, ID.png in SIZE/ under
// the output folder (the hicolor theme's SIZExSIZE/apps/ is where the install puts it).
//
//   icongen FONT OUT_DIR ID SIZE...
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <glm/common.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/gl_window.h"
#include "engine/text/font.h"
#include "engine/text/text_image.h"
#include "engine/text/text_layout.h"
#include "game/palette.h"
#include "game/session/story.h"
#include "game/world/dusk.h"

namespace {

// Four by four samples a pixel for the smooth edges of the square and the dunes.
constexpr int SAMPLES = 4;
// The sky seen from the village: the horizon this far down the icon, the top of the icon this
// many degrees above it.
constexpr float HORIZON = 0.7f;
constexpr float TOP_ELEVATION_DEG = 32.0f;
constexpr float CORNER = 0.18f;  // the rounded square's corner radius, of the side

float srgb_to_linear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float linear_to_srgb(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}
glm::vec3 linear(glm::vec3 c) {
  return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)};
}

struct Scene {
  eng::Environment env = game::dusk_environment();
  glm::vec3 sun = linear({1.0f, 0.93f, 0.8f});  // the dusk sun's colour

  // Linear colour at (x, y), both 0..1 from the top left.
  glm::vec3 colour(float x, float y) const {
    // The sky blends from the horizon to the zenith as the game's sky does, by its curve.
    const float u = std::clamp((HORIZON - y) / HORIZON, 0.0f, 1.0f) * (TOP_ELEVATION_DEG / 90.0f);
    const float t = 1.0f - std::pow(1.0f - u, 1.0f / std::max(env.sky_curve, 0.001f));
    glm::vec3 c = glm::mix(linear(env.sky_horizon_color), linear(env.sky_top_color), t);
    // The low sun's glow, a little right of the middle, sitting on the horizon.
    const float dx = x - 0.62f, dy = (y - HORIZON) * 1.6f;
    const float d = std::sqrt(dx * dx + dy * dy);
    c += sun * (0.9f * std::exp(-d * d / 0.012f) + 0.25f * std::exp(-d * d / 0.08f));
    // Two rows of dunes: the far ones in the ground's horizon colour, the near ones darker.
    const glm::vec3 far = linear(env.ground_horizon_color), near = linear(env.ground_bottom_color);
    if (y > HORIZON - 0.02f + 0.025f * std::sin(x * 7.0f + 0.6f)) c = glm::mix(far, near, 0.35f);
    if (y > HORIZON + 0.09f + 0.03f * std::sin(x * 4.5f + 2.0f))
      c = glm::mix(far, near, 0.75f + 0.25f * std::clamp((y - HORIZON - 0.09f) / 0.2f, 0.0f, 1.0f));
    return c;
  }
};

// Coverage of the rounded square at (x, y) in 0..1.
bool inside_square(float x, float y) {
  const float cx = std::clamp(x, CORNER, 1.0f - CORNER), cy = std::clamp(y, CORNER, 1.0f - CORNER);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= CORNER * CORNER;
}

struct Ink {
  int left, top, right, bottom;  // the bounding box of the pixels with any alpha
};

Ink ink_of(const eng::TextImage& img) {
  Ink ink{img.width, img.height, -1, -1};
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (img.rgba[(std::size_t(y) * img.width + x) * 4 + 3] > 0) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}

eng::TextImage title_image(eng::Font& font, float size, int outline) {
  eng::TextStyle style;
  style.size = size;
  style.color = game::palette::UI_GOLD;
  const eng::TextLayout layout = eng::layout_text(font, game::story::GAME_TITLE, style);
  eng::TextImageOptions options;
  options.outline = outline;
  options.outline_color = {0.13f, 0.08f, 0.05f, 0.9f};
  options.padding = outline + 1;
  return eng::render_text_image(font, layout, options);
}

bool draw(eng::Font& font, int size, const std::filesystem::path& path) {
  const Scene scene;
  std::vector<float> rgba(std::size_t(size) * size * 4, 0.0f);  // linear, straight alpha
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      glm::vec3 sum(0.0f);
      int covered = 0;
      for (int sy = 0; sy < SAMPLES; ++sy)
        for (int sx = 0; sx < SAMPLES; ++sx) {
          const float x = (px + (sx + 0.5f) / SAMPLES) / size,
                      y = (py + (sy + 0.5f) / SAMPLES) / size;
          if (!inside_square(x, y)) continue;
          sum += scene.colour(x, y);
          ++covered;
        }
      float* p = &rgba[(std::size_t(py) * size + px) * 4];
      if (covered == 0) continue;
      const glm::vec3 c = sum / float(covered);
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
      p[3] = float(covered) / float(SAMPLES * SAMPLES);
    }

  // The title as wide as four fifths of the icon, centred a little above the middle. A trial
  // size measures the ink; the real one scales it to the width wanted.
  const int outline = std::max(1, size / 96);
  const Ink trial_ink = ink_of(title_image(font, 100.0f, outline));
  if (trial_ink.right < trial_ink.left) return false;
  const float trial_width = float(trial_ink.right - trial_ink.left + 1);
  const float text_size = 100.0f * (0.8f * size) / trial_width;
  const eng::TextImage img = title_image(font, text_size, outline);
  const Ink ink = ink_of(img);
  if (ink.right < ink.left) return false;
  const int ox = (size - (ink.right - ink.left + 1)) / 2 - ink.left;
  const int oy = int(0.42f * size) - (ink.bottom - ink.top + 1) / 2 - ink.top;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const int tx = x + ox, ty = y + oy;
      if (tx < 0 || ty < 0 || tx >= size || ty >= size) continue;
      const std::uint8_t* s = &img.rgba[(std::size_t(y) * img.width + x) * 4];
      float* d = &rgba[(std::size_t(ty) * size + tx) * 4];
      const float a = s[3] / 255.0f;
      if (a <= 0.0f || d[3] <= 0.0f) continue;
      for (int i = 0; i < 3; ++i) d[i] = glm::mix(d[i], srgb_to_linear(s[i] / 255.0f), a);
    }

  std::vector<std::uint8_t> out(rgba.size());
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    for (int k = 0; k < 3; ++k)
      out[i + k] = std::uint8_t(std::lround(linear_to_srgb(rgba[i + k]) * 255.0f));
    out[i + 3] = std::uint8_t(std::lround(std::clamp(rgba[i + 3], 0.0f, 1.0f) * 255.0f));
  }
  return eng::write_png(path, size, size, out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: icongen FONT OUT_DIR ID SIZE...\n");
    return 2;
  }
  eng::Font font;
  if (!font.load(argv[1])) {
    std::fprintf(stderr, "icongen: cannot load the font %s\n", argv[1]);
    return 1;
  }
  const std::filesystem::path out = argv[2];
  const std::string id = argv[3];
  for (int i = 4; i < argc; ++i) {
    char* end = nullptr;
    errno = 0;
    const long size = std::strtol(argv[i], &end, 10);
    if (errno != 0 || *end != '\0' || size < 16 || size > 4096) {
      std::fprintf(stderr, "icongen: not an icon size: %s\n", argv[i]);
      return 2;
    }
    const std::filesystem::path dir = out / std::to_string(size);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!draw(font, int(size), dir / (id + ".png"))) {
      std::fprintf(stderr, "icongen: cannot draw or write %s\n",
                   (dir / (id + ".png")).string().c_str());
      return 1;
    }
  }
  return 0;
}
