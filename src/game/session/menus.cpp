// The session's dialogue with the player: the main menu, About, New game and Continue, the intro,
// the menu actions, the ending and the objective line.
#include <cmath>
#include <memory>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/vec2.hpp>

#include "engine/physics/physics_world.h"
#include "engine/platform/files.h"
#include "engine/scene/scene_tree.h"
#include "game/audio/sfx.h"
#include "game/hud/hud.h"
#include "game/player/camera_rig.h"
#include "game/player/player.h"
#include "game/puzzles/puzzle_kit.h"
#include "game/puzzles/reconcile.h"
#include "game/puzzles/seal_gate.h"
#include "game/puzzles/secret_room.h"
#include "game/session/guide.h"
#include "game/session/session.h"
#include "game/session/story.h"
#include "game/state/files.h"
#include "game/state/game.h"
#include "game/world/boundary.h"
#include "game/world/cave.h"
#include "game/world/door.h"
#include "game/world/util.h"
#include "game/world/world.h"

namespace game {

namespace {

// The ground the player can reach from the spawn: inside the boundary wall, or in the cave, whose
// mouth opens on the village. Everything else (beyond the wall, beside or on top of the cave) is
// shut off from it by the wall, the cave's rock and the shut gates.
bool reachable_ground(float x, float y, float z) {
  return std::hypot(x, z) <= Boundary::RING - 1.0f || in_cave(x, y, z);
}

}  // namespace

void Session::_show_saving() {
  std::string_view notice;
  switch (eng::platform::data_dir_access()) {
    case eng::platform::DataDirAccess::Busy:
      notice = story::ALREADY_RUNNING_NOTICE;
      break;
    case eng::platform::DataDirAccess::Missing:
      notice = story::NO_DATA_DIR_NOTICE;
      break;
    case eng::platform::DataDirAccess::Unlocked:
      notice = story::UNWRITABLE_NOTICE;
      break;
    case eng::platform::DataDirAccess::Open:
      if (!game_.folder_writable) notice = story::UNWRITABLE_NOTICE;
      break;
  }
  hud_->set_notice(std::string(notice));
  hud_->set_save_mark(started_ && game_.save_failing);
}

bool Session::_save(bool tell) {
  const bool was_failing = game_.save_failing;
  const bool ok = game_.save_game();
  // Where the lasting line already says that nothing is kept, no toast repeats it.
  if (!ok && !was_failing && tell && hud_->notice_text().empty())
    hud_->toast(std::string(story::SAVE_FAILED_TOAST));
  _show_saving();
  return ok;
}

void Session::_main_menu() {
  std::vector<DialogButton> buttons;
  if (game_.has_save)
    buttons.push_back({std::string(story::CONTINUE_BUTTON), [this] { _continue_game(); }});
  buttons.push_back({std::string(story::NEW_GAME_BUTTON), [this] { _ask_new_game(); }});
  if (backup_to_restore())
    buttons.push_back({std::string(story::RESTORE_BUTTON), [this] { _restore_backup(); }});
  buttons.push_back({std::string(story::ABOUT_BUTTON), [this] { _about(); }});
  player_->frozen = true;
  hud_->show_dialog_buttons(std::string(story::GAME_TITLE), story::main_menu_body(),
                            std::move(buttons));
}

// A plain dialog, but its closing button brings the main menu back: the session has not started,
// and play (or a save) from here would run on the empty start state.
void Session::_about() {
  sfx_.play("click", 1.0f, -10.0f);
  hud_->show_dialog_buttons(std::string(story::GAME_TITLE), story::about_body(),
                            {{"تم", [this] { _main_menu(); }, ButtonRole::Close}});
}

void Session::_ask_new_game() {
  // Nothing to lose: straight in.
  if (!eng::platform::file_exists(save_path())) {
    _new_game();
    return;
  }
  const bool replaces = eng::platform::file_exists(backup_save_path());
  hud_->show_dialog_buttons(
      std::string(story::NEW_GAME_QUESTION_TITLE),
      story::new_game_question(Game::peek_save(save_path()), replaces),
      {{std::string(story::NEW_GAME_CONFIRM), [this] { _new_game_over_save(); },
        ButtonRole::Confirm},
       {std::string(story::NEW_GAME_CANCEL), [this] { _main_menu(); }, ButtonRole::Cancel}});
}

void Session::_new_game_over_save() {
  // The game given up is kept whole first; without that copy nothing is wiped. (A copy that may
  // not write the folder deletes nothing there either.)
  if (eng::platform::data_dir_access() == eng::platform::DataDirAccess::Open &&
      eng::platform::file_exists(save_path()) && !back_up_save()) {
    hud_->toast(std::string(story::BACKUP_FAILED_TOAST));
    _main_menu();
    return;
  }
  _new_game();
  if (!started_) _main_menu();  // it would not begin over a save it could not keep aside
}

void Session::_restore_backup() {
  if (!restore_backup()) {
    hud_->toast(std::string(story::RESTORE_FAILED_TOAST));
    _main_menu();
    return;
  }
  game_.has_save = true;
  unread_save_ = false;  // the file Continue could not read is the backup now, kept whole
  _continue_game();
}

void Session::_new_game() {
  // A save this session could not read may still be whole: it is kept aside, never deleted; and
  // when it cannot be, New game does not begin over it. (A copy that may not write the folder
  // deletes nothing there anyway.)
  if (unread_save_ && eng::platform::data_dir_access() == eng::platform::DataDirAccess::Open &&
      eng::platform::file_exists(save_path()) && !set_save_aside()) {
    hud_->toast(std::string(story::SAVE_KEPT_TOAST));
    return;
  }
  unread_save_ = false;
  game_.new_game();
  hud_->set_area(game_.area_name);  // new_game changes it without an event
  hud_->close_modal();
  player_->teleport(SPAWN, glm::pi<float>());
  cam_->set_yaw(0.0f);
  player_->frozen = false;
  started_ = true;
  // Holds the position new_game set: the frame loop has not copied the player's yet.
  (void)_save();  // a failed save leaves none yet; the autosave tries again
  _intro();
}

void Session::_intro() {
  if (intro_shown_) return;
  intro_shown_ = true;
  hud_->show_dialog(std::string(story::INTRO_TITLE), story::intro_body());
}

void Session::_continue_game() {
  if (!game_.load_game()) {
    switch (game_.load_failure) {
      case ReadFailure::Missing:  // gone since the menu was made: nothing to lose
        _new_game();
        return;
      case ReadFailure::Refused:  // no load will take it: kept aside under a name of its own
        if (set_save_aside()) {
          _new_game();
          return;
        }
        unread_save_ = true;
        hud_->toast(std::string(story::SAVE_KEPT_TOAST));
        return;
      default:  // a read error: the file may be whole, so it stays, and so does the main menu
        unread_save_ = true;
        hud_->toast(std::string(story::SAVE_UNREADABLE_TOAST));
        return;
    }
  }
  hud_->set_area(game_.area_name);  // load_game changes it without an event
  hud_->close_modal();
  _restore_world();
  glm::vec3 pos = game_.player_pos;
  float yaw = game_.player_yaw;
  continue_place(pos, yaw);
  player_->teleport(pos, yaw);
  cam_->set_yaw(yaw + glm::pi<float>());
  player_->frozen = false;
  started_ = true;
  _show_saving();
  hud_->toast(std::string(story::CONTINUED_TOAST));
}

void Session::continue_place(glm::vec3& pos, float& yaw) {
  // A place off the ground's edge or beneath it (a save made while falling off the edge) would
  // fall for ever: Continue starts at the village spawn instead.
  if (!World::over_ground(pos) || _far_above_ground(pos)) {
    pos = SPAWN;
    yaw = glm::pi<float>();
  } else if (!_playable_place(pos, yaw) && pos.y < CONTINUE_MIN_HEIGHT) {
    pos.y = CONTINUE_LIFT;  // drops onto the ground instead of starting in it
  }
}

void Session::_restore_world() {
  // The loaded game made whole first, so that what the world takes on can be finished.
  reconcile_loaded_game(game_);
  // In scene order: the gate doors, the puzzles in roster order, then the rooms with their doors.
  std::vector<eng::Node*> todo{world_};
  while (!todo.empty()) {
    eng::Node* n = todo.back();
    todo.pop_back();
    if (!n) continue;
    if (auto* door = dynamic_cast<Door*>(n)) door->restore_open();
    if (auto* puzzle = dynamic_cast<Puzzle*>(n)) puzzle->restore(game_);
    if (auto* room = dynamic_cast<SecretRoom*>(n)) room->restore(game_);
    const auto& kids = n->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) todo.push_back(it->get());
  }
}

