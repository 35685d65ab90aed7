/*
 * Runs the whole game from code: input goes in as touches, keys and pad events, and game time
 * moves only when frames() advances the host. The tap, drag, stick and look helpers all end in
 * touch(), which keeps the map of held fingers and rejects impossible sequences; walk_to() and
 * face() combine them in a loop that reads the player and camera, steers, then runs a frame.
 * Drawing is separate and leaves the clock alone: screenshot() uses render_frame(), which uses
 * draw_frame(), and all three return false without a renderer.
 */
#include "harness/harness.h"

#include <SDL.h>

#include <cmath>
#include <span>
#include <system_error>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/painter/frame_painter.h"
#include "engine/platform/files.h"
#include "engine/render/gl_window.h"
#include "engine/ui/button.h"
#include "game/assets.h"
#include "game/hud/tap_points.h"
#include "game/hud/touch_controls.h"
#include "game/player/camera_rig.h"
#include "game/player/player.h"
#include "game/session/pad.h"
#include "game/session/session.h"
#include "game/session/state_report.h"
#include "game/state/settings.h"

namespace game {

namespace {

// The data dir is in place, and claimed as the program claims it, before Game looks for its
// files; the sound folder comes back.
std::filesystem::path prepare(const HarnessOptions& o) {
  // The error code keeps a folder that cannot be made from throwing here, so start-up goes on to
  // the claim.
  std::error_code ec;
  std::filesystem::create_directories(o.data_dir, ec);
  eng::platform::set_data_dir(o.data_dir);
  (void)eng::platform::claim_data_dir();  // the session tells the player when it is not his
  return o.audio_dir.empty() ? eng::platform::asset_dir() / AUDIO_DIR : o.audio_dir;
}

// The smallest turn from `from` to `to`.
float angle_to(float from, float to) {
  // fmod leaves d strictly between minus and plus one full turn, so one correction is enough. From
  // 3.0 to -3.0, d is -6.0, and adding 2π gives a turn of about 0.28 rather than nearly a full
  // circle.
  float d = std::fmod(to - from, glm::two_pi<float>());
  if (d > glm::pi<float>()) d -= glm::two_pi<float>();
  if (d < -glm::pi<float>()) d += glm::two_pi<float>();
  return d;
}

}  // namespace

// Members die in reverse order, so the target and the painter go while the window is still open.
struct Harness::Gpu {
  eng::GlWindow window;
  eng::FramePainter painter;
  eng::CaptureTarget target;
};

// The initializers run in the order the members are declared: sfx_ comes before game_, so
// prepare() has set the data directory by the time Game is made.
Harness::Harness(HarnessOptions options)
    : options_(std::move(options)),
      sfx_(device_, prepare(options_)),
      game_(sfx_),
      host_(game_, sfx_, SessionOptions{options_.seed}) {
  host_.use_manual_clock(true);
  const bool render = options_.render_width > 0 && options_.render_height > 0;
  const glm::vec2 size = render
                             ? glm::vec2(options_.render_width, options_.render_height)
                             : glm::vec2(eng::ui::UiRoot::BASE_WIDTH, eng::ui::UiRoot::BASE_HEIGHT);
  if (options_.pixel_ratio > 0) {
    // Millimetres per device pixel: a CSS pixel is 25.4 / 160 = 0.159 mm, so at ratio 3 a device
    // pixel is 0.053 mm. A 1080-pixel width then counts as 360 points.
    ui().set_pixel_mm(25.4f / 160.0f / options_.pixel_ratio);
    ui().set_window(size / options_.pixel_ratio, size);
  } else {
    ui().set_window({size.x, size.y});
  }
  tree().set_service<eng::FrameGovernor>(&governor_);
  governor_.set_adaptive(options_.govern);
  if (render) {
    gpu_ = std::make_unique<Gpu>();
    const eng::WindowOptions window{.width = options_.render_width,
                                    .height = options_.render_height,
                                    .hidden = true,
                                    .resizable = false,
                                    .vsync = false,
                                    .offscreen = true};
    // The window opens first because the painter and the target need its context. Each failure
    // copies the message before reset() destroys its source, and the harness then lives on without
    // drawing.
    if (!gpu_->window.open("qarmandis-drive", window)) {
      error_ = "no OpenGL ES 3 context: " + gpu_->window.error();
      gpu_.reset();
    } else if (!gpu_->painter.init()) {
      error_ = gpu_->painter.error();
      gpu_.reset();
    } else if (!gpu_->target.resize(options_.render_width, options_.render_height)) {
      error_ = "no offscreen target";
      gpu_.reset();
    }
  }
  // The settings as they last changed; a frame drawn applies them with the governor's scale.
  settings_ = read_settings(game_);
  // The signal reports only later changes, hence the direct read before it. The lambda holds
  // `this`, which stays valid because a Harness can be neither copied nor moved.
  settings_conn_ = game_.settings_changed.connect([this] { settings_ = read_settings(game_); });
  session();
}

// Defined here, where Gpu is complete, as unique_ptr needs to delete it.
Harness::~Harness() = default;

bool Harness::rendering() const { return gpu_ != nullptr; }

glm::vec2 Harness::logical_size() const {
  return {host_.ui().logical_size().x, host_.ui().logical_size().y};
}

void Harness::frames(int n) {
  for (int i = 0; i < n; ++i) {
    // With no steering key held nothing is sent, so key() must send the zero stick itself on the
    // last release.
    if (!keys_held_.empty()) {
      // As the program reads the keyboard every frame: the steering keys held now.
      const auto held = [this](Key k) { return keys_held_.count(k) > 0; };
      session().set_key_move(key_stick(held));
      session().set_key_run(key_run(held));
    }
    host_.advance(FRAME_DT);
  }
}

// All the moves arrive before the single frame at the end. A drag of 100 pixels goes in steps of
// 10, and the tenth lands on `to`.
void Harness::drag(glm::vec2 from, glm::vec2 to) {
  const int f = free_finger();
  touch(eng::ui::TouchPhase::Down, f, from);
  for (int i = 1; i <= 10; ++i)
    touch(eng::ui::TouchPhase::Move, f, from + (to - from) * (float(i) / 10.0f));
  touch(eng::ui::TouchPhase::Up, f, to);
  frames(1);
}

bool Harness::key(std::string_view name, bool down) {
  const std::optional<Key> key = key_named(name);
  if (!key) return false;
  const KeyBinding& b = key_binding(*key);
  // Steering and run keys are only remembered here; frames() turns the held set into movement.
  if (b.steer != glm::vec2(0.0f) || b.run) {
    if (down)
      keys_held_.insert(*key);
    else
      keys_held_.erase(*key);
    if (keys_held_.empty()) {
      session().set_key_move({0.0f, 0.0f});
      session().set_key_run(false);
    }
  }
  // Steering keys come through here too, and a repeated press without a release is reported again.
  if (down) session().key_pressed(*key);
  return true;
}

bool Harness::pad(std::string_view button, bool down) {
  const std::optional<PadButton> b = pad_button_named(button);
  if (!b) return false;
  session().pad_button(*b, down);
  return true;
}

bool Harness::pad_axis(std::string_view axis, float value) {
  const std::optional<PadAxis> a = pad_axis_named(axis);
  if (!a) return false;
  session().pad_axis(*a, value);
  return true;
}

bool Harness::setting(const std::string& key, const std::string& json_value) {
  // Parsed before anything is stored, so bad text leaves the setting as it was. A string value
  // needs its own JSON quotes.
  const std::optional<eng::Json> v = eng::parse_json(json_value);
  if (!v) return false;
  game_.set_setting(key, *v);
  return true;
}

bool Harness::touch(eng::ui::TouchPhase phase, int index, glm::vec2 p) {
  const auto it = fingers_.find(index);
  const bool down = it != fingers_.end();
  // A press needs a finger that is up, and a move or lift one that is down. A move of an unheld
  // finger gives false == false and is refused.
  if ((phase == eng::ui::TouchPhase::Down) == down) return false;
  eng::ui::TouchEvent e;
  e.phase = phase;
  e.index = index;
  e.position = e.global_position = p;
  // Measured from the stored point, so it must come before that point is overwritten below.
  if (phase == eng::ui::TouchPhase::Move) e.relative = p - it->second;
  if (phase == eng::ui::TouchPhase::Up)
    fingers_.erase(it);
  else
    fingers_[index] = p;
  // However the stick's finger is lifted, stick() must press anew next time.
  if (index == stick_finger_ && phase == eng::ui::TouchPhase::Up) stick_finger_ = -1;
  // Brings the layout up to date before the touch is routed to a control.
  ui().update_layout();
  ui().touch(e);
  return true;
}

// The lowest index not held: with 0 and 2 down it gives 1. Nothing is reserved, so press it before
// asking again.
int Harness::free_finger() const {
  int i = 0;
  while (fingers_.count(i)) ++i;
  return i;
}

void Harness::tap(glm::vec2 p) {
  const int f = free_finger();
  touch(eng::ui::TouchPhase::Down, f, p);
  touch(eng::ui::TouchPhase::Up, f, p);
  frames(1);
}

eng::ui::Button* Harness::find_button(std::string_view text) {
  return game::find_button(tree().root(), ui(), text);
}

bool Harness::press(std::string_view text) {
  eng::ui::Button* b = find_button(text);
  if (!b) return false;
  tap(b->global_rect().center());
  return true;
}

void Harness::stick(glm::vec2 d) {
  const glm::vec2 base = session().touch().stick_base();
  if (d == glm::vec2(0.0f)) {
    // touch() takes the point by value, so it can erase the map entry the point came from.
    if (stick_finger_ >= 0) touch(eng::ui::TouchPhase::Up, stick_finger_, fingers_[stick_finger_]);
    return;
  }
  // The first push presses at the base and later ones only move. d = (0.5, 0) holds the finger 48
  // pixels along x; no frame runs here.
  if (stick_finger_ < 0) {
    stick_finger_ = free_finger();
    touch(eng::ui::TouchPhase::Down, stick_finger_, base);
  }
  touch(eng::ui::TouchPhase::Move, stick_finger_, base + STICK_TRAVEL * d);
}

// Queues no frame of its own, so the caller must run one for the rig to turn. Its own finger
// leaves a held stick alone.
void Harness::look(glm::vec2 d) {
  const int f = free_finger();
  const glm::vec2 from = logical_size() * 0.5f;
  touch(eng::ui::TouchPhase::Down, f, from);
  touch(eng::ui::TouchPhase::Move, f, from + d);
  touch(eng::ui::TouchPhase::Up, f, from + d);
}

bool Harness::walk_to(float x, float z, bool run, float reach, const std::function<bool()>& stop) {
  Session& s = session();
  // The run button is a toggle, so it is pressed only when the state differs, and pressed again at
  // the end to restore it.
  const bool toggle_run = run != s.touch().running;
  if (toggle_run) press("جري");
  bool reached = false;
  for (int i = 0; i < int(WALK_LIMIT_SECONDS * 60.0); ++i) {
    // Fetched anew each time round, since a frame may replace the session.
    Session& now = session();
    const glm::vec3 p = now.player().global_position();
    glm::vec3 to{x - p.x, 0.0f, z - p.z};
    // Tested before normalizing, so standing exactly on the goal ends the walk instead of dividing
    // by zero.
    if (glm::length(to) <= reach || (stop && stop())) {
      reached = true;
      break;
    }
    to = glm::normalize(to);
    // Face the goal: the view looks along the rig's -z.
    const float err = angle_to(now.camera().yaw, std::atan2(-to.x, -to.z));
    // Errors under about half a degree are left alone. Otherwise the yaw error is divided by the
    // yaw per pixel, and negated because a drag toward +x lowers the yaw.
    if (std::abs(err) > 0.01f)
      look({-err / (CameraRig::YAW_RATE * now.camera().sensitivity), 0.0f});
    // The stick that moves along `to` under the yaw the rig has applied so far.
    const float phi = now.camera().rotation().y;
    // Turns the world direction into the view's frame. At phi = π/2 the view looks along -x, and a
    // goal that way, (-1, 0), becomes stick (0, -1), straight ahead.
    const float c = std::cos(phi), sn = std::sin(phi);
    stick({c * to.x - sn * to.z, sn * to.x + c * to.z});
    frames(1);
  }
  // Reached on arrival, stop and timeout alike, so the stick is not left held.
  stick({0.0f, 0.0f});
  if (toggle_run) press("جري");
  return reached;
}

void Harness::face(float x, float z) {
  for (int i = 0; i < 8; ++i) {
    Session& now = session();
    const glm::vec3 p = now.player().global_position();
    const glm::vec2 to{x - p.x, z - p.z};
    // On top of the goal there is no direction to face.
    if (glm::length(to) < 1e-3f) break;
    const float err = angle_to(now.camera().yaw, std::atan2(-to.x, -to.y));
    if (std::abs(err) <= 0.005f) break;
    look({-err / (CameraRig::YAW_RATE * now.camera().sensitivity), 0.0f});
    frames(1);  // the frame loop hands the drag to the rig
  }
  // The rig turns in the next physics step, the targeting reads the turned view in the one after.
  frames(2);
}

void Harness::teleport(const glm::vec3& pos, float yaw) { session().player().teleport(pos, yaw); }

eng::Json Harness::state() {
  // Only plays added since the last call: with 5 seen and 8 recorded, the last 3. The recording
  // must not be cut shorter between calls, or the offset would pass its end.
  const std::span<const eng::SoundPlay> heard = std::span(device_.plays).subspan(sounds_seen_);
  sounds_seen_ = device_.plays.size();
  return state_report(session(), game_, heard);
}

bool Harness::draw_frame() {
  if (!gpu_) return false;
  // The scale adapts only if both the harness option and the player's setting allow it.
  governor_.set_adaptive(options_.govern && settings_.adaptive_resolution);
  apply_render_settings(settings_, gpu_->painter.render_settings(), governor_.scale(),
                        ui().pixels_per_point());
  // The timing spans paint and finish(), so the governor gets the cost of the completed frame in
  // seconds, not just of issuing it.
  const Uint64 start = SDL_GetPerformanceCounter();
  gpu_->painter.paint(tree().root(), ui(), options_.render_width, options_.render_height,
                      gpu_->target.framebuffer());
  gpu_->target.finish();
  const Uint64 ticks = SDL_GetPerformanceCounter() - start;
  governor_.frame(double(ticks) / double(SDL_GetPerformanceFrequency()));
  return true;
}

bool Harness::render_frame(std::vector<std::uint8_t>& rgba) {
  if (!draw_frame()) return false;
  gpu_->target.read(rgba);
  return true;
}

bool Harness::screenshot(const std::filesystem::path& path) {
  std::vector<std::uint8_t> rgba;
  if (!render_frame(rgba)) return false;
  return eng::write_png(path, options_.render_width, options_.render_height, rgba);
}

}  // namespace game
