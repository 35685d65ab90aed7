#pragma once
// Shared by the render_* suites: one hidden GLES 3 window for the whole suite (SDL's offscreen
// driver on Mesa), a fresh renderer per test, frames rendered into an offscreen target, written
// as PNG under QARM_ARTIFACT_DIR, and ways to read pixels at projected world points.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/camera_math.h"
#include "engine/render/gl_window.h"
#include "engine/render/nodes.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font.h"
#include "engine/text/text_layout.h"
#include "font_files.h"

class RenderFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // no display needed; ctest sets it too
    // Video and the GL driver stay loaded until the program ends, so that the leak checker can
    // still name the driver's own allocations (SDL unloads it with the last window otherwise).
    static const bool video =
        SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    if (!video) return;
    window_ = std::make_unique<eng::GlWindow>();
    const eng::WindowOptions small{
        .width = 64, .height = 64, .hidden = true, .resizable = false, .vsync = false};
    if (!window_->open("render tests", small)) window_.reset();
  }
  static void TearDownTestSuite() { window_.reset(); }

  void SetUp() override {
    if (!window_) GTEST_SKIP() << "no GLES 3 context can be made here";
    renderer_ = std::make_unique<eng::Renderer>();
    ASSERT_TRUE(renderer_->init()) << renderer_->error();
  }
  void TearDown() override { renderer_.reset(); }

  eng::Renderer& renderer() { return *renderer_; }

  // Renders `frames` frames of the tree and keeps the last one's pixels; written as <name>.png.
  void shoot(eng::Node& root, const std::string& name, int width = 640, int height = 360,
             int frames = 1) {
    width_ = width;
    height_ = height;
    ASSERT_TRUE(target_.resize(width, height));
    for (int i = 0; i < frames; ++i) renderer_->render(root, width, height, target_.framebuffer());
    target_.read(pixels_);
    const std::filesystem::path dir = QARM_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(eng::write_png(dir / (name + ".png"), width, height, pixels_));
  }

  // The colour at pixel (x, y) from the top-left, 0..1, averaged over a (2r+1)^2 square.
  glm::vec3 at(int x, int y, int r = 2) const {
    glm::vec3 sum(0.0f);
    int n = 0;
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        const int px = std::clamp(x + dx, 0, width_ - 1), py = std::clamp(y + dy, 0, height_ - 1);
        const std::size_t i = (std::size_t(py) * std::size_t(width_) + std::size_t(px)) * 4;
        sum += glm::vec3(pixels_[i], pixels_[i + 1], pixels_[i + 2]) / 255.0f;
        ++n;
      }
    }
    return sum / float(n);
  }
  glm::vec3 at(const glm::vec2& p, int r = 2) const { return at(int(p.x), int(p.y), r); }

  // Where a world point lands in the last frame, seen by `camera`.
  glm::vec2 project(const eng::Camera3D& camera, const glm::vec3& p) const {
    glm::vec2 px(-1.0f);
    const auto m = eng::camera_matrices(camera, float(width_) / float(height_));
    EXPECT_TRUE(eng::project_to_pixel(m, p, width_, height_, px));
    return px;
  }

  static float luma(const glm::vec3& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

  struct PixelRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool holds(float x, float y, float slack) const {
      return x >= x0 - slack && x <= x1 + slack && y >= y0 - slack && y <= y1 + slack;
    }
  };

  // Where a sign's rectangle lands on screen: its text's layout in the game font with the
  // outline around it, scaled by the pixel size, centred on the sign in its own x-y plane.
  PixelRect sign_rect(const eng::Label3D& sign, const eng::Camera3D& camera) const {
    static eng::Font font;
    if (!font.loaded()) {
      EXPECT_TRUE(font.load(ARABIC_FONT)) << "run from <build>/bin";
    }
    eng::TextStyle style;
    style.size = float(sign.font_size);
    const eng::TextLayout layout = eng::layout_text(font, sign.text(), style);
    const float hw = 0.5f * (layout.box_width + 2.0f * float(sign.outline_size)) * sign.pixel_size;
    const float hh = 0.5f * (layout.height + 2.0f * float(sign.outline_size)) * sign.pixel_size;
    const glm::mat4 world = sign.global_transform();
    PixelRect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (float sx : {-1.0f, 1.0f}) {
      for (float sy : {-1.0f, 1.0f}) {
        const glm::vec2 p = project(camera, glm::vec3(world * glm::vec4(sx * hw, sy * hh, 0, 1)));
        r = {std::min(r.x0, p.x), std::min(r.y0, p.y), std::max(r.x1, p.x), std::max(r.y1, p.y)};
      }
    }
    return r;
  }

  // Renders the tree with the sign and without it and counts the pixels the sign changed,
  // inside its projected rectangle (with a few pixels' slack for overhanging ink) and outside.
  struct SignPixels {
    int inside = 0, outside = 0;
    PixelRect rect;
    std::vector<bool> changed;  // per pixel, row by row
  };
  SignPixels sign_pixels(eng::Node& root, eng::Label3D& sign, const eng::Camera3D& camera,
                         const std::string& name, int width = 640, int height = 360) {
    SignPixels out;
    shoot(root, name, width, height);
    const std::vector<std::uint8_t> with = pixels_;
    sign.set_visible(false);
    shoot(root, name + "_hidden", width, height);
    sign.set_visible(true);
    out.rect = sign_rect(sign, camera);
    out.changed.assign(std::size_t(width_) * std::size_t(height_), false);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const std::size_t i = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4;
        int d = 0;
        for (int c = 0; c < 3; ++c)
          d = std::max(d, std::abs(int(with[i + c]) - int(pixels_[i + c])));
        if (d <= 24) continue;
        out.changed[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = true;
        (out.rect.holds(float(x), float(y), 4.0f) ? out.inside : out.outside)++;
      }
    }
    pixels_ = with;
    return out;
  }

  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  static inline std::unique_ptr<eng::GlWindow> window_;
  std::unique_ptr<eng::Renderer> renderer_;
  eng::CaptureTarget target_;
  std::vector<std::uint8_t> pixels_;
  int width_ = 0, height_ = 0;
};

