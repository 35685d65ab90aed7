#include "game/state/game.h"

#include <algorithm>
#include <utility>

#include "engine/platform/files.h"
#include "game/state/files.h"

namespace game {

namespace {

template <class Inventory>
auto find_item(Inventory& inventory, const std::string& id) {
  return std::find_if(inventory.begin(), inventory.end(),
                      [&](const InventoryEntry& e) { return e.id == id; });
}

}  // namespace

Game::Game(Sfx& sfx) : settings(default_settings()), sfx_(sfx) {
  load_settings();
  has_save = eng::platform::file_exists(save_path());
  folder_writable = saves_can_be_written();
}

// --- inventory -------------------------------------------------------------------------------

void Game::add_item(const std::string& id, const std::string& display_name, int count) {
  if (count <= 0) return;  // adding nothing must not leave an empty entry behind
  const std::string msg = "حصلت على: " + display_name;
  const auto it = find_item(inventory, id);
  if (it != inventory.end())
    it->count = int(std::min<long long>(Game::MAX_COUNT, (long long)it->count + count));
  else
    inventory.push_back({id, display_name, std::min(count, Game::MAX_COUNT)});
  inventory_changed.emit();
  toast.emit(msg);
}

bool Game::has_item(const std::string& id) const { return item_count(id) > 0; }

int Game::item_count(const std::string& id) const {
  const auto it = find_item(inventory, id);
  return it == inventory.end() ? 0 : it->count;
}

void Game::remove_item(const std::string& id, int count) {
  if (count <= 0) return;  // a negative removal must not add items
  const auto it = find_item(inventory, id);
  if (it == inventory.end()) return;
  it->count -= std::min(count, it->count);
  if (it->count <= 0) inventory.erase(it);
  inventory_changed.emit();
}

std::string Game::item_name(const std::string& id) const {
  const auto it = find_item(inventory, id);
  return it == inventory.end() ? id : it->name;
}

// --- notebook --------------------------------------------------------------------------------

void Game::add_note(const std::string& title, const std::string& body) {
  if (has_note(title)) return;  // the first body recorded under a title stays
  notes.push_back({title, body});
  const std::string msg = "دليل جديد في الدفتر: " + title;
  notes_changed.emit();
  toast.emit(msg);
}

bool Game::has_note(const std::string& title) const {
  return std::any_of(notes.begin(), notes.end(), [&](const Note& n) { return n.title == title; });
}

// --- solved set and experience ---------------------------------------------------------------

bool Game::is_solved(const std::string& id) const {
  const auto it = solved.find(id);
  return it != solved.end() && it->second;
}

void Game::solve(const std::string& id_in, const std::string& title_in, int reward) {
  if (is_solved(id_in)) return;
  // Copies: a handler may destroy the puzzle whose strings were passed in.
  const std::string id = id_in;        // NOLINT(performance-unnecessary-copy-initialization)
  const std::string title = title_in;  // NOLINT(performance-unnecessary-copy-initialization)
  solved[id] = true;
  add_xp(reward);
  puzzle_solved.emit(id, title);  // doors first, then the session, which saves
  toast.emit("لغز محلول: " + title);
}

int Game::solved_count() const {
  return int(std::count_if(solved.begin(), solved.end(), [](const auto& e) { return e.second; }));
}

void Game::add_xp(int amount) {
  // Experience never falls: a negative amount adds nothing, and the total stops at MAX_XP.
  const long long sum = (long long)xp + std::max(amount, 0);
  xp = int(std::clamp<long long>(sum, 0, Game::MAX_XP));
  const int new_level = xp / XP_PER_LEVEL + 1;
  if (new_level > level) {
    level = new_level;
    sfx_.play("levelup", 1.0f, 0.0f);
    toast.emit("مستوى جديد: " + std::to_string(level));
  }
  xp_changed.emit(xp, level);
}

// --- flags and area --------------------------------------------------------------------------

void Game::set_flag(const std::string& key, eng::Json value) { flags[key] = std::move(value); }

eng::Json Game::get_flag(const std::string& key, const eng::Json& fallback) const {
  const auto it = flags.find(key);
  return it == flags.end() ? fallback : it->second;
}

void Game::set_area(const std::string& name) {
  if (name == area_name) return;
  area_name = name;
  const std::string copy = area_name;  // a handler may set the area again
  area_changed.emit(copy);
}

}  // namespace game
