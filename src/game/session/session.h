#pragma once
// Session: the root of the game scene. At start-up it builds the world, the player `Adam`, the
// follow camera, the HUD with the touch controls inside it and the puzzles, wires their events,
// and opens the main menu. Once New game or Continue has started it, every frame routes the stick
// and the look drag, keeps position, heading and play time in Game, autosaves, shows the
// interaction prompt, names the area, watches for the ending and refreshes the objective line.
// Leaving to the main menu replaces the whole session with a fresh one; Game and Sfx stay.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/signal.h"
#include "engine/scene/node3d.h"
#include "engine/ui/touch_event.h"
#include "game/hud/map_canvas.h"
#include "game/session/ending_scene.h"
#include "game/session/input_actions.h"
#include "game/session/pad.h"
#include "game/world/spawn.h"

namespace game {

class Game;
class Sfx;
class World;
class Player;
class CameraRig;
class OccluderFade;
class Glints;
class HUD;
class TouchControls;
class Puzzle;

struct SessionOptions {
  std::optional<std::uint64_t>
      seed;  // a fixed random seed (tests, the driver); none: unpredictable
};

class Session : public eng::Node3D {
 public:
  static constexpr double AUTOSAVE_SECONDS = 25.0;
  static constexpr float ENDING_X = -42.0f;  // past the west gate
  static constexpr float CONTINUE_MIN_HEIGHT = 0.5f;
  static constexpr float CONTINUE_LIFT = spawn::DROP_HEIGHT;
  // A saved place with nothing to stand on this far beneath it (a save made in mid-air far up,
  // or a height written by hand) is not taken: the game goes on at the spawn instead.
  static constexpr float CONTINUE_MAX_DROP = 20.0f;
  static constexpr float RING_MARGIN = 3.0f;  // a place moved inside the ring stands this far in
  static constexpr int OBJECTIVE_REFRESH_FRAMES = 30;  // the nearest step looked for again
  static constexpr glm::vec3 SPAWN = spawn::DROP;
  // The thirteen named places the puzzles and secret rooms are built at.
  static const std::map<std::string, glm::vec3>& anchor_table();

  // Both services outlive every session.
  Session(Game& game, Sfx& sfx, SessionOptions options = {});
  ~Session() override;

  // Runs the start-up once the session is in a tree; later calls do nothing. A session put in
  // place by a scene change starts itself in its first frame update if nobody did so before.
  void start();
  bool is_built() const { return built_; }

  // Saves while a game runs (the app going to the background); false when nothing was written.
  [[nodiscard]] bool save_now();

  // Where Continue puts a saved place and heading: the place itself when the player can stand
  // there on ground he can reach from the spawn (inside the ring, or in the cave through its
  // mouth), lifted off the ground; otherwise the nearest free place on that ground (out before a
  // shut secret room's door, in from beyond the ring), or the spawn.
  void continue_place(glm::vec3& pos, float& yaw);

  // Desktop keys, beside the touch controls: a stick vector used while the touch stick rests, the
  // run key held, and the jump and interact keys.
  void set_key_move(glm::vec2 move) { key_move_ = move; }
  void set_key_run(bool held);
  void key_jump();
  void key_interact();
  // One press of a desktop key, as its binding in input_actions.h says (held keys steer through
  // set_key_move and set_key_run).
  using Key = game::Key;
  void key_pressed(Key key);
  // What a key or a gamepad button gives on its press.
  void act(InputAction action);
  // A look drag of the mouse's right button, in logical pixels; ignored while a dialog is open.
  void mouse_look(glm::vec2 drag);
  // Escape (and the gamepad's B or Back): closes the open dialog when it has a closing button,
  // otherwise opens the pause screen while a game runs. True when it did either.
  bool key_back();
  // Arrows, Tab, Enter in an open dialog: moves its visible focus or presses the focused control.
  bool key_nav(eng::ui::NavKey key);

  // The gamepad: a button pressed or released, an axis at a value in -1..1 (triggers 0..1).
  void pad_button(PadButton button, bool down);
  void pad_axis(PadAxis axis, float value);
  // The pad let go of everything (unplugged).
  void pad_release_all();

  // A screen whose shorter side is less than this is a phone's.
  static constexpr float PHONE_SHORT_SIDE_MM = 100;
  // The buzzes, where the device has them and the player has not turned them off.
  static constexpr int BUTTON_BUZZ_MS = 12;
  static constexpr int SOLVE_BUZZ_MS = 45;
  // Every stored setting into what it changes: master volume, look sensitivity and inversion, the
  // sun's shadow and the interface size; run on each change of Game's settings (the front end
  // takes the render settings from the same signal).
  void apply_settings();