// A desert dusk with every stage of the environment at work: gradient sky, ambient light from
// it, filmic tone mapping, fog and grading. The suites' own, whatever light a game chooses.
inline void desert_dusk(eng::Environment& env) {
  env.sky_top_color = {0.2f, 0.29f, 0.48f};
  env.sky_horizon_color = {0.88f, 0.65f, 0.42f};
  env.sky_curve = 0.14f;
  env.ground_bottom_color = {0.24f, 0.19f, 0.13f};
  env.ground_horizon_color = {0.7f, 0.53f, 0.36f};
  env.sun_angle_max_deg = 25.0f;
  env.sun_curve = 0.12f;
  env.ambient_energy = 0.65f;
  env.tonemap_filmic = true;
  env.exposure = 1.05f;
  env.fog_enabled = true;
  env.fog_color = {0.8f, 0.68f, 0.52f};
  env.fog_density = 0.007f;
  env.fog_sky_affect = 0.25f;
  env.adjustments_enabled = true;
  env.saturation = 1.12f;
  env.contrast = 1.06f;
}

// A low sun: 40 degrees up, 38 degrees east of south, shining north-west, with a shadow.
inline eng::DirectionalLight3D* desert_sun(eng::Node& parent) {
  auto* sun = parent.add<eng::DirectionalLight3D>("Sun");
  sun->set_rotation({glm::radians(-40.0f), glm::radians(38.0f), 0.0f});
  sun->color = {1.0f, 0.93f, 0.8f};
  sun->energy = 1.45f;
  sun->shadow = true;
  return sun;
}

inline eng::MaterialRef flat(const glm::vec3& color, float rough = 0.85f) {
  auto m = std::make_shared<eng::Material>();
  m->albedo = glm::vec4(color, 1.0f);
  m->roughness = rough;
  return m;
}

inline eng::MeshInstance3D* add_box(eng::Node& parent, const glm::vec3& pos, const glm::vec3& size,
                                    eng::MaterialRef material) {
  auto* b = parent.add<eng::MeshInstance3D>();
  b->mesh = eng::PrimitiveMesh::box(size);
  b->material = std::move(material);
  b->set_position(pos);
  return b;
}

inline eng::Camera3D* add_camera(eng::Node& parent, const glm::vec3& pos, float pitch_deg,
                                 float yaw_deg = 0.0f, float fov = 70.0f) {
  auto* cam = parent.add<eng::Camera3D>("Camera");
  cam->set_position(pos);
  cam->set_rotation({glm::radians(pitch_deg), glm::radians(yaw_deg), 0.0f});
  cam->fov_deg = fov;
  cam->near_plane = 0.08f;
  cam->far_plane = 260.0f;
  cam->current = true;
  return cam;
}
