// The game program on the desktop: reads its command line, opens the window and runs frames until
// it closes. The frames are paced: where the swaps wait for the display they set the pace; where
// they do not (an offscreen or remote display) the loop sleeps out the rest of each period of the
// display's refresh rate (60 Hz when the display does not say), so an idle menu costs little.
// While the game stands still (minimized, in the background) it wakes ten times a second.
#include <SDL.h>

#include <cstdint>

#include "app/app.h"
#include "app/command_line.h"
#include "app/data_paths.h"

#ifndef QARM_VERSION
#define QARM_VERSION "unknown"
#endif

namespace {

constexpr int FALLBACK_HZ = 60;
constexpr std::uint32_t IDLE_WAIT_MS = 100;

// Sleeps until the next tick of a clock at `hz`; late ticks are dropped rather than caught up.
class FramePacer {
 public:
  explicit FramePacer(int hz)
      : period_(std::uint64_t(double(SDL_GetPerformanceFrequency()) /
                              double(hz > 0 ? hz : FALLBACK_HZ))),
        next_(SDL_GetPerformanceCounter() + period_) {}

  void wait() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (now < next_) {
      const double ms = double(next_ - now) * 1000.0 / double(SDL_GetPerformanceFrequency());
      if (ms >= 1.0) SDL_Delay(std::uint32_t(ms));
      next_ += period_;
    } else {
      next_ = now + period_;  // behind: start the count again from now
    }
  }

 private:
  std::uint64_t period_;
  std::uint64_t next_;
};

}  // namespace

int main(int argc, char** argv) {
  app::CommandLine line;
  if (const int status = app::handle_command_line(argc, argv, QARM_VERSION, line); status >= 0)
    return status;
  if (!app::use_data_dir("qarmandis")) return 1;

  app::AppOptions options;
  options.data_dir = line.data_dir;
  options.fullscreen = line.fullscreen;
  options.width = line.width;
  options.height = line.height;
  app::App app(options);
  if (!app.open()) return 1;
  // With vsync the swap already waits about a period, and the pacer then sleeps next to nothing.
  FramePacer pacer(app.refresh_rate());
  while (app.frame()) {
    if (app.idle())
      SDL_Delay(IDLE_WAIT_MS);
    else
      pacer.wait();
  }
  return app.exit_status();
}