  // The parts the start-up built; only after start().
  World& world() const { return *world_; }
  Player& player() const { return *player_; }
  CameraRig& camera() const { return *cam_; }
  // Fades what stands between the camera and the player.
  OccluderFade& occluders() const { return *occluders_; }
  Glints& glints() const { return *glints_; }
  HUD& hud() const { return *hud_; }
  TouchControls& touch() const { return *touch_; }
  // The puzzles by id.
  const std::map<std::string, Puzzle*>& puzzles() const { return puzzles_; }
  // Whether New game or Continue has begun play in this session.
  bool started() const { return started_; }
  // Whether the ending has been shown.
  bool ending_done() const { return ending_done_; }
  // The ending played as a scene: its phase and time.
  const EndingScene& ending_scene() const { return ending_; }

 protected:
  void process(double dt) override;

 private:
  void _buzz(int ms);
  // The interface size for this window and these settings (again whenever the window changes).
  void _fit_interface();
  // Start-up steps.
  void _connect_events();

  // The frame loop's steps after the routing.
  void _update_prompt();
  void _update_area();

  // Menus and story beats.
  void _main_menu();
  // The lasting line of a copy that cannot save (another copy holds the data folder, there is
  // none, or it cannot be written) and the mark of progress not kept, as they stand now.
  void _show_saving();
  // save_game, and what the player is told: the first of a run of failed saves shows a toast
  // (`tell`), and the mark stays until a save succeeds.
  bool _save(bool tell = true);
  void _about();
  void _new_game();
  // New game from the main menu: over a save, first a question naming what will be lost.
  void _ask_new_game();
  // Its confirmation: the save is copied to the backup, then New game.
  void _new_game_over_save();
  // The main menu's restore: the backup and the save change places, then Continue.
  void _restore_backup();
  void _continue_game();
  // Continue, after a load: doors, puzzles and rooms take on the loaded state, silently.
  void _restore_world();
  // Continue: a saved place off the reachable ground (beyond the ring and not in the cave) moves
  // to the nearest free place inside the ring, facing the square; one inside a solid (a house, a
  // shut door, the restored push block) moves to the nearest free place around it. True when
  // the place moved.
  bool _playable_place(glm::vec3& pos, float& yaw);
  // Whether a saved place lies so high that nothing is within CONTINUE_MAX_DROP beneath it.
  bool _far_above_ground(const glm::vec3& p);
  // Whether the player's capsule has room standing on the ground at (x, z).
  bool _free_at(float x, float z);
  void _intro();
  void _on_menu_action(const std::string& action);
  void _leave_to_main_menu();
  void _on_puzzle_solved();
  void _check_ending();
  void _refresh_objective();
  // What the map shows when it opens: the marks as they stand, the maze, where the objective
  // leads, the player and his facing.
  MapPlan _map_plan();

  Game& game_;
  Sfx& sfx_;
  SessionOptions options_;
  World* world_ = nullptr;
  Player* player_ = nullptr;
  CameraRig* cam_ = nullptr;
  OccluderFade* occluders_ = nullptr;
  Glints* glints_ = nullptr;
  HUD* hud_ = nullptr;
  TouchControls* touch_ = nullptr;
  std::map<std::string, Puzzle*> puzzles_;
  glm::vec2 key_move_{0.0f};
  float pad_axes_[PAD_AXES] = {};
  bool pad_held_[PAD_BUTTONS] = {};
  bool pad_run_ = false;
  glm::vec2 pad_nav_{0.0f};
  glm::vec2 mouse_look_{0.0f};  // the left stick's last push in a dialog, to move once a push
  void _update_run();
  bool started_ = false;
  bool ending_done_ = false;
  EndingScene ending_;
  double autosave_timer_ = 0.0;
  bool intro_shown_ = false;
  bool built_ = false;
  bool run_key_ = false;
  bool touch_running_ = false;
  bool leave_without_save_ = false;  // a failed save on the way out: the next request leaves
  bool rebuild_requested_ = false;
  bool unread_save_ = false;  // Continue could not read the save, which may still be whole
  std::string prompt_raw_;    // the target's prompt that prompt_text_ frames
  std::string prompt_text_;   // kept between frames, so an unchanged prompt allocates nothing
  std::string objective_text_;
  std::uint64_t objective_key_ = ~0ull;        // what the cached objective line was made from
  int objective_age_ = 0;                      // frames since the line was made
  std::optional<glm::vec2> objective_target_;  // where that line leads, ringed on the map
  std::vector<MapMark> marks_;                 // what the map and the objective guide to

  eng::Connection toast_conn_, solved_conn_, xp_conn_, area_conn_, blocking_conn_, menu_conn_;
  eng::Connection jump_conn_, interact_conn_, run_conn_, settings_conn_, prompt_conn_;
  eng::Connection window_conn_, button_conn_;
};

}  // namespace game
