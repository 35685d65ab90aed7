// The session's dialogue with the player: the main menu, About, New game and Continue, the intro,
// the menu actions, the ending and the objective line.
#include <filesystem>
#include <memory>
#include <system_error>

#include <glm/gtc/constants.hpp>

#include "engine/platform/files.h"
#include "engine/scene/scene_tree.h"
#include "game/audio_bank.h"
#include "game/camera_rig.h"
#include "game/game_state.h"
#include "game/hud.h"
#include "game/player.h"
#include "game/session.h"
#include "game/story.h"

namespace game {

namespace {

// Continue falls back to the village spawn when the saved place is not over the ground or lies
// below it: a save made while falling off the edge would otherwise fall for ever.
bool over_ground(const glm::vec3& p) {
  return p.x >= -150.0f && p.x <= 150.0f && p.z >= -160.0f && p.z <= 140.0f && p.y >= -1.0f;
}

// An unreadable save is kept aside, not lost, before New game deletes the slot.
void keep_bad_save() {
  const std::filesystem::path save = eng::platform::data_dir() / "save_game.json";
  if (!eng::platform::file_exists(save)) return;
  std::error_code ec;
  std::filesystem::rename(save, eng::platform::data_dir() / "save_game.json.bad", ec);
}

}  // namespace

void Session::_main_menu() {
  std::vector<DialogButton> buttons;
  if (game_.has_save)
    buttons.push_back({std::string(story::CONTINUE_BUTTON), [this] { _continue_game(); }});
  buttons.push_back({std::string(story::NEW_GAME_BUTTON), [this] { _new_game(); }});
  buttons.push_back({std::string(story::ABOUT_BUTTON), [this] { _about(); }});
  player->frozen = true;
  hud->show_dialog_buttons(std::string(story::GAME_TITLE), story::main_menu_body(), std::move(buttons));
}

// A plain dialog, but its closing button brings the main menu back: the session has not started,
// and play (or a save) from here would run on the empty start state.
void Session::_about() {
  sfx_.play("click", 1.0f, -10.0f);
  hud->show_dialog_buttons(std::string(story::GAME_TITLE), story::about_body(),
                           {{"تم", [this] { _main_menu(); }}});
}

void Session::_new_game() {
  game_.new_game();
  hud->set_area(game_.area_name);  // new_game changes it without an event
  hud->close_modal();
  player->teleport(SPAWN, glm::pi<float>());
  cam->set_yaw(0.0f);
  player->frozen = false;
  started = true;
  // Holds the position new_game set: the frame loop has not copied the player's yet.
  game_.save_game();
  _intro();
}

void Session::_intro() {
  if (intro_shown) return;
  intro_shown = true;
  hud->show_dialog(std::string(story::INTRO_TITLE), story::intro_body());
}

void Session::_continue_game() {
  if (!game_.load_game()) {
    keep_bad_save();
    _new_game();
    return;
  }
  hud->set_area(game_.area_name);  // load_game changes it without an event
  hud->close_modal();
  glm::vec3 pos = game_.player_pos;
  float yaw = game_.player_yaw;
  if (!over_ground(pos)) {
    pos = SPAWN;
    yaw = glm::pi<float>();
  } else if (pos.y < CONTINUE_MIN_HEIGHT) {
    pos.y = CONTINUE_LIFT;  // drops onto the ground instead of starting in it
  }
  player->teleport(pos, yaw);
  cam->set_yaw(yaw + glm::pi<float>());
  player->frozen = false;
  started = true;
  hud->toast(std::string(story::CONTINUED_TOAST));
}

void Session::_on_menu_action(const std::string& action) {
  if (action == "inventory")
    hud->open_inventory();
  else if (action == "notes")
    hud->open_notebook();
  else if (action == "map")
    hud->open_map();
  else if (action == "pause")
    hud->open_pause();
  else if (action == "main_menu")
    _leave_to_main_menu();
}

void Session::_leave_to_main_menu() {
  if (rebuild_requested_ || !tree()) return;
  if (started && !leave_without_save_ && !game_.save_game()) {
    // The progress in memory is all there is: stay, and let a second press leave anyway.
    leave_without_save_ = true;
    hud->toast(std::string(story::SAVE_FAILED_TOAST));
    return;
  }
  rebuild_requested_ = true;
  // Applied at the end of the frame, after the button's action, the toasts and the door tweens
  // have run their course for this frame.
  Game& game = game_;
  Sfx& sfx = sfx_;
  const SessionOptions options = options_;
  tree()->change_scene([&game, &sfx, options] { return std::make_unique<Session>(game, sfx, options); });
}

void Session::_on_puzzle_solved() {
  if (!started) return;
  game_.save_game();
  _refresh_objective();
}

void Session::_check_ending() {
  if (ending_done || !game_.is_solved("seals") || player->global_position().x >= ENDING_X) return;
  ending_done = true;
  game_.save_game();
  hud->show_ending(std::string(story::ENDING_TITLE),
                   story::ending_body(game_.solved_count(), game_.level, game_.xp));
}

void Session::_refresh_objective() {
  // The line depends on these alone; it is rebuilt only when one of them changes.
  int seals = 0;
  for (const char* id : {"seal_a", "seal_b", "seal_c"})
    if (game_.has_item(id)) ++seals;
  const std::uint64_t key = (ending_done ? 1u : 0u) | (game_.is_solved("seals") ? 2u : 0u) |
                            (game_.is_solved("cave_key") ? 4u : 0u) | (std::uint64_t(seals) << 3) |
                            (std::uint64_t(game_.solved_count()) << 8);
  if (key != objective_key_) {
    objective_key_ = key;
    objective_text_ = story::objective(game_, ending_done);
  }
  hud->set_objective(objective_text_);
}

}  // namespace game
