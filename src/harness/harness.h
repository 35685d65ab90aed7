#pragma once
// Harness: the real game without a window, for the tests and the headless driver. It builds Game,
// a sound bank on a recording device, and the game host with its session on a manual clock; it
// advances exact frames of 1/60 s, sends touches by overlay pixel, taps buttons by
// their text, steers the player toward a point with the stick and the look drag, and reports the
// whole state as JSON. With a render size it also draws frames on SDL's offscreen driver.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/audio/recording_device.h"
#include "engine/core/json.h"
#include "engine/render/frame_governor.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/touch_event.h"
#include "engine/ui/ui_root.h"
#include "game/audio/sfx.h"
#include "game/session/host.h"
#include "game/session/input_actions.h"
#include "game/state/game.h"
#include "game/state/settings.h"

namespace eng::ui {
class Button;
}

namespace game {

struct HarnessOptions {
  std::filesystem::path data_dir;     // the per-user data directory; made when missing
  std::optional<std::uint64_t> seed;  // none: an unpredictable seed, as in the game
  int render_width = 0;               // both above 0: draw with the renderer
  int render_height = 0;
  // Above 0: the window is a browser page at this device pixel ratio (its points are CSS pixels
  // of a phone, about 1/160 inch); otherwise a desktop window of a 96 dpi screen.
  float pixel_ratio = 0;
  // The frame-rate governor sets the render scale (as in the game); otherwise it only measures,
  // and every frame is drawn at the quality's scale.
  bool govern = false;
  // Where the sound bank looks for its files; empty: the game's audio folder.
  std::filesystem::path audio_dir;
};

class Harness {
 public:
  static constexpr double FRAME_DT = 1.0 / 60.0;
  static constexpr float STICK_TRAVEL = 96.0f;
  static constexpr float ARRIVE_DISTANCE = 0.5f;
  static constexpr double WALK_LIMIT_SECONDS = 60.0;

  explicit Harness(HarnessOptions options);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // False when the renderer was asked for and could not be had; `error()` says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  bool rendering() const;

  // The session now in the scene, started (a return to the main menu replaces it).
  Session& session() { return host_.session(); }
  Game& game() { return game_; }
  Sfx& sfx() { return sfx_; }
  eng::SceneTree& tree() { return host_.tree(); }
  eng::ui::UiRoot& ui() { return host_.ui(); }
  eng::RecordingAudioDevice& device() { return device_; }

  // N frames of 1/60 s, one physics step each.
  void frames(int n);
  void seconds(double s) { frames(int(std::lround(s * 60.0))); }

  // A touch of finger `index` at overlay pixel `p`, routed like a real one; false for a move or
  // release of a finger that is not down, or a press of one that is.
  bool touch(eng::ui::TouchPhase phase, int index, glm::vec2 p);
  // A free finger down and up at `p`, then one frame.
  void tap(glm::vec2 p);
  // Taps the centre of the visible button with this text that a tap there would reach.
  bool press(std::string_view text);
  // Holds the stick finger at the base plus 96 × d; (0, 0) lifts it.
  void stick(glm::vec2 d);
  // A look drag of `d` pixels with a finger of its own: down, move, up.
  void look(glm::vec2 d);
  // Steers toward world (x, z), turning the camera to face it, until within `reach` metres or
  // until `stop` (asked before every frame) holds; false when 60 s of game time pass first.
  bool walk_to(float x, float z, bool run, float reach = ARRIVE_DISTANCE,
               const std::function<bool()>& stop = {});
  // Turns the camera, standing still, until the view looks toward world (x, z), and lets the
  // player's targeting see the new view.
  void face(float x, float z);
  // A drag by finger from one overlay pixel to another in ten moves, then the lift, then a frame.
  void drag(glm::vec2 from, glm::vec2 to);
  // A desktop key by name ("escape", "enter", "space", "e", "up", "down", "left", "right", "w",
  // "a", "s", "d", "shift"), pressed or released as the program does; false for another name.
  bool key(std::string_view name, bool down);
  // A gamepad button or axis by the names of game/session/pad.h; false for another name.
  bool pad(std::string_view button, bool down);
  bool pad_axis(std::string_view axis, float value);
  // Stores a setting as the settings screen does (written to the file) and applies it; false for
  // a value that is not JSON.
  bool setting(const std::string& key, const std::string& json_value);
  // Puts the player there, as `teleport` does.
  void teleport(const glm::vec3& pos, float yaw);

  // Everything a test or a script wants to read, as one JSON object; the sounds since last time.
  eng::Json state();
  // With a render size: the current frame, 3D and HUD, as a PNG.
  bool screenshot(const std::filesystem::path& path);
  // Draws one frame into the offscreen target and returns its RGBA pixels (rows from the top).
  bool render_frame(std::vector<std::uint8_t>& rgba);
  // Draws one frame and waits for it, as the window's swap would; the time goes to the
  // frame-rate governor.
  bool draw_frame();
  eng::FrameGovernor& governor() { return governor_; }

  // The button with this text that is visible and reachable by a tap on its centre.
  eng::ui::Button* find_button(std::string_view text);

 private:
  struct Gpu;
  int free_finger() const;
  glm::vec2 logical_size() const;

  HarnessOptions options_;
  std::string error_;
  eng::RecordingAudioDevice device_;
  Sfx sfx_;
  Game game_;
  std::unique_ptr<Gpu> gpu_;  // before the host: GL objects die after the scene
  GameHost host_;
  std::map<int, glm::vec2> fingers_;  // held fingers and where they are
  std::set<Key> keys_held_;           // the steering keys held down
  int stick_finger_ = -1;
  std::size_t sounds_seen_ = 0;
  eng::FrameGovernor governor_;
  Settings settings_;              // as they last changed
  eng::Connection settings_conn_;  // keeps settings_ following Game's
};

}  // namespace game
