#include "app/app.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include <glm/vec2.hpp>

#include "engine/audio/audio_device.h"
#include "engine/audio/logging_device.h"
#include "engine/platform/files.h"
#include "engine/render/frame_painter.h"
#include "engine/render/gl_window.h"
#include "engine/ui/input.h"
#include "game/assets.h"
#include "game/audio/sfx.h"
#include "game/session/host.h"
#include "game/session/session.h"
#include "game/state/files.h"
#include "game/state/game.h"

namespace app {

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

App::App(AppOptions options) : options_(options) {}

App::~App() = default;

bool App::open() {
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  window_ = std::make_unique<eng::GlWindow>();
  if (!window_->open("قرمنديس", 1280, 720, false)) {
    std::fprintf(stderr, "qarmandis: cannot open an OpenGL ES 3 window: %s\n", SDL_GetError());
    return false;
  }

  // The global services live for the whole run, before and after every session.
  game::use_game_data_dir();
  switch (eng::platform::claim_data_dir()) {  // the game also says so in a toast
    case eng::platform::DataDirAccess::Busy:
      std::fprintf(stderr, "qarmandis: the game is already running on %s; nothing will be saved\n",
                   eng::platform::data_dir().c_str());
      break;
    case eng::platform::DataDirAccess::Missing:
      std::fprintf(stderr, "qarmandis: cannot make the data folder (%s); nothing will be saved\n",
                   eng::platform::data_dir_problem().c_str());
      break;
    case eng::platform::DataDirAccess::Open:
      break;
  }
  audio_ = eng::open_audio_device();
  eng::AudioDevice* out = audio_.get();
  if (options_.log_sounds) {
    sound_log_ = std::make_unique<eng::LoggingAudioDevice>(*audio_);
    out = sound_log_.get();
  }
  sfx_ = std::make_unique<game::Sfx>(*out, eng::platform::asset_dir() / game::AUDIO_DIR);
  game_ = std::make_unique<game::Game>(*sfx_);

  painter_ = std::make_unique<eng::FramePainter>();
  if (!painter_->init()) {
    std::fprintf(stderr, "qarmandis: %s\n", painter_->error().c_str());
    return false;
  }

  host_ = std::make_unique<game::GameHost>(*game_, *sfx_);
  input_ = std::make_unique<eng::ui::SdlInput>(host_->ui());
  eng::ui::SdlInput::sync_window(host_->ui(), window_->sdl_window());
  host_->session();
  last_ = SDL_GetPerformanceCounter();
  return true;
}

bool App::frame() {
  bool running = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    game::Session& session = host_->session();
    switch (e.type) {
      case SDL_QUIT:
        (void)session.save_now();  // closing the window keeps the play since the last save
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
    input_->handle(e);
  }
  if (paused_) return running;

  game::Session& session = host_->session();
  session.set_key_move(key_stick());
  session.set_key_run(run_key_held());

  const Uint64 now = SDL_GetPerformanceCounter();
  const double dt = std::min(double(now - last_) / double(SDL_GetPerformanceFrequency()), MAX_FRAME_SECONDS);
  last_ = now;
  host_->advance(dt);

  int w = 0, h = 0;
  window_->drawable_size(w, h);
  painter_->paint(host_->tree().root(), host_->ui(), w, h);
  window_->swap();
  return running;
}

void App::set_paused(bool paused) {
  if (paused_ && !paused) last_ = SDL_GetPerformanceCounter();
  paused_ = paused;
}

}  // namespace app