bool Session::_far_above_ground(const glm::vec3& p) {
  if (p.y < CONTINUE_MIN_HEIGHT) return false;  // on the ground, or in it: lifted, not moved
  eng::PhysicsWorld* physics = tree() ? tree()->service<eng::PhysicsWorld>() : nullptr;
  if (!physics) return false;
  eng::QueryFilter filter;
  filter.mask = LAYER_WORLD;
  return !physics->intersect_ray(p, p - glm::vec3(0.0f, CONTINUE_MAX_DROP, 0.0f), filter).collider;
}

bool Session::_free_at(float x, float z) {
  eng::PhysicsWorld* physics = tree() ? tree()->service<eng::PhysicsWorld>() : nullptr;
  if (!physics) return true;
  eng::QueryFilter filter;
  filter.mask = LAYER_WORLD;
  // Down a standing figure's height and back up, a little thinner than he is so that a wall
  // beside him is no hindrance. A sweep that starts inside a solid and leaves it does not see it
  // (one inside a house, from its roof down), so it is asked both ways.
  const float r = Player::RADIUS - 0.04f;
  const glm::vec3 head{x, Player::HEIGHT + 0.5f, z}, feet{x, r + 0.1f, z};
  return physics->cast_sphere(head, feet, r, filter) >= 1.0f &&
         physics->cast_sphere(feet, head, r, filter) >= 1.0f;
}

