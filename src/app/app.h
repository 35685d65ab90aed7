#pragma once
// App: the game program's window and global services, and one frame of it. The desktop loop and
// the browser's main loop both run frame(). Touches (and the mouse, as one finger) go to the
// interface; the keys steer too: WASD or the arrows for the stick, Space to jump, Shift held to
// run, E to interact, Escape to close a dialog or pause, F11 or Alt+Enter for fullscreen; the
// right mouse button drags the look. Game controllers are taken as they are plugged in (see
// game/session/pad.h). Going to the background, losing focus or closing the window saves a running
// game; while the window is minimized or the app is in the background the game's time stands still
// and its sound is held.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>

#include <glm/mat4x4.hpp>

#include "engine/core/signal.h"
#include "engine/painter/frame_painter.h"
#include "engine/render/frame_governor.h"
#include "game/state/settings.h"

struct SDL_KeyboardEvent;
union SDL_Event;
struct _SDL_GameController;  // NOLINT(bugprone-reserved-identifier): SDL's own name for it

namespace eng {
class AudioDevice;
class GlWindow;
class LoggingAudioDevice;
namespace ui {
class SdlInput;
}
}  // namespace eng

namespace game {
class Game;
class GameHost;
class Sfx;
}  // namespace game

namespace app {

struct AppOptions {
  bool log_sounds = false;         // keep a list of the sounds played, for a state report
  std::filesystem::path data_dir;  // empty: the per-user data directory
  bool fullscreen = false;
  int width = 1280, height = 720;
  // No window and nothing drawn: the services and the session alone, run frame by frame (the
  // start-up bench times the program's own start so).
  bool headless = false;
};

class App {
 public:
  explicit App(AppOptions options = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Opens the window, makes the services and starts the first session; false once it has printed
  // why it could not.
  [[nodiscard]] bool open();
  // One frame: the waiting events, the keys, the time since the last frame, the paint and the
  // swap. False once the program is to end: the window closed, the app ending on a phone, or
  // SIGTERM, SIGINT or SIGHUP (taken from open() on); each saves a running game first.
  bool frame();
  // The program's exit status once frame() has returned false: 0, or SAVE_FAILED_STATUS when
  // the save on the way out failed (it has said so on standard error).
  static constexpr int SAVE_FAILED_STATUS = 3;
  int exit_status() const { return exit_status_; }
  // While paused the events are still taken but the game's time stands still and nothing is
  // drawn; resuming does not replay the time spent paused.
  void set_paused(bool paused);
  // Nothing advances: paused, minimized or in the background. The loop may then wait longer.
  bool idle() const { return paused_ || background_; }
  // Whether the window's swaps wait for the display, and its refresh rate (0: unknown).
  bool vsync() const;
  int refresh_rate() const;
  void toggle_fullscreen();
  // Whether the last frame was drawn and swapped, and whether the scene is drawn yet (its
  // programs build behind the menu's first frames).
  bool drew_last_frame() const { return drew_; }
  bool scene_ready() const;

  // After open().
  game::GameHost& host() { return *host_; }
  game::Game& game() { return *game_; }
  // The played sounds, when the options asked for them; null otherwise.
  eng::LoggingAudioDevice* sound_log() { return sound_log_.get(); }

 private:
  AppOptions options_;
  // In the order they are made; they go in reverse.
  std::unique_ptr<eng::GlWindow> window_;
  std::unique_ptr<eng::AudioDevice> audio_;
  std::unique_ptr<eng::LoggingAudioDevice> sound_log_;
  std::unique_ptr<game::Sfx> sfx_;
  std::unique_ptr<game::Game> game_;
  std::unique_ptr<eng::FramePainter> painter_;
  game::Settings settings_;        // as they last changed
  eng::Connection settings_conn_;  // keeps settings_ following Game's
  std::unique_ptr<game::GameHost> host_;
  std::unique_ptr<eng::ui::SdlInput> input_;
  void set_background(bool background);
  void handle_key(const SDL_KeyboardEvent& key);
  void handle_pad(const SDL_Event& e);
  // The save on the way out; a failure is told on standard error and in the exit status.
  void save_on_exit();

  std::uint64_t last_ = 0;
  // The 3D picture's render scale, fed the time of every frame drawn with the scene.
  eng::FrameGovernor governor_;
  bool governed_last_ = false;  // the last frame drew the scene: the next one's time is fair
  eng::SceneHold hold_;         // the 3D picture kept behind a dialog
  bool paused_ = false;
  bool drew_ = false;
  bool background_ = false;  // minimized, hidden or in the background
  int exit_status_ = 0;
  std::map<std::int32_t, _SDL_GameController*> pads_;  // by joystick instance id
};

}  // namespace app
