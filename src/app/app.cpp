#include "app/app.h"

#include "app/data_paths.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/audio/audio_device.h"
#include "engine/audio/logging_device.h"
#include "engine/core/parallel.h"
#include "engine/painter/frame_painter.h"
#include "engine/platform/files.h"
#include "engine/render/gl_window.h"
#include "engine/ui/input.h"
#include "game/assets.h"
#include "game/audio/sfx.h"
#include "game/hud/hud.h"
#include "game/player/camera_rig.h"
#include "game/session/host.h"
#include "game/session/input_actions.h"
#include "game/session/session.h"
#include "game/state/files.h"
#include "game/state/game.h"
#include "game/state/settings.h"
#include "game/world/world.h"

namespace app {

namespace {

constexpr double MAX_FRAME_SECONDS = 0.25;  // a stall (a dragged window) is not replayed in full

// The keyboard's keys that are the game's keys (what each does is in game/session/input_actions.h).
struct KeyScancode {
  SDL_Scancode scancode;
  game::Key key;
};
constexpr KeyScancode KEY_SCANCODES[] = {
    {SDL_SCANCODE_ESCAPE, game::Key::Escape},
    {SDL_SCANCODE_RETURN, game::Key::Enter},
    {SDL_SCANCODE_KP_ENTER, game::Key::Enter},
    {SDL_SCANCODE_SPACE, game::Key::Space},
    {SDL_SCANCODE_UP, game::Key::Up},
    {SDL_SCANCODE_DOWN, game::Key::Down},
    {SDL_SCANCODE_LEFT, game::Key::Left},
    {SDL_SCANCODE_RIGHT, game::Key::Right},
    {SDL_SCANCODE_E, game::Key::E},
    {SDL_SCANCODE_W, game::Key::W},
    {SDL_SCANCODE_A, game::Key::A},
    {SDL_SCANCODE_S, game::Key::S},
    {SDL_SCANCODE_D, game::Key::D},
    {SDL_SCANCODE_LSHIFT, game::Key::Shift},
    {SDL_SCANCODE_RSHIFT, game::Key::Shift},
};

std::optional<game::Key> key_of(SDL_Scancode sc) {
  for (const KeyScancode& k : KEY_SCANCODES)
    if (k.scancode == sc) return k.key;
  return std::nullopt;
}

// Where no display answers (over SSH, say) SDL falls back to a driver that shows nothing, and
// the game would run unseen, holding its data folder, until killed. Such a driver is taken only
// when SDL_VIDEODRIVER asks for it by name (scripts run the game that way).
bool shows_nothing_unasked() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0))
    return false;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return !asked || SDL_strcasestr(asked, driver) == nullptr;
}

// Set by SIGTERM, SIGINT and SIGHUP (the terminal closed); the next frame ends the program as
// closing the window does.
volatile std::sig_atomic_t g_end_signal = 0;

#ifndef __EMSCRIPTEN__
void on_end_signal(int sig) { g_end_signal = sig; }
#endif

void take_end_signals() {
#ifndef __EMSCRIPTEN__
  struct sigaction sa {};
  sa.sa_handler = on_end_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
#endif
}

// Whether a key is held now, by any of its scancodes.
bool key_held(game::Key key) {
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  for (const KeyScancode& k : KEY_SCANCODES)
    if (k.key == key && state[k.scancode]) return true;
  return false;
}

// The controller's buttons that are the game's gamepad buttons.
std::optional<game::PadButton> pad_button_of(Uint8 button) {
  using B = game::PadButton;
  static constexpr std::pair<SDL_GameControllerButton, B> BUTTONS[] = {
      {SDL_CONTROLLER_BUTTON_A, B::A},
      {SDL_CONTROLLER_BUTTON_B, B::B},
      {SDL_CONTROLLER_BUTTON_X, B::X},
      {SDL_CONTROLLER_BUTTON_Y, B::Y},
      {SDL_CONTROLLER_BUTTON_BACK, B::Back},
      {SDL_CONTROLLER_BUTTON_START, B::Start},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, B::LeftShoulder},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, B::RightShoulder},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, B::DpadUp},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, B::DpadDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, B::DpadLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, B::DpadRight},
  };
  for (const auto& [sdl, b] : BUTTONS)
    if (sdl == button) return b;
  return std::nullopt;
}

}  // namespace

App::App(AppOptions options) : options_(std::move(options)) {}

App::~App() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

bool App::vsync() const { return window_ && window_->vsync(); }

int App::refresh_rate() const { return window_ ? window_->refresh_rate() : 0; }

