// The game program: opens the window with its OpenGL ES 3 context and runs the main loop.
#include <SDL.h>
#include <GLES3/gl3.h>

#include <cstdio>
#include <memory>

#include "engine/audio/audio_device.h"
#include "engine/platform/files.h"
#include "engine/scene/scene_tree.h"
#include "game/audio_bank.h"
#include "game/game_state.h"

namespace {

// The sky's colour at the horizon, until the world is drawn.
constexpr float HORIZON[3] = {0.88f, 0.65f, 0.42f};

struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ~SdlWindow() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

}  // namespace

int main(int, char**) {
  SdlWindow app;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "qarmandis: cannot start SDL: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  app.window = SDL_CreateWindow("قرمنديس", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                                720,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE |
                                    SDL_WINDOW_ALLOW_HIGHDPI);
  if (!app.window) {
    std::fprintf(stderr, "qarmandis: cannot open the window: %s\n", SDL_GetError());
    return 1;
  }
  app.context = SDL_GL_CreateContext(app.window);
  if (!app.context) {
    std::fprintf(stderr, "qarmandis: cannot create an OpenGL ES 3 context: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(1);

  // The global services live for the whole run, before and after every session.
  auto audio = eng::open_audio_device();
  game::Sfx sfx(*audio, eng::platform::asset_dir() / "audio");
  game::Game state(sfx);
  eng::SceneTree tree;

  bool running = true;
  Uint64 last = SDL_GetPerformanceCounter();
  while (running) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) running = false;
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) running = false;
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    const double dt = double(now - last) / double(SDL_GetPerformanceFrequency());
    last = now;
    tree.advance(dt);

    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(app.window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(HORIZON[0], HORIZON[1], HORIZON[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(app.window);
  }
  return 0;
}
