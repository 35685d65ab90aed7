// The game program: creates Game and Sfx, opens the window with its OpenGL ES 3 context, and runs
// sessions until the window closes. Touches (and the mouse, as one finger) go to the interface;
// on a desktop the keys steer too: WASD or the arrows for the stick, Space to jump, Shift held to
// run, E to interact. Going to the background or losing focus saves a running game.
#include <SDL.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <glm/vec2.hpp>

#include "engine/audio/audio_device.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/files.h"
#include "engine/render/gl_window.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/canvas_gl.h"
#include "engine/ui/input.h"
#include "engine/ui/ui_root.h"
#include "game/assets.h"
#include "game/audio/sfx.h"
#include "game/state/files.h"
#include "game/state/game.h"
#include "game/session/session.h"

namespace {

constexpr double MAX_FRAME_SECONDS = 0.25;  // a stall (a dragged window) is not replayed in full

// The current session, started: a return to the main menu puts a fresh one in place.
game::Session& current_session(eng::SceneTree& tree) {
  auto* s = static_cast<game::Session*>(tree.scene());
  s->start();
  return *s;
}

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

  eng::Renderer renderer;
  if (!renderer.init()) {
    std::fprintf(stderr, "qarmandis: the renderer does not start: %s\n", renderer.error());
    return 1;
  }
  eng::ui::CanvasGL canvas;
  if (!canvas.init()) {
    std::fprintf(stderr, "qarmandis: the interface canvas does not start\n");
    return 1;
  }

  // The UI root and the physics world outlive the tree, whose nodes leave them as they go.
  eng::PhysicsWorld physics;
  eng::ui::UiRoot ui;
  eng::SceneTree tree;
  physics.attach(tree);
  ui.attach(tree);
  eng::ui::SdlInput input(ui);
  eng::ui::SdlInput::sync_window(ui, window.sdl_window());
  tree.set_scene(std::make_unique<game::Session>(state, sfx));
  current_session(tree);

  bool running = true;
  Uint64 last = SDL_GetPerformanceCounter();
  while (running) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      game::Session& session = current_session(tree);
      switch (e.type) {
        case SDL_QUIT:
          running = false;
          break;
        case SDL_APP_TERMINATING:
        case SDL_APP_WILLENTERBACKGROUND:
          session.save_now();  // a phone may end the app without another word
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) session.save_now();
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

    game::Session& session = current_session(tree);
    session.key_move = key_stick();
    session.set_key_run(run_key_held());

    const Uint64 now = SDL_GetPerformanceCounter();
    const double dt = std::min(double(now - last) / double(SDL_GetPerformanceFrequency()), MAX_FRAME_SECONDS);
    last = now;
    tree.advance(dt);
    current_session(tree);

    int w = 0, h = 0;
    window.drawable_size(w, h);
    if (w > 0 && h > 0) {
      renderer.render(tree.root(), w, h, 0);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, w, h);
      canvas.render(ui);
    }
    window.swap();
  }
  return 0;
}