void App::toggle_fullscreen() {
  if (!window_) return;
  (void)window_->set_fullscreen(!window_->fullscreen());  // a refusal keeps the window as it was
  eng::ui::SdlInput::sync_window(host_->ui(), window_->sdl_window());
}

void App::set_background(bool background) {
  if (background == background_) return;
  background_ = background;
  if (audio_) audio_->set_paused(background);
  if (!background) last_ = SDL_GetPerformanceCounter();  // the time away is not played
}

void App::handle_key(const SDL_KeyboardEvent& k) {
  const std::optional<game::Key> key = key_of(k.keysym.scancode);
  if (k.repeat && !(key && game::key_binding(*key).repeats)) return;
  // The window's own keys: F11 and Alt+Enter.
  const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
  if (k.keysym.scancode == SDL_SCANCODE_F11 || (alt && key == game::Key::Enter)) {
    toggle_fullscreen();
    return;
  }
  if (key) host_->session().key_pressed(*key);
}

void App::handle_pad(const SDL_Event& e) {
  game::Session& session = host_->session();
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (pads_.count(id))
          SDL_GameControllerClose(pad);  // told twice: already open
        else
          pads_[id] = pad;
      }
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto it = pads_.find(e.cdevice.which);
      if (it == pads_.end()) break;
      SDL_GameControllerClose(it->second);
      pads_.erase(it);
      session.pad_release_all();  // nothing stays held by a pad that is gone
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (const std::optional<game::PadButton> b = pad_button_of(e.cbutton.button))
        session.pad_button(*b, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      using A = game::PadAxis;
      A a;
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          a = A::LeftX;
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:
          a = A::LeftY;
          break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
          a = A::RightX;
          break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
          a = A::RightY;
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
          a = A::TriggerLeft;
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
          a = A::TriggerRight;
          break;
        default:
          return;
      }
      session.pad_axis(a, std::max(-1.0f, float(e.caxis.value) / 32767.0f));
      break;
    }
    default:
      break;
  }
}

void App::save_on_exit() {
  game::Session& session = host_->session();
  if (!session.started() || session.save_now()) return;
  tell_failed_save("qarmandis");
  exit_status_ = SAVE_FAILED_STATUS;
}

bool App::scene_ready() const { return painter_ && painter_->scene_ready(); }