bool Session::_playable_place(glm::vec3& pos, float& yaw) {
  // Inside a secret room whose door the loaded game leaves shut: out before its door.
  for (const auto& child : world_->children())
    if (auto* room = dynamic_cast<SecretRoom*>(child.get());
        room && room->door && !room->door->is_open && room->encloses(pos)) {
      pos = room->doorstep();
      pos.y = CONTINUE_LIFT;
      yaw = room->doorstep_yaw();
      return true;
    }
  const float r = std::hypot(pos.x, pos.z);
  if (!reachable_ground(pos.x, pos.y, pos.z)) {
    const glm::vec2 dir = glm::vec2(pos.x, pos.z) / r;
    yaw = std::atan2(-dir.x, -dir.y);  // toward the square
    // Inward along the line to the square, the first free place.
    for (float d = Boundary::RING - RING_MARGIN; d > 0.0f; d -= 1.0f)
      if (_free_at(dir.x * d, dir.y * d)) {
        pos = {dir.x * d, CONTINUE_LIFT, dir.y * d};
        return true;
      }
    pos = SPAWN;
    yaw = glm::pi<float>();
    return true;
  }
  // A place up on something is left to the physics; one on the ground must have room.
  if (pos.y >= CONTINUE_MIN_HEIGHT || _free_at(pos.x, pos.z)) return false;
  // Rings of growing radius around the saved place, the first free point on them.
  constexpr int DIRECTIONS = 16;
  for (float d = 0.5f; d <= 8.0f; d += 0.5f)
    for (int i = 0; i < DIRECTIONS; ++i) {
      const float a = glm::two_pi<float>() * float(i) / float(DIRECTIONS);
      const float x = pos.x + d * std::sin(a), z = pos.z + d * std::cos(a);
      if (!reachable_ground(x, 0.0f, z) || !_free_at(x, z)) continue;
      pos = {x, CONTINUE_LIFT, z};
      return true;
    }
  pos = SPAWN;
  yaw = glm::pi<float>();
  return true;
}

void Session::_on_menu_action(const std::string& action) {
  if (action == "inventory")
    hud_->open_inventory();
  else if (action == "notes")
    hud_->open_notebook();
  else if (action == "map")
    hud_->open_map();
  else if (action == "pause")
    hud_->open_pause();
  else if (action == "main_menu")
    _leave_to_main_menu();
}

void Session::_leave_to_main_menu() {
  if (rebuild_requested_ || !tree()) return;
  if (started_ && !leave_without_save_ && !_save(false)) {
    // The progress in memory is all there is: stay, and let a second press leave anyway.
    leave_without_save_ = true;
    hud_->toast(std::string(story::SAVE_FAILED_TOAST));
    return;
  }
  rebuild_requested_ = true;
  // Applied at the end of the frame, after the button's action, the toasts and the door tweens
  // have run their course for this frame.
  Game& game = game_;
  Sfx& sfx = sfx_;
  const SessionOptions options = options_;
  tree()->change_scene(
      [&game, &sfx, options] { return std::make_unique<Session>(game, sfx, options); });
}

void Session::_on_puzzle_solved() {
  if (!started_) return;
  _buzz(SOLVE_BUZZ_MS);
  (void)_save();  // a failed save keeps the previous one; the autosave tries again
  _refresh_objective();
}

void Session::_check_ending() {
  if (ending_done_ || !game_.is_solved("seals") || player_->global_position().x >= ENDING_X) return;
  ending_done_ = true;
  (void)_save();  // a failed save keeps the previous one; the autosave tries again
  // The texts open once the camera has turned to the desert and the picture has faded in.
  ending_.start(*cam_, *hud_, *touch_, *player_, [this] {
    hud_->show_ending(std::string(story::ENDING_TITLE),
                      story::ending_body(game_.solved_count(), game_.level, game_.xp));
  });
}

void Session::_refresh_objective() {
  // The line follows the progress, and the player's place for what lies nearest: it is made
  // again when the progress changes, and twice a second as he walks.
  int seals = 0, placed = 0;
  for (const char* id : SealGate::SEAL_IDS) {
    if (game_.has_item(id)) ++seals;
    if (game_.get_flag(SealGate::placed_flag(id)) == eng::Json(true)) ++placed;
  }
  const std::uint64_t key =
      (ending_done_ ? 1u : 0u) | (game_.is_solved("seals") ? 2u : 0u) |
      (game_.is_solved("cave_key") ? 4u : 0u) | (std::uint64_t(seals) << 3) |
      (std::uint64_t(placed) << 5) | (std::uint64_t(game_.solved_count()) << 8) |
      (std::uint64_t(game_.notes.size()) << 16) | (std::uint64_t(game_.inventory.size()) << 32);
  if (key != objective_key_ || ++objective_age_ >= OBJECTIVE_REFRESH_FRAMES) {
    objective_key_ = key;
    objective_age_ = 0;
    refresh_marks(marks_, game_);
    const glm::vec3 p = player_->global_position();
    Step step = next_step(game_, ending_done_, marks_, {p.x, p.z});
    objective_text_ = std::move(step.text);
    objective_target_ = step.target;
  }
  hud_->set_objective(objective_text_);
}

}  // namespace game
