// One frame of the real game world at 1280 x 720, seen from a named view, for counting its
// instructions under callgrind (bench/callgrind_frames.sh) or timing frames natively.
//
//   qarmandis-frame-cost VIEW [--warmup N] [--frames N] [--png PATH] [--size WxH] [--glow 0|1]
//                        [--scale S] [--turn RAD_PER_S] [--focus METRES] [--walk METRES_PER_S]
//                        [--hud 1]
//
// VIEW is one of the still views of harness/still_world.h (spawn, across, cave, plaza, disc, beam,
// key, hedge), and the world is built there with the player and every puzzle, as a session
// assembles it; the camera stands still, so the frames after the warm-up are the steady state.
// The measured frame is the call of measured_frame(): the render and a glFinish, so that a
// single-threaded llvmpipe rasterizes it inside the call. Prints the frame's counters and, with
// --frames, the frames per second. --glow 0 draws without the glow round glowing things;
// --scale draws the 3D picture at that share of the pixels' width and height (the governor's).
// --turn turns the camera at that rate through the --frames frames after the measured one (each
// 1/60 s), where it stands or, with --focus, circling the point that far ahead of it as a follow
// camera does round its figure; --walk moves it straight ahead at that speed. Either counts the
// frames that drew the whole shadow map again. --hud 1 draws the game's HUD over the scene, as
// the game's frame does (the frame painter: the scene, then the interface).
#include <GLES3/gl3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <glm/trigonometric.hpp>

#include "engine/painter/frame_painter.h"
#include "engine/render/gl_window.h"
#include "engine/render/nodes.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_root.h"
#include "game/hud/hud.h"
#include "harness/still_world.h"

extern "C" void measured_painted_frame(eng::FramePainter& p, eng::Node& root, eng::ui::UiRoot& ui,
                                       int w, int h, unsigned fb);

namespace {

// A fresh folder for the game's data dir, removed when the tool ends.
struct ScratchDir {
  ScratchDir()
      : path((std::filesystem::temp_directory_path() / "qarm-frame-cost-XXXXXX").string()) {
    made = ::mkdtemp(path.data()) != nullptr;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (made) std::filesystem::remove_all(path, ec);
  }
  std::string path;
  bool made = false;
};

// The renderer's shadow counters where it has them (the tool also builds on older trees).
template <class S>
std::string shadow_detail(const S& s) {
  if constexpr (requires { s.shadow_texels; })
    return " shadow_texels " + std::to_string(s.shadow_texels) + " material_switches " +
           std::to_string(s.material_switches);
  else
    return "";
}

// The time the sky field's bake took, where the renderer has one.
template <class S>
double sky_bake_ms(const S& s) {
  if constexpr (requires { s.sky_bake_ms; })
    return s.sky_bake_ms;
  else
    return 0.0;
}

template <class S>
double ground_anisotropy(const S& s) {
  if constexpr (requires { s.ground_anisotropy; })
    return double(s.ground_anisotropy);
  else
    return 0.0;
}

// Whether the frame drew the whole shadow map (`size` texels a side) again.
template <class S>
bool shadow_redrawn(const S& s, int size) {
  if constexpr (requires { s.shadow_texels; })
    return s.shadow_texels == std::int64_t(size) * size;
  else
    return s.shadow_draw_calls > 0;
}

// Whether the painter laid the interface over from its kept layer, where it keeps one.
template <class P>
int interface_kept(const P& p) {
  if constexpr (requires { p.interface_kept(); })
    return p.interface_kept() ? 1 : 0;
  else
    return 0;
}

// The view with the game's HUD over it, drawn as the game's frames are.
int painted(game::StillWorld& village, const game::StillView& view, int w, int h, int warmup,
            const std::string& png) {
  eng::ui::UiRoot ui;
  ui.attach(village.tree());
  ui.set_window({float(w), float(h)});
  village.tree().scene()->add<game::HUD>(village.game(), village.sfx());
  eng::FramePainter painter;
  if (!painter.init()) {
    std::fprintf(stderr, "painter: %s\n", painter.error().c_str());
    return 1;
  }
  eng::CaptureTarget target;
  if (!target.resize(w, h)) return 1;
  eng::Node& root = village.root();
  for (int i = 0; i < warmup; ++i) {
    village.advance();
    painter.paint(root, ui, w, h, target.framebuffer());
  }
  glFinish();
  village.advance();
  measured_painted_frame(painter, root, ui, w, h, target.framebuffer());
  std::printf("view %s %dx%d with the HUD, interface_kept %d\n", view.name, w, h,
              interface_kept(painter));
  if (!png.empty()) {
    std::vector<std::uint8_t> rgba;
    target.read(rgba);
    if (!eng::write_png(png, w, h, rgba)) std::fprintf(stderr, "cannot write %s\n", png.c_str());
  }
  return 0;
}

template <class C>
void set_focus(C& camera, float metres) {
  if constexpr (requires { camera.focus_distance; }) camera.focus_distance = metres;
}

}  // namespace

