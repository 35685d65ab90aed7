#include "game/session/session.h"

#include "game/puzzles/hedge_maze.h"
#include "game/session/guide.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/platform/files.h"
#include "engine/platform/haptics.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_root.h"
#include "game/assets.h"
#include "game/audio/sfx.h"
#include "game/hud/hud.h"
#include "game/hud/interface_fit.h"
#include "game/hud/touch_controls.h"
#include "game/player/camera_rig.h"
#include "game/player/interactable.h"
#include "game/player/occluder_fade.h"
#include "game/player/player.h"
#include "game/puzzles/glints.h"
#include "game/puzzles/puzzle_kit.h"
#include "game/session/story.h"
#include "game/state/files.h"
#include "game/state/game.h"
#include "game/state/settings.h"
#include "game/world/world.h"

namespace game {

// The anchors the puzzles and secret rooms are built at. The push block, the light disc and the
// three rooms stand where the maze's hedges and the houses leave them reachable and clear.
const std::map<std::string, glm::vec3>& Session::anchor_table() {
  static const std::map<std::string, glm::vec3> table = {
      {"plates", {-8.0f, 0.0f, -8.0f}},     {"push", {5.5f, 0.0f, -1.5f}},
      {"mirror", {-11.0f, 0.0f, 1.0f}},     {"dials", {2.0f, 0.0f, 11.0f}},
      {"numbers", {13.0f, 0.0f, 4.0f}},     {"disc", {2.0f, 0.0f, -8.5f}},
      {"maze", {16.0f, 0.0f, -13.0f}},      {"levers", {-13.0f, 0.0f, 8.0f}},
      {"seals", {-30.0f, 0.0f, 0.0f}},      {"key", {0.0f, 0.0f, -52.0f}},
      {"secret_a", {-10.5f, 0.0f, -16.0f}}, {"secret_b", {6.0f, 0.0f, 18.0f}},
      {"secret_c", {18.0f, 0.0f, 9.0f}},
  };
  return table;
}

Session::Session(Game& game, Sfx& sfx, SessionOptions options)
    : eng::Node3D("Session"), game_(game), sfx_(sfx), options_(options) {}

Session::~Session() = default;

void Session::start() {
  if (built_ || !tree()) return;
  built_ = true;

  // Random pitches and effects differ between runs, unless a seed is asked for.
  if (options_.seed)
    tree()->random().seed(*options_.seed);
  else
    tree()->random().randomize();

  // Steles, chests and puzzles find the global services through the tree.
  tree()->set_service<Game>(&game_);
  tree()->set_service<Sfx>(&sfx_);

  // The game font at 20 for every control without a font of its own.
  if (auto* ui = tree()->service<eng::ui::UiRoot>())
    ui->set_theme({eng::ui::load_font(FONT_FILE, BOLD_FONT_FILE)});

  // Attached before it builds; the gate doors subscribe to puzzle_solved here.
  world_ = add<World>(game_, sfx_);
  world_->build();

  for (const auto& [name, pos] : anchor_table()) world_->anchors[name] = pos;

  player_ = add<Player>(sfx_, "Adam");
  player_->teleport(SPAWN, glm::pi<float>());

  // The rig's own yaw stays 0: the view looks north, the way the player faces.
  cam_ = add<CameraRig>("CameraRig");
  cam_->set_target(player_);
  player_->set_camera_rig(cam_);
  // The world's meshes, the puzzles' among them, that hide the player from the camera fade out.
  occluders_ = add<OccluderFade>("OccluderFade");
  occluders_->watch(world_, player_, cam_->get_camera());

  auto hud_node = std::make_unique<HUD>(game_, sfx_, "HUD");
  hud_node->add_tag("hud");
  hud_ = static_cast<HUD*>(add_child(std::move(hud_node)));
  hud_->player_ref = player_->handle_as<eng::Node3D>();
  // No save is written before New game or Continue: the empty start state would replace the
  // stored game.
  // The pause screen tells a failure itself.
  hud_->pause_save = [this] { return started_ && _save(false); };
  menu_conn_ =
      hud_->menu_action.connect([this](const std::string& action) { _on_menu_action(action); });

  // Last in the HUD layer: drawn above the status widgets; they stand aside while a dialog is
  // open (the blocking handler below).
  touch_ = hud_->add<TouchControls>("TouchControls");
  jump_conn_ = touch_->jump_pressed.connect([this] { player_->jump_pressed = true; });
  interact_conn_ = touch_->interact_pressed.connect([this] {
    if (!hud_->blocking) player_->try_interact();
  });
  prompt_conn_ = hud_->prompt_tapped.connect([this] {
    if (!hud_->blocking) player_->try_interact();
  });
  run_conn_ = touch_->run_changed.connect([this](bool running) {
    touch_running_ = running;
    _update_run();
  });
  settings_conn_ = game_.settings_changed.connect([this] { apply_settings(); });
  if (auto* ui = tree()->service<eng::ui::UiRoot>())
    button_conn_ = ui->button_pressed.connect([this] { _buzz(BUTTON_BUZZ_MS); });

  // The secret-room doors subscribe to puzzle_solved here, after the gates.
  puzzles_ = PuzzleKit::spawn_all(world_, world_->anchors, player_, hud_);
  // What the map and the objective guide to: the world stands still from here on.
  marks_ = gather_marks(*world_, game_);
  hud_->map_plan = [this] { return _map_plan(); };
  // What can be used nearby and has not been yet sparkles.
  glints_ = add<Glints>("Glints");
  glints_->watch(player_);

  // After every door, so a solve opens its doors before the session saves.
  _connect_events();

  // The objective line keeps the HUD's first text until the game starts.
  hud_->update_xp(game_.xp, game_.level);
  hud_->set_area(game_.area_name);

  // A phone's screen starts at the low quality, until the player chooses one.
  if (eng::ui::UiRoot* ui = tree()->service<eng::ui::UiRoot>()) {
    const eng::ui::Vec2 px = ui->pixel_size();
    const float mm = ui->pixel_mm() > 0 ? ui->pixel_mm() : FALLBACK_PIXEL_MM;
    const bool phone = std::min(px.x, px.y) * mm < PHONE_SHORT_SIDE_MM;
    if (phone && !eng::platform::file_exists(settings_path()))
      game_.set_setting(setting::QUALITY, QUALITY_LOW, false);  // not written: not chosen
  }
  apply_settings();

  _main_menu();
  _show_saving();
}

void Session::_connect_events() {
  toast_conn_ = game_.toast.connect([this](const std::string& msg) { hud_->toast(msg); });
  solved_conn_ = game_.puzzle_solved.connect(
      [this](const std::string& /*id*/, const std::string& /*title*/) { _on_puzzle_solved(); });
  xp_conn_ = game_.xp_changed.connect([this](int xp, int level) { hud_->update_xp(xp, level); });
  area_conn_ =
      game_.area_changed.connect([this](const std::string& name) { hud_->set_area(name); });
  blocking_conn_ = hud_->ui_blocking_changed.connect([this](bool blocking) {
    player_->frozen = blocking;
    touch_->stand_aside(blocking);
    // The ending's dialog closed to go on playing: the scene gives back controls and view.
    if (!blocking && ending_.phase() >= EndingScene::Phase::Texts) ending_.finish();
  });
}

MapPlan Session::_map_plan() {
  MapPlan plan;
  refresh_marks(marks_, game_);
  plan.marks = marks_;
  const glm::vec3 p = player_->global_position();
  plan.player = glm::vec2(p.x, p.z);
  plan.player_yaw = player_->facing_yaw;
  if (started_) plan.objective = objective_target_;  // where the line shown now leads
  if (auto it = puzzles_.find(HedgeMaze::ID); it != puzzles_.end()) {
    const glm::vec3 origin = it->second->global_position();
    for (int y = 0; y < int(HedgeMaze::rows.size()); ++y)
      for (int x = 0; x < int(HedgeMaze::rows[std::size_t(y)].size()); ++x)
        if (HedgeMaze::rows[std::size_t(y)][std::size_t(x)] == '#') {
          const glm::vec3 c = origin + HedgeMaze::cell_center(x, y);
          plan.hedges.push_back({c.x, c.z});
        }
    plan.hedge_cell = HedgeMaze::CELL;
  }
  return plan;
}

void Session::apply_settings() {
  if (!built_) return;
  const Settings s = read_settings(game_);
  game_.apply_settings();
  cam_->sensitivity = s.sensitivity;
  cam_->invert_y = s.invert_y;
  if (world_->sun) world_->sun->shadow = s.shadows;
  _fit_interface();
}

void Session::_buzz(int ms) {
  if (read_settings(game_).haptics) eng::platform::haptic_tick(ms);
}

void Session::_fit_interface() {
  eng::ui::UiRoot* ui = tree() ? tree()->service<eng::ui::UiRoot>() : nullptr;
  if (!ui) return;
  if (!window_conn_.connected())
    window_conn_ = ui->window_changed.connect([this] { _fit_interface(); });
  const int size = interface_size_in_effect(read_settings(game_), fit_interface(*ui));
  ui->set_interface_scale(float(size) / 100.0f);
}

void Session::process(double dt) {
  if (!built_) start();
  if (!started_) return;

  // The gamepad and then the keys steer only while the touch stick rests.
  glm::vec2 move = touch_->move_vec;
  const glm::vec2 pad_move =
      pad_stick({pad_axes_[int(PadAxis::LeftX)], pad_axes_[int(PadAxis::LeftY)]});
  if (move == glm::vec2(0.0f) && pad_move != glm::vec2(0.0f) && !hud_->blocking) move = pad_move;
  if (move == glm::vec2(0.0f) && key_move_ != glm::vec2(0.0f)) {
    move = key_move_;
    if (glm::length(move) > 1.0f) move = glm::normalize(move);
  }
  player_->input_dir = move;
  // The right stick looks like a drag of so many pixels a second; the rig applies sensitivity
  // and inversion to both alike.
  const glm::vec2 pad_look =
      pad_stick({pad_axes_[int(PadAxis::RightX)], pad_axes_[int(PadAxis::RightY)]});
  glm::vec2 look = touch_->consume_look();
  if (!hud_->blocking) look += pad_look * PAD_LOOK_SPEED * float(dt) + mouse_look_;
  mouse_look_ = glm::vec2(0.0f);
  cam_->apply_look(look);

  game_.playtime += dt;
  game_.player_pos = player_->global_position();
  game_.player_yaw = player_->facing_yaw;

  autosave_timer_ += dt;
  if (autosave_timer_ > AUTOSAVE_SECONDS) {
    autosave_timer_ = 0.0;
    (void)_save();  // a failed autosave keeps the previous save; the next one tries again
  }

  _update_prompt();
  _update_area();
  _check_ending();
  ending_.update(dt);
  _refresh_objective();
}

void Session::_update_prompt() {
  const Interactable* target = hud_->blocking ? nullptr : player_->interact_target.get();
  if (!target) {
    prompt_raw_.clear();
    prompt_text_.clear();
  } else if (target->prompt != prompt_raw_ || prompt_text_.empty()) {
    prompt_raw_ = target->prompt;
    prompt_text_.assign("[ ").append(prompt_raw_).append(" ]");
  }
  hud_->set_prompt(prompt_text_);
}

void Session::_update_area() {
  const glm::vec3 p = player_->global_position();
  game_.set_area(story::area_at(p.x, p.y, p.z));
}

bool Session::save_now() { return started_ && _save(); }

void Session::set_key_run(bool held) {
  run_key_ = held;
  _update_run();
}

void Session::_update_run() {
  pad_run_ = pad_held_[int(PadButton::LeftShoulder)] || pad_held_[int(PadButton::RightShoulder)] ||
             pad_axes_[int(PadAxis::TriggerLeft)] > PAD_TRIGGER_HELD ||
             pad_axes_[int(PadAxis::TriggerRight)] > PAD_TRIGGER_HELD;
  if (player_) player_->run_held = touch_running_ || run_key_ || pad_run_;
}

void Session::key_pressed(Key key) { act(key_binding(key).press); }

void Session::act(InputAction action) {
  using A = InputAction;
  switch (action) {
    case A::None:
      break;
    case A::Back:
      (void)key_back();
      break;
    case A::Accept:
      (void)key_nav(eng::ui::NavKey::Accept);
      break;
    case A::AcceptOrJump:
      if (hud_ && hud_->modal_visible())
        (void)key_nav(eng::ui::NavKey::Accept);
      else
        key_jump();
      break;
    case A::Interact:
      key_interact();
      break;
    case A::FocusUp:
      (void)key_nav(eng::ui::NavKey::Up);
      break;
    case A::FocusDown:
      (void)key_nav(eng::ui::NavKey::Down);
      break;
    case A::FocusLeft:
      (void)key_nav(eng::ui::NavKey::Left);
      break;
    case A::FocusRight:
      (void)key_nav(eng::ui::NavKey::Right);
      break;
  }
}

void Session::mouse_look(glm::vec2 drag) {
  if (hud_ && !hud_->blocking && std::isfinite(drag.x) && std::isfinite(drag.y))
    mouse_look_ += drag;
}

bool Session::key_back() {
  if (!hud_) return false;
  if (hud_->modal_visible()) return hud_->back();
  if (!started_) return false;
  hud_->open_pause();
  return true;
}

bool Session::key_nav(eng::ui::NavKey key) {
  if (!hud_ || !hud_->modal_visible()) return false;
  hud_->focus_on_open = true;
  // The first key shows where the focus is and, for accept, presses that first control: the
  // dialog's first button is its default.
  if (hud_->focused_text().empty()) {
    hud_->ensure_focus();
    if (key != eng::ui::NavKey::Accept) return true;
  }
  return hud_->navigate(key);
}

void Session::pad_button(PadButton button, bool down) {
  const int i = int(button);
  if (i < 0 || i >= PAD_BUTTONS) return;
  const bool was = pad_held_[i];
  pad_held_[i] = down;
  _update_run();
  if (!down || was || !hud_) return;
  // A gamepad in use: dialogs show their focus from their opening on.
  hud_->focus_on_open = true;
  act(pad_action(button));
}

void Session::pad_axis(PadAxis axis, float value) {
  const int i = int(axis);
  if (i < 0 || i >= PAD_AXES) return;
  if (!std::isfinite(value)) value = 0.0f;
  pad_axes_[i] = std::clamp(value, -1.0f, 1.0f);
  if (axis == PadAxis::TriggerLeft || axis == PadAxis::TriggerRight) {
    _update_run();
    return;
  }
  if (axis != PadAxis::LeftX && axis != PadAxis::LeftY) return;
  // In a dialog the left stick moves the focus once per push past PAD_NAV_PUSH, along the
  // stronger axis; it must come back inside the dead zone before the next push counts.
  const glm::vec2 v{pad_axes_[int(PadAxis::LeftX)], pad_axes_[int(PadAxis::LeftY)]};
  if (!hud_ || !hud_->modal_visible()) {
    pad_nav_ = glm::vec2(0.0f);
    return;
  }
  if (glm::length(v) < PAD_DEAD_ZONE) {
    pad_nav_ = glm::vec2(0.0f);
    return;
  }
  if (pad_nav_ != glm::vec2(0.0f)) return;
  if (std::max(std::abs(v.x), std::abs(v.y)) < PAD_NAV_PUSH) return;
  const bool horizontal = std::abs(v.x) >= std::abs(v.y);
  pad_nav_ = v;
  hud_->focus_on_open = true;
  (void)key_nav(horizontal ? (v.x > 0 ? eng::ui::NavKey::Right : eng::ui::NavKey::Left)
                           : (v.y > 0 ? eng::ui::NavKey::Down : eng::ui::NavKey::Up));
}

void Session::pad_release_all() {
  for (bool& held : pad_held_) held = false;
  for (float& a : pad_axes_) a = 0.0f;
  pad_nav_ = glm::vec2(0.0f);
  _update_run();
}

void Session::key_jump() {
  if (player_) player_->jump_pressed = true;
}

void Session::key_interact() {
  if (player_ && hud_ && !hud_->blocking) player_->try_interact();
}

}  // namespace game
