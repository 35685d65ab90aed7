// One frame of the real game world at 1280 x 720, seen from a named view, for counting its
// instructions under callgrind (bench/callgrind_frames.sh) or timing frames natively.
//
//   qarmandis-frame-cost VIEW [--warmup N] [--frames N] [--png PATH] [--size WxH] [--glow 0|1]
//
// VIEW is spawn, across (the village seen from its east side), cave (the key's chamber), plaza
// (the square from the south), disc, beam, key or hedge (see VIEWS). The world is built with the player and every puzzle,
// as a session assembles it; the camera stands still, so the frames after the warm-up are the
// steady state. The measured frame is the call of measured_frame(): the render and a glFinish, so
// that a single-threaded llvmpipe rasterizes it inside the call. Prints the frame's counters and,
// with --frames, the frames per second. --glow 0 draws without the glow round glowing things.
#include <GLES3/gl3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <glm/trigonometric.hpp>
#include <string>
#include <vector>

#include "../bench_world.h"
#include "engine/render/gl_window.h"
#include "engine/render/nodes.h"
#include "engine/render/renderer.h"
#include "game/world/spawn.h"

namespace {

struct View {
  const char* name;
  glm::vec3 pos;
  float pitch_deg, yaw_deg;
};

constexpr View VIEWS[] = {
    {"spawn", game::spawn::GROUND + glm::vec3(0, 1.6f, 0), -4.0f, 0.0f},
    {"across", {13.0f, 2.0f, 13.0f}, -5.0f, 45.0f},
    {"cave", {0.0f, 2.4f, -47.0f}, -4.0f, 0.0f},
    {"plaza", {0.0f, 1.7f, 9.0f}, -6.0f, 0.0f},
    {"disc", {2.0f, 2.5f, 0.0f}, -12.0f, 0.0f},     // the plaza under the light disc's spot
    {"beam", {-2.0f, 2.2f, 6.0f}, -8.0f, 60.0f},    // the mirrors and the beam across the plaza
    {"key", {0.0f, 1.8f, -49.5f}, -15.0f, 0.0f},    // the key on its pedestal
    {"hedge", {10.0f, 1.8f, -6.0f}, -8.0f, -40.0f},  // the maze's hedges, their shaded side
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

}  // namespace

// Kept out of line so that callgrind can collect exactly this call.
extern "C" __attribute__((noinline)) void measured_frame(eng::Renderer& r, eng::Node& root, int w,
                                                         int h, unsigned fb) {
  r.render(root, w, h, fb);
  glFinish();
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s VIEW [--warmup N] [--frames N] [--png PATH] [--size WxH] [--glow 0|1]\n",
                 argv[0]);
    return 2;
  }
  const View* view = nullptr;
  for (const View& v : VIEWS)
    if (std::strcmp(v.name, argv[1]) == 0) view = &v;
  if (!view) {
    std::fprintf(stderr, "unknown view %s\n", argv[1]);
    return 2;
  }
  int warmup = 3, frames = 0, w = 1280, h = 720, glow = 1;
  std::string png;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--warmup") warmup = std::atoi(argv[i + 1]);
    else if (a == "--frames") frames = std::atoi(argv[i + 1]);
    else if (a == "--png") png = argv[i + 1];
    else if (a == "--size") std::sscanf(argv[i + 1], "%dx%d", &w, &h);
    else if (a == "--glow") glow = std::atoi(argv[i + 1]);
  }

  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  eng::GlWindow window;
  if (!window.open("frame cost", 64, 64, true, false, false)) {
    std::fprintf(stderr, "no GLES 3 context\n");
    return 1;
  }
  {
    bench::Village village(true);
    auto* cam = village.tree.scene()->add<eng::Camera3D>("CostCamera");
    cam->fov_deg = 70.0f;
    cam->near_plane = 0.08f;
    cam->far_plane = 260.0f;
    cam->current = true;
    cam->set_position(view->pos);
    cam->set_rotation({glm::radians(view->pitch_deg), glm::radians(view->yaw_deg), 0.0f});

    eng::Renderer r;
    if (!r.init()) {
      std::fprintf(stderr, "renderer: %s\n", r.error());
      return 1;
    }
    if constexpr (requires { r.settings.glow; }) r.settings.glow = glow != 0;
    eng::CaptureTarget target;
    if (!target.resize(w, h)) return 1;
    eng::Node& root = village.tree.root();
    double bake_ms = 0.0;
    for (int i = 0; i < warmup; ++i) {
      village.tree.advance(1.0 / 60.0);
      r.render(root, w, h, target.framebuffer());
      bake_ms += sky_bake_ms(r.stats());
    }
    glFinish();
    village.tree.advance(1.0 / 60.0);
    measured_frame(r, root, w, h, target.framebuffer());
    const eng::RenderStats& s = r.stats();
    std::printf("view %s %dx%d draw_calls %d shadow_draws %d batches %d uploads %d lights %d%s\n",
                view->name, w, h, s.draw_calls, s.shadow_draw_calls, s.batches, s.uploads,
                s.lights, shadow_detail(s).c_str());
    std::printf("sky_bake_ms %.1f (warm-up) %.1f (measured)\n", bake_ms, sky_bake_ms(s));
    std::printf("ground_anisotropy %.0f\n", ground_anisotropy(s));
    if (!png.empty()) {
      std::vector<std::uint8_t> rgba;
      target.read(rgba);
      if (!eng::write_png(png, w, h, rgba)) std::fprintf(stderr, "cannot write %s\n", png.c_str());
    }
    if (frames > 0) {
      const auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < frames; ++i) {
        village.tree.advance(1.0 / 60.0);
        measured_frame(r, root, w, h, target.framebuffer());
      }
      const double sec =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      std::printf("fps %.1f\n", double(frames) / sec);
    }
  }
  return 0;
}