bool App::open() {
  // The world's noise images are made on other cores while the window, the audio and the
  // services start; the first session's world finds them made.
  std::thread textures;
  if (!eng::start_thread(textures, game::World::prepare_textures)) game::World::prepare_textures();
  struct Join {
    std::thread& t;
    ~Join() {
      if (t.joinable()) t.join();
    }
  } join{textures};
  if (!options_.headless) {
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    window_ = std::make_unique<eng::GlWindow>();
    if (!window_->open("قرمنديس", {.width = options_.width, .height = options_.height})) {
      std::fprintf(stderr, "qarmandis: cannot open an OpenGL ES 3 window: %s\n",
                   window_->error().c_str());
      return false;
    }
    if (shows_nothing_unasked()) {
      std::fprintf(stderr,
                   "qarmandis: no display to show the game on (neither DISPLAY nor "
                   "WAYLAND_DISPLAY reaches one); run it on the machine's desktop, or set "
                   "SDL_VIDEODRIVER=offscreen to run it unseen\n");
      window_.reset();
      return false;
    }
    if (options_.fullscreen) (void)window_->set_fullscreen(true);  // a refusal keeps the window
    // Controllers plugged in now arrive as added devices with the first events.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  // After SDL's own start, whose handlers of SIGINT and SIGTERM these replace.
  g_end_signal = 0;
  take_end_signals();

  // The global services live for the whole run, before and after every session.
  if (options_.data_dir.empty()) {
    game::use_game_data_dir();
  } else {
    std::error_code ec;
    std::filesystem::create_directories(options_.data_dir, ec);
    eng::platform::set_data_dir(options_.data_dir);
  }
  (void)eng::platform::claim_data_dir();
  tell_data_dir_state("qarmandis");  // the game says so too, in a lasting line
  audio_ = eng::open_audio_device();
  eng::AudioDevice* out = audio_.get();
  if (options_.log_sounds) {
    sound_log_ = std::make_unique<eng::LoggingAudioDevice>(*audio_);
    out = sound_log_.get();
  }
  sfx_ = std::make_unique<game::Sfx>(*out, eng::platform::asset_dir() / game::AUDIO_DIR);
  game_ = std::make_unique<game::Game>(*sfx_);

  // The renderer's programs build behind the main menu: the first frames show the menu over a
  // cleared scene, and the world appears once every program is linked.
  if (!options_.headless) {
    painter_ = std::make_unique<eng::FramePainter>();
    if (!painter_->start()) {
      std::fprintf(stderr, "qarmandis: %s\n", painter_->error().c_str());
      return false;
    }
    // No frame waits for the sky's share either: it is baked behind the frames (the first
    // while the menu's first frames show).
    painter_->render_settings().sky_bake_in_background = true;
    settings_ = game::read_settings(*game_);
    settings_conn_ =
        game_->settings_changed.connect([this] { settings_ = game::read_settings(*game_); });
  }

  host_ = std::make_unique<game::GameHost>(*game_, *sfx_);
  if (textures.joinable()) textures.join();
  if (window_) {
    input_ = std::make_unique<eng::ui::SdlInput>(host_->ui());
    eng::ui::SdlInput::sync_window(host_->ui(), window_->sdl_window());
  } else {
    host_->ui().set_window({float(options_.width), float(options_.height)});
  }
  // The render scale starts full and follows the frames; the driver's state reports it.
  governor_ = eng::FrameGovernor(double(refresh_rate()));
  host_->tree().set_service<eng::FrameGovernor>(&governor_);
  host_->session();
  last_ = SDL_GetPerformanceCounter();
  return true;
}

bool App::frame() {
  bool running = true;
  drew_ = false;
  if (g_end_signal) {
    g_end_signal = 0;
    save_on_exit();
    return false;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    game::Session& session = host_->session();
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:       // the phone ends the app
        if (running) save_on_exit();  // keeps the play since the last save
        running = false;
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        (void)session.save_now();  // a failed save keeps the previous one; the HUD marks it
        set_background(true);
        break;
      case SDL_APP_DIDENTERBACKGROUND:
        set_background(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        set_background(false);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
            (void)session.save_now();
            break;  // as above too
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            set_background(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN:
            set_background(false);
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        handle_key(e.key);
        break;
      case SDL_MOUSEMOTION:
        // The right button held drags the look; the left one is a finger (below).
        if ((e.motion.state & SDL_BUTTON_RMASK) && e.motion.which != SDL_TOUCH_MOUSEID) {
          const eng::ui::UiRoot& ui = host_->ui();
          session.mouse_look(ui.points_to_logical({float(e.motion.xrel), float(e.motion.yrel)}));
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_CONTROLLERAXISMOTION:
        handle_pad(e);
        break;
      default:
        break;
    }
    if (input_) input_->handle(e);
  }
  if (idle()) return running;

  game::Session& session = host_->session();
  session.set_key_move(game::key_stick(key_held));
  session.set_key_run(game::key_run(key_held));

  const Uint64 now = SDL_GetPerformanceCounter();
  const double dt =
      std::min(double(now - last_) / double(SDL_GetPerformanceFrequency()), MAX_FRAME_SECONDS);
  last_ = now;
  host_->advance(dt);
  audio_->update();  // sounds decoded in the background go in
  if (!painter_) return running;

  int w = 0, h = 0;
  window_->drawable_size(w, h);
  // The settings as they last changed (they follow Game's signal); the governor's scale and
  // the screen's density change frame by frame.
  governor_.set_adaptive(settings_.adaptive_resolution);
  game::apply_render_settings(settings_, painter_->render_settings(), governor_.scale(),
                              host_->ui().pixels_per_point());
  using Scene = eng::FramePainter::Scene;
  // Behind an open dialog (the menu, a stele, the pause screen) the scene is held still.
  game::Session& shown = host_->session();
  const Scene scene =
      hold_.next(shown.hud().blocking, shown.camera().get_camera()->global_transform(), w, h);
  // The time since the last frame counts only between two frames that drew the scene afresh.
  const bool governed = scene != Scene::Kept && painter_->scene_ready();
  if (governed && governed_last_) governor_.frame(dt);
  governed_last_ = governed;
  if (eng::SceneHold::skip(scene, host_->ui().needs_redraw(), painter_->scene_kept()))
    return running;
  painter_->paint(host_->tree().root(), host_->ui(), w, h, 0, scene);
  window_->swap();
  drew_ = true;
  if (painter_->failed()) {
    std::fprintf(stderr, "qarmandis: %s\n", painter_->error().c_str());
    save_on_exit();
    return false;
  }
  return running;
}

void App::set_paused(bool paused) {
  if (paused_ && !paused) last_ = SDL_GetPerformanceCounter();
  paused_ = paused;
}

}  // namespace app