// Kept out of line so that callgrind can collect exactly this call.
extern "C" __attribute__((noinline)) void measured_frame(eng::Renderer& r, eng::Node& root, int w,
                                                         int h, unsigned fb) {
  r.render(root, w, h, fb);
  glFinish();
}

// The same with the interface over it, through the frame painter.
extern "C" __attribute__((noinline)) void measured_painted_frame(eng::FramePainter& p,
                                                                 eng::Node& root,
                                                                 eng::ui::UiRoot& ui, int w, int h,
                                                                 unsigned fb) {
  p.paint(root, ui, w, h, fb);
  glFinish();
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s VIEW [--warmup N] [--frames N] [--png PATH] [--size WxH] [--glow 0|1] "
                 "[--scale S] [--overdraw 1] [--prepass 0|1] [--turn RAD_PER_S] [--focus METRES]"
                 " [--walk METRES_PER_S] [--hud 1]\n",
                 argv[0]);
    return 2;
  }
  const game::StillView* view = game::find_still_view(argv[1]);
  if (!view) {
    std::fprintf(stderr, "unknown view %s\n", argv[1]);
    return 2;
  }
  int warmup = 3, frames = 0, w = 1280, h = 720, glow = 1, overdraw = 0, prepass = 1, hud = 0;
  float scale = 1.0f;
  float turn = 0.0f, focus = 0.0f, walk = 0.0f;
  std::string png;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--warmup")
      warmup = std::atoi(argv[i + 1]);
    else if (a == "--frames")
      frames = std::atoi(argv[i + 1]);
    else if (a == "--png")
      png = argv[i + 1];
    else if (a == "--size")
      std::sscanf(argv[i + 1], "%dx%d", &w, &h);
    else if (a == "--glow")
      glow = std::atoi(argv[i + 1]);
    else if (a == "--scale")
      scale = std::strtof(argv[i + 1], nullptr);
    else if (a == "--overdraw")
      overdraw = std::atoi(argv[i + 1]);
    else if (a == "--prepass")
      prepass = std::atoi(argv[i + 1]);
    else if (a == "--hud")
      hud = std::atoi(argv[i + 1]);
    else if (a == "--turn")
      turn = std::strtof(argv[i + 1], nullptr);
    else if (a == "--focus")
      focus = std::strtof(argv[i + 1], nullptr);
    else if (a == "--walk")
      walk = std::strtof(argv[i + 1], nullptr);
  }

  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  eng::GlWindow window;
  const eng::WindowOptions small{
      .width = 64, .height = 64, .hidden = true, .resizable = false, .vsync = false};
  if (!window.open("frame cost", small)) {
    std::fprintf(stderr, "no GLES 3 context\n");
    return 1;
  }
  const ScratchDir data_dir;
  if (!data_dir.made) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  {
    game::StillWorld village(data_dir.path);
    village.look_from(*view);
    set_focus(village.camera(), focus);
    // The point a circling camera turns about, a focus ahead of where it stands.
    const float yaw0 = glm::radians(view->yaw_deg), pitch = glm::radians(view->pitch_deg);
    const glm::vec3 ahead(-std::sin(yaw0) * std::cos(pitch), std::sin(pitch),
                          -std::cos(yaw0) * std::cos(pitch));
    glm::vec3 pivot = view->pos + focus * ahead;

    if (hud) return painted(village, *view, w, h, warmup, png);

    eng::Renderer r;
    if (!r.init()) {
      std::fprintf(stderr, "renderer: %s\n", r.error());
      return 1;
    }
    if constexpr (requires { r.settings.glow; }) r.settings.glow = glow != 0;
    r.settings.render_scale = scale;
    if constexpr (requires { r.settings.depth_prepass; }) r.settings.depth_prepass = prepass != 0;
    eng::CaptureTarget target;
    if (!target.resize(w, h)) return 1;
    eng::Node& root = village.root();
    double bake_ms = 0.0;
    for (int i = 0; i < warmup; ++i) {
      village.advance();
      r.render(root, w, h, target.framebuffer());
      bake_ms += sky_bake_ms(r.stats());
    }
    glFinish();
    village.advance();
    measured_frame(r, root, w, h, target.framebuffer());
    const eng::RenderStats& s = r.stats();
    std::printf("view %s %dx%d draw_calls %d shadow_draws %d batches %d uploads %d lights %d%s\n",
                view->name, w, h, s.draw_calls, s.shadow_draw_calls, s.batches, s.uploads, s.lights,
                shadow_detail(s).c_str());
    std::printf("sky_bake_ms %.1f (warm-up) %.1f (measured)\n", bake_ms, sky_bake_ms(s));
    std::printf("ground_anisotropy %.0f\n", ground_anisotropy(s));
    if (!png.empty()) {
      std::vector<std::uint8_t> rgba;
      target.read(rgba);
      if (!eng::write_png(png, w, h, rgba)) std::fprintf(stderr, "cannot write %s\n", png.c_str());
    }
    if (overdraw) {
      // The opaque surfaces' fragments shaded per pixel they cover, from a frame that counts
      // them (a renderer without the count has none to give).
      if constexpr (requires { r.settings.count_overdraw; }) {
        r.settings.count_overdraw = true;
        village.advance();
        r.render(root, w, h, target.framebuffer());
        r.settings.count_overdraw = false;
        std::vector<std::uint8_t> rgba;
        target.read(rgba);
        long long fragments = 0, covered = 0;
        for (std::size_t p = 0; p + 3 < rgba.size(); p += 4) {
          fragments += rgba[p];
          covered += rgba[p] > 0;
        }
        std::printf("overdraw %.3f fragments a covered pixel (%.1f %% covered)\n",
                    covered ? double(fragments) / double(covered) : 0.0,
                    100.0 * double(covered) / double(std::max<std::size_t>(rgba.size() / 4, 1)));
      }
    }
    if (frames > 0) {
      int redrawn = 0;
      const auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < frames; ++i) {
        if (turn != 0.0f || walk != 0.0f) {
          pivot += float(double(walk) * game::StillWorld::FRAME_DT) *
                   glm::vec3(-std::sin(yaw0), 0.0f, -std::cos(yaw0));
          const float yaw = yaw0 + turn * float(double(i + 1) * game::StillWorld::FRAME_DT);
          const glm::vec3 fwd(-std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                              -std::cos(yaw) * std::cos(pitch));
          game::StillView turned = *view;
          turned.yaw_deg = glm::degrees(yaw);
          turned.pos = pivot - focus * fwd;
          village.look_from(turned);
        }
        village.advance();
        measured_frame(r, root, w, h, target.framebuffer());
        if (shadow_redrawn(r.stats(), r.settings.shadow_map_size)) ++redrawn;
      }
      const double sec =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      std::printf("fps %.1f\n", double(frames) / sec);
      std::printf("shadow_full_redraws %d in %d frames\n", redrawn, frames);
    }
  }
  return 0;
}
