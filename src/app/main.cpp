// The game program: creates Game and Sfx, opens the window with its OpenGL ES 3 context, and runs
// sessions until the window closes. Touches (and the mouse, as one finger) go to the interface;
// on a desktop the keys steer too: WASD or the arrows for the stick, Space to jump, Shift held to
// run, E to interact. Going to the background or losing focus saves a running game.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <glm/vec2.hpp>

#include "engine/audio/audio_device.h"
#include "engine/platform/files.h"
#include "engine/render/frame_painter.h"
#include "engine/render/gl_window.h"
#include "engine/ui/input.h"
#include "game/assets.h"
#include "game/audio/sfx.h"
#include "game/session/host.h"
#include "game/state/files.h"
#include "game/state/game.h"
#include "game/session/session.h"
#include "game/state/game.h"

namespace {

constexpr double MAX_FRAME_SECONDS = 0.25;  // a stall (a dragged window) is not replayed in full

// The stick the keys give: x right, y down.
glm::vec2 key_stick() {
  const Uint8* k = SDL_GetKeyboardState(nullptr);
  glm::vec2 v{0.0f};
  if (k[SDL_SCANCODE_A] || k[SDL_SCANCODE_LEFT]) v.x -= 1.0f;
  if (k[SDL_SCANCODE_D] || k[SDL_SCANCODE_RIGHT]) v.x += 1.0f;
  if (k[SDL_SCANCODE_W] || k[SDL_SCANCODE_UP]) v.y -= 1.0f;
  if (k[SDL_SCANCODE_S] || k[SDL_SCANCODE_DOWN]) v.y += 1.0f;
  return v;
}

bool run_key_held() {
  const Uint8* k = SDL_GetKeyboardState(nullptr);
  return k[SDL_SCANCODE_LSHIFT] || k[SDL_SCANCODE_RSHIFT];
}

}  // namespace

int main(int, char**) {
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  eng::GlWindow window;
  if (!window.open("قرمنديس", 1280, 720, false)) {
    std::fprintf(stderr, "qarmandis: cannot open an OpenGL ES 3 window: %s\n", SDL_GetError());
    return 1;
  }

  // The global services live for the whole run, before and after every session.
  game::use_game_data_dir();
  auto audio = eng::open_audio_device();
  game::Sfx sfx(*audio, eng::platform::asset_dir() / game::AUDIO_DIR);
  game::Game state(sfx);

  eng::FramePainter painter;
  if (!painter.init()) {
    std::fprintf(stderr, "qarmandis: %s\n", painter.error().c_str());
    return 1;
  }

  game::GameHost host(state, sfx);
  eng::ui::SdlInput input(host.ui());
  eng::ui::SdlInput::sync_window(host.ui(), window.sdl_window());
  host.session();

  bool running = true;
  Uint64 last = SDL_GetPerformanceCounter();
  while (running) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      game::Session& session = host.session();
      switch (e.type) {
        case SDL_QUIT:
          running = false;
          break;
        case SDL_APP_TERMINATING:
        case SDL_APP_WILLENTERBACKGROUND:
          (void)session.save_now();  // the app may end now; a failed save keeps the previous one
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) (void)session.save_now();  // as above
          break;
        case SDL_KEYDOWN:
          if (e.key.repeat) break;
          if (e.key.keysym.scancode == SDL_SCANCODE_SPACE) session.key_jump();
          if (e.key.keysym.scancode == SDL_SCANCODE_E) session.key_interact();
          break;
        default:
          break;
      }
      input.handle(e);
    }

    game::Session& session = host.session();
    session.set_key_move(key_stick());
    session.set_key_run(run_key_held());

    const Uint64 now = SDL_GetPerformanceCounter();
    const double dt = std::min(double(now - last) / double(SDL_GetPerformanceFrequency()), MAX_FRAME_SECONDS);
    last = now;
    host.advance(dt);

    int w = 0, h = 0;
    window.drawable_size(w, h);
    painter.paint(host.tree().root(), host.ui(), w, h);
    window.swap();
  }
  return 0;
}
