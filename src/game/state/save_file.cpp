// The save file: what save_game writes, what load_game accepts, and starting afresh.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <utility>

#include "engine/platform/files.h"
#include "game/state/files.h"
#include "game/state/game.h"
#include "game/world/spawn.h"

namespace game {

namespace {

constexpr double MAX_COORD = 1e6;     // metres or radians; keeps a float cast in range
constexpr double MAX_PLAYTIME = 1e9;  // seconds; keeps whatever formats it in range

// Clamping before the cast keeps a huge or negative number from overflowing it.
int whole(double v, int lo, int hi) {
  return int(std::trunc(std::clamp(v, double(lo), double(hi))));
}

// A float as the double of its shortest decimal form, so 1.4f is saved as 1.4, not 1.39999997;
// an integer whose digits outrun that form is kept whole where writing it out is no longer.
double json_real(float v) {
  if (!std::isfinite(v))
    return 0.0;  // a non-finite value would be written as null and reject the file
  char buf[32];
  int digits = 1;  // the fewest significant digits that read back as the same float
  for (; digits < 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, double(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  if (digits == 9) std::snprintf(buf, sizeof buf, "%.8e", double(v));
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  if (exponent >= digits - 1) {
    const int whole_length = exponent + 1;
    const int exponent_length = digits + (digits > 1 ? 1 : 0) + (exponent >= 100 ? 5 : 4);
    if (whole_length <= exponent_length) return double(v);
  }
  return std::strtod(buf, nullptr);
}

// The progress read from a save file, held apart until the whole file has been checked.
struct Progress {
  std::vector<InventoryEntry> inventory;
  std::vector<Note> notes;
  std::map<std::string, bool> solved;
  std::map<std::string, eng::Json> flags;
  int xp = 0;
  int level = 1;
  std::optional<glm::vec3> player_pos = glm::vec3(0.0f, 1.2f, 0.0f);  // nothing: keep the current
  float player_yaw = 0.0f;
  std::string area_name{Game::START_AREA};
  double playtime = 0.0;
};

// Each reader leaves its default when the key is absent and returns false on a wrong type.

bool read_number(const eng::Json& root, const char* key, double& out) {
  const auto it = root.find(key);
  if (it == root.end()) return true;
  if (!it->is_number()) return false;
  out = it->get<double>();
  return std::isfinite(out);
}

bool read_inventory(const eng::Json& root, std::vector<InventoryEntry>& out) {
  const auto it = root.find("inventory");
  if (it == root.end()) return true;
  if (!it->is_object()) return false;
  for (const auto& item : it->items()) {  // a JSON object iterates by ascending key
    const eng::Json& entry = item.value();
    if (!entry.is_object()) return false;
    const auto count = entry.find("count");
    const auto name = entry.find("name");
    if (count == entry.end() || !count->is_number()) return false;
    if (name == entry.end() || !name->is_string()) return false;
    const int n = whole(count->get<double>(), 0, Game::MAX_COUNT);
    if (n <= 0) continue;  // an empty entry would make has_item lie and add_item start from below 1
    out.push_back({item.key(), name->get<std::string>(), n});
  }
  return true;
}

bool read_notes(const eng::Json& root, std::vector<Note>& out) {
  const auto it = root.find("notes");
  if (it == root.end()) return true;
  if (!it->is_array()) return false;
  std::unordered_set<std::string_view> titles;
  for (const eng::Json& note : *it) {
    if (!note.is_object()) return false;
    const auto title = note.find("title");
    const auto body = note.find("body");
    if (title == note.end() || !title->is_string()) return false;
    if (body == note.end() || !body->is_string()) return false;
    const std::string& t = title->get_ref<const std::string&>();
    if (!titles.insert(t).second) continue;  // titles stay unique: the first one recorded wins
    out.push_back({t, body->get<std::string>()});
  }
  return true;
}

bool read_solved(const eng::Json& root, std::map<std::string, bool>& out) {
  const auto it = root.find("solved");
  if (it == root.end()) return true;
  if (!it->is_object()) return false;
  for (const auto& item : it->items())
    if (item.value().is_boolean() && item.value().get<bool>()) out[item.key()] = true;
  return true;
}

bool read_flags(const eng::Json& root, std::map<std::string, eng::Json>& out) {
  const auto it = root.find("flags");
  if (it == root.end()) return true;
  if (!it->is_object()) return false;
  for (const auto& item : it->items()) out[item.key()] = item.value();
  return true;
}

// Only an array of exactly three is a position; any other shape keeps the current one.
bool read_player_pos(const eng::Json& root, std::optional<glm::vec3>& out) {
  const auto it = root.find("player_pos");
  if (it == root.end()) return true;
  if (!it->is_array() || it->size() != 3) {
    out.reset();
    return true;
  }
  glm::vec3 p;
  for (int i = 0; i < 3; ++i) {
    const eng::Json& c = (*it)[std::size_t(i)];
    if (!c.is_number()) return false;
    p[i] = float(std::clamp(c.get<double>(), -MAX_COORD, MAX_COORD));
  }
  out = p;
  return true;
}

bool read_progress(const eng::Json& root, Progress& p) {
  if (!read_inventory(root, p.inventory) || !read_notes(root, p.notes) ||
      !read_solved(root, p.solved) || !read_flags(root, p.flags) ||
      !read_player_pos(root, p.player_pos))
    return false;
  double xp = 0.0, level = 1.0, yaw = 0.0, playtime = 0.0;
  if (!read_number(root, "xp", xp) || !read_number(root, "level", level) ||
      !read_number(root, "player_yaw", yaw) || !read_number(root, "playtime", playtime))
    return false;
  p.xp = whole(xp, 0, Game::MAX_XP);
  p.level = whole(level, 1, Game::MAX_LEVEL_LOADED);  // stored, not derived from xp
  p.player_yaw = float(std::clamp(yaw, -MAX_COORD, MAX_COORD));
  p.playtime = std::clamp(playtime, 0.0, MAX_PLAYTIME);
  const auto area = root.find("area_name");
  if (area != root.end()) {
    if (!area->is_string()) return false;
    p.area_name = area->get<std::string>();
  }
  return true;
}

}  // namespace

// --- save file -------------------------------------------------------------------------------

bool Game::save_game() {
  eng::Json inv = eng::Json::object();
  for (const InventoryEntry& e : inventory) {
    if (e.count <= 0) continue;
    eng::Json entry = eng::Json::object();
    entry["count"] = e.count;
    entry["name"] = e.name;
    inv[e.id] = std::move(entry);
  }
  eng::Json notebook = eng::Json::array();
  for (const Note& n : notes) {
    eng::Json note = eng::Json::object();
    note["title"] = n.title;
    note["body"] = n.body;
    notebook.push_back(std::move(note));
  }
  eng::Json solved_set = eng::Json::object();
  for (const auto& [id, done] : solved)
    if (done) solved_set[id] = true;
  eng::Json flag_map = eng::Json::object();
  for (const auto& [key, value] : flags) flag_map[key] = value;

  eng::Json root = eng::Json::object();
  root["version"] = 1;
  root["inventory"] = std::move(inv);
  root["notes"] = std::move(notebook);
  root["solved"] = std::move(solved_set);
  root["flags"] = std::move(flag_map);
  root["xp"] = xp;
  root["level"] = level;
  root["player_pos"] =
      eng::Json::array({json_real(player_pos.x), json_real(player_pos.y), json_real(player_pos.z)});
  root["player_yaw"] = json_real(player_yaw);
  root["area_name"] = area_name;
  root["playtime"] = std::isfinite(playtime) ? playtime : 0.0;

  // Never a file that load_game would refuse, such as one grown past the reader's limit because
  // short numbers loaded from it (1e5) are written out in full (100000.0): the previous save is
  // kept, and the failure is the caller's to report. Every key has the type the reader wants and
  // every number is finite, so the limits are all that is left to check.
  const std::string text = eng::dump_json(root);
  // Atomic: a failed or interrupted write keeps the previous save whole.
  save_failing = !fits_file_limits(text) || !eng::platform::write_file_atomic(save_path(), text);
  if (save_failing) return false;
  has_save = true;
  folder_writable = true;
  return true;
}

std::optional<SaveSummary> Game::peek_save(const std::filesystem::path& path) {
  const std::optional<eng::Json> root = read_json_object(path);
  Progress p;
  if (!root || !read_progress(*root, p)) return std::nullopt;
  SaveSummary s;
  s.level = p.level;
  s.xp = p.xp;
  for (const auto& [id, done] : p.solved) s.solved += done ? 1 : 0;
  s.playtime = p.playtime;
  return s;
}

bool Game::load_game() {
  const std::optional<eng::Json> root = read_json_object(save_path(), &load_failure);
  if (!root) return false;
  Progress p;
  if (!read_progress(*root, p)) {
    load_failure = ReadFailure::Refused;
    return false;  // nothing has changed yet
  }

  inventory = std::move(p.inventory);
  notes = std::move(p.notes);
  solved = std::move(p.solved);
  flags = std::move(p.flags);
  xp = p.xp;
  level = p.level;
  if (p.player_pos) player_pos = *p.player_pos;
  player_yaw = p.player_yaw;
  area_name = std::move(p.area_name);
  playtime = p.playtime;

  inventory_changed.emit();
  notes_changed.emit();
  xp_changed.emit(xp, level);
  return true;
}

void Game::new_game() {
  inventory.clear();
  notes.clear();
  solved.clear();
  flags.clear();
  xp = 0;
  level = 1;
  playtime = 0.0;
  area_name = START_AREA;
  player_pos = spawn::SAVED;
  player_yaw = spawn::YAW;
  // A save that cannot be removed stays on disk until the next save replaces it.
  if (eng::platform::file_exists(save_path())) (void)eng::platform::delete_file(save_path());
  has_save = false;
  inventory_changed.emit();
  notes_changed.emit();
  xp_changed.emit(xp, level);
}

void Game::delete_save() {
  // A save that cannot be removed stays on disk until the next save replaces it.
  if (eng::platform::file_exists(save_path())) (void)eng::platform::delete_file(save_path());
  has_save = false;
}

}  // namespace game
