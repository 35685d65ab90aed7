#pragma once
// Game: the player's progress (inventory, notebook, solved set, flags, experience, position, area,
// play time) and the settings, with the events the session relays to the HUD. Created once before
// the first session and kept for the whole run. Save and settings files live in the data dir.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/json.h"
#include "engine/core/signal.h"
#include "game/audio/sfx.h"
#include "game/state/files.h"

namespace game {

struct InventoryEntry {
  std::string id;
  std::string name;  // the display name given when the item was first added
  int count = 0;     // whole; an entry exists only while it is above 0
};

// What a saved game holds, told before it is given up.
struct SaveSummary {
  int level = 1;
  int xp = 0;
  int solved = 0;
  double playtime = 0.0;  // seconds
};

struct Note {
  std::string title;  // unique within the notebook
  std::string body;   // may hold the dialog markup
};

class Game {
 public:
  static constexpr int XP_PER_LEVEL = 200;
  static constexpr int MAX_XP = 1'000'000'000;
  static constexpr int MAX_LEVEL_LOADED = 1'000'000;
  static constexpr int MAX_COUNT = 1'000'000;
  static constexpr std::string_view START_AREA = "القرية المنسية";

  // Merges the settings file over the defaults (without applying them) and notes whether a save
  // exists; the save itself is read only by load_game.
  explicit Game(Sfx& sfx);
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Inventory: in the order the items were first added (after a load: by ascending id).
  void add_item(const std::string& id, const std::string& display_name, int count = 1);
  bool has_item(const std::string& id) const;
  int item_count(const std::string& id) const;
  void remove_item(const std::string& id, int count = 1);
  std::string item_name(const std::string& id) const;

  // Notebook.
  void add_note(const std::string& title, const std::string& body);
  bool has_note(const std::string& title) const;

  // Solved set and experience.
  bool is_solved(const std::string& id) const;
  void solve(const std::string& id, const std::string& title, int reward = 60);
  int solved_count() const;
  void add_xp(int amount);

  // Flags and area.
  void set_flag(const std::string& key, eng::Json value);
  eng::Json get_flag(const std::string& key, const eng::Json& fallback = false) const;
  void set_area(const std::string& name);

  // Save and settings files.
  [[nodiscard]] bool save_game();
  [[nodiscard]] bool load_game();
  void new_game();
  void delete_save();
  // The save file's progress as load_game would take it, without loading it; nothing when it is
  // missing or would be refused.
  static std::optional<SaveSummary> peek_save(const std::filesystem::path& path);
  // The settings: `settings` holds what the file held, unknown keys too. set_setting is the one
  // way to change one: stored, written whole (unless `write` is false: a slider still being
  // dragged), the sound applied, then settings_changed. save_settings writes the map as it is,
  // applies and signals too; apply_settings sets the sound's master volume alone.
  void load_settings();
  void set_setting(std::string_view key, eng::Json value, bool write = true);
  void save_settings();
  void apply_settings();

  // A vector, not a map: the bag lists items in the order first added. The save file keys them by
  // id, so after a load they come by ascending id.
  std::vector<InventoryEntry> inventory;
  std::vector<Note> notes;
  std::map<std::string, bool> solved;
  std::map<std::string, eng::Json> flags;
  int xp = 0;
  int level = 1;
  glm::vec3 player_pos{0.0f, 0.0f, 0.0f};
  float player_yaw = 0.0f;
  std::string area_name{START_AREA};
  double playtime = 0.0;
  bool has_save = false;
  // Whether the saves can reach the data folder: at creation, whether this copy holds the folder,
  // a probe write there went through and no folder stands at the save's name; true again after
  // any save that succeeded.
  bool folder_writable = false;
  // Whether the last save_game failed: the progress since the last good save is not kept.
  bool save_failing = false;
  // Why the last load_game failed (None after one that succeeded): Unreadable is a read error,
  // after which the file may well be whole; Refused, content that no load will ever take.
  ReadFailure load_failure = ReadFailure::None;
  std::map<std::string, eng::Json> settings;

  eng::Signal<> inventory_changed;
  eng::Signal<> notes_changed;
  eng::Signal<const std::string&, const std::string&> puzzle_solved;  // id, title
  eng::Signal<int, int> xp_changed;                                   // xp, level
  eng::Signal<const std::string&> toast;                              // msg
  eng::Signal<const std::string&> area_changed;                       // name
  // A setting changed: the session, the renderer's owner and the settings screen read them anew.
  eng::Signal<> settings_changed;

 private:
  Sfx& sfx_;
};

}  // namespace game
