// The game program's own start, timed from inside it: the real App, opened as main() opens it,
// then run frame by frame. Prints one line of JSON and ends:
//   {"menu_ms": …, "first_frame_ms": …, "scene_ms": …, "scene_frames": …, "rss_kb": …,
//    "peak_rss_kb": …, "frame_ms": […]}
// menu_ms: from main() to the main menu built (the services, the session and its world);
// first_frame_ms: to the first frame drawn and swapped (the menu over a cleared scene until the
// programs are linked and drawn once); scene_ms: to the first frame with the scene in it,
// scene_frames frames in; frame_ms: each frame's own time up to that one. With --headless there
// is no window and no frame: the line holds the menu's time and the memory only.
//   qarmandis-startup --data-dir DIR [--headless] [--size WxH]
// bench/startup_bench.cpp runs it as a fresh process each round.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/app.h"
#include "app/data_paths.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// "VmRSS" or "VmHWM" of this process, kB.
long status_kb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
      return std::atol(line.c_str() + n + 1);
  return 0;
}

constexpr int MAX_FRAMES = 600;

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point t0 = Clock::now();
  app::AppOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--headless") {
      options.headless = true;
    } else if (a == "--data-dir" && i + 1 < argc) {
      options.data_dir = argv[++i];
    } else if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) return 2;
    } else {
      std::fprintf(stderr, "usage: qarmandis-startup --data-dir DIR [--headless] [--size WxH]\n");
      return 2;
    }
  }
  if (options.data_dir.empty()) return 2;  // never the player's own save
  if (!app::use_data_dir("qarmandis-startup")) return 1;
  double menu_ms = 0.0, first_ms = 0.0, scene_ms = 0.0;
  int scene_frames = 0;
  // Each frame's own time, up to the first that began with the scene ready to draw.
  std::string frame_ms;
  {
    app::App app(options);
    if (!app.open()) return 1;
    menu_ms = since(t0);
    if (!options.headless) {
      for (int f = 1; f <= MAX_FRAMES; ++f) {
        const bool was_ready = app.scene_ready();
        const Clock::time_point frame_start = Clock::now();
        if (!app.frame()) return 1;
        char ms[32];
        std::snprintf(ms, sizeof ms, "%s%.2f", frame_ms.empty() ? "" : ", ", since(frame_start));
        frame_ms += ms;
        if (app.drew_last_frame() && first_ms == 0.0) first_ms = since(t0);
        // The frame that turns the renderer ready draws no scene yet; the next one does.
        if (app.drew_last_frame() && was_ready) {
          scene_ms = since(t0);
          scene_frames = f;
          break;
        }
      }
      if (scene_frames == 0) return 1;
    }
    const long rss = status_kb("VmRSS"), peak = status_kb("VmHWM");
    if (options.headless)
      std::printf("{\"menu_ms\": %.3f, \"rss_kb\": %ld, \"peak_rss_kb\": %ld}\n", menu_ms, rss,
                  peak);
    else
      std::printf(
          "{\"menu_ms\": %.3f, \"first_frame_ms\": %.3f, \"scene_ms\": %.3f, \"scene_frames\": %d, "
          "\"rss_kb\": %ld, \"peak_rss_kb\": %ld, \"frame_ms\": [%s]}\n",
          menu_ms, first_ms, scene_ms, scene_frames, rss, peak, frame_ms.c_str());
    std::fflush(stdout);
  }
  return 0;
}
