#include "game/session/session.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/scene/scene_tree.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_root.h"
#include "game/assets.h"
#include "game/audio/sfx.h"
#include "game/player/camera_rig.h"
#include "game/player/occluder_fade.h"
#include "game/state/game.h"
#include "game/hud/hud.h"
#include "game/player/interactable.h"
#include "game/player/player.h"
#include "game/puzzles/puzzle_kit.h"
#include "game/session/story.h"
#include "game/hud/touch_controls.h"
#include "game/world/world.h"

namespace game {

namespace {

// A stored number within [lo, hi]; anything that is not a finite number gives the default.
float setting_number(const Game& game, const char* key, float fallback, float lo, float hi) {
  const auto it = game.settings.find(key);
  if (it == game.settings.end() || !it->second.is_number()) return fallback;
  const double v = it->second.get<double>();
  if (!std::isfinite(v)) return fallback;
  return float(std::clamp(v, double(lo), double(hi)));
}

bool setting_flag(const Game& game, const char* key, bool fallback) {
  const auto it = game.settings.find(key);
  return it != game.settings.end() && it->second.is_boolean() ? it->second.get<bool>() : fallback;
}

}  // namespace

// The anchors the puzzles and secret rooms are built at. The push block, the light disc and the
// three rooms stand where the maze's hedges and the houses leave them reachable and clear.
const std::map<std::string, glm::vec3>& Session::anchor_table() {
  static const std::map<std::string, glm::vec3> table = {
      {"plates", {-8.0f, 0.0f, -8.0f}},   {"push", {5.5f, 0.0f, -1.5f}},
      {"mirror", {-11.0f, 0.0f, 1.0f}},   {"dials", {2.0f, 0.0f, 11.0f}},
      {"numbers", {13.0f, 0.0f, 4.0f}},   {"disc", {2.0f, 0.0f, -8.5f}},
      {"maze", {16.0f, 0.0f, -13.0f}},    {"levers", {-13.0f, 0.0f, 8.0f}},
      {"seals", {-30.0f, 0.0f, 0.0f}},    {"key", {0.0f, 0.0f, -52.0f}},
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
  if (auto* ui = tree()->service<eng::ui::UiRoot>()) ui->set_theme({eng::ui::load_font(FONT_FILE, BOLD_FONT_FILE)});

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
  hud_->pause_save = [this] { return started_ && game_.save_game(); };
  menu_conn_ = hud_->menu_action.connect([this](const std::string& action) { _on_menu_action(action); });

  // Last in the HUD layer: drawn above the modal, its buttons usable while a dialog is open.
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
    player_->run_held = running || run_key_;
  });

  // The secret-room doors subscribe to puzzle_solved here, after the gates.
  puzzles_ = PuzzleKit::spawn_all(world_, world_->anchors, player_, hud_);

  // After every door, so a solve opens its doors before the session saves.
  _connect_events();

  // The objective line keeps the HUD's first text until the game starts.
  hud_->update_xp(game_.xp, game_.level);
  hud_->set_area(game_.area_name);

  _apply_settings();

  _main_menu();
}

void Session::_connect_events() {
  toast_conn_ = game_.toast.connect([this](const std::string& msg) { hud_->toast(msg); });
  solved_conn_ = game_.puzzle_solved.connect(
      [this](const std::string& /*id*/, const std::string& /*title*/) { _on_puzzle_solved(); });
  xp_conn_ = game_.xp_changed.connect([this](int xp, int level) { hud_->update_xp(xp, level); });
  area_conn_ = game_.area_changed.connect([this](const std::string& name) { hud_->set_area(name); });
  blocking_conn_ = hud_->ui_blocking_changed.connect([this](bool blocking) { player_->frozen = blocking; });
}

// The stored settings reach the master volume, the look drag and the sun's shadow.
void Session::_apply_settings() {
  game_.apply_settings();
  cam_->sensitivity = setting_number(game_, "sensitivity", 1.0f, 0.1f, 5.0f);
  cam_->invert_y = setting_flag(game_, "invert_y", false);
  if (world_->sun) world_->sun->shadow = setting_flag(game_, "shadows", true);
}

void Session::process(double dt) {
  if (!built_) start();
  if (!started_) return;

  // The keys steer only while the touch stick rests.
  glm::vec2 move = touch_->move_vec;
  if (move == glm::vec2(0.0f) && key_move_ != glm::vec2(0.0f)) {
    move = key_move_;
    if (glm::length(move) > 1.0f) move = glm::normalize(move);
  }
  player_->input_dir = move;
  cam_->apply_look(touch_->consume_look());

  game_.playtime += dt;
  game_.player_pos = player_->global_position();
  game_.player_yaw = player_->facing_yaw;

  autosave_timer_ += dt;
  if (autosave_timer_ > AUTOSAVE_SECONDS) {
    autosave_timer_ = 0.0;
    (void)game_.save_game();  // a failed autosave keeps the previous save; the next one tries again
  }

  _update_prompt();
  _update_area();
  _check_ending();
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

bool Session::save_now() { return started_ && game_.save_game(); }

void Session::set_key_run(bool held) {
  run_key_ = held;
  if (player_) player_->run_held = touch_running_ || run_key_;
}

void Session::key_jump() {
  if (player_) player_->jump_pressed = true;
}

void Session::key_interact() {
  if (player_ && hud_ && !hud_->blocking) player_->try_interact();
}

}  // namespace game
