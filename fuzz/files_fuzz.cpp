// Any bytes at all as the save file and as the settings file. For the save: a refused file changes
// no field, an accepted one leaves every value in its range, and what save_game then writes loads
// back as the same game and is written again the same. For the settings: the map is the defaults
// with the file's object merged over them, the volume applied stays in range, and what
// save_settings writes loads back the same. Any breach aborts with a message.
#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/audio/recording_device.h"
#include "engine/core/json.h"
#include "engine/platform/files.h"
#include "game/audio/sfx.h"
#include "game/state/files.h"
#include "game/state/game.h"

namespace {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "files_fuzz: %s\n", what);
  std::abort();
}

// The services once per process, over a data dir in memory where there is one (writes are
// flushed to the disk, and a run makes millions of them).
struct Services {
  std::filesystem::path root;
  eng::RecordingAudioDevice device;
  std::unique_ptr<game::Sfx> sfx;

  Services() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "qarm-fuzz-XXXXXX").string();
    require(::mkdtemp(tmpl.data()) != nullptr, "no temporary folder");
    root = tmpl;
    std::filesystem::create_directories(root / "data");
    eng::platform::set_data_dir(root / "data");
    sfx = std::make_unique<game::Sfx>(device, root / "no-audio");  // no sounds: none is needed
  }
  ~Services() {
    sfx.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

Services& services() {
  static Services s;
  return s;
}

void clear_files() {
  require(eng::platform::delete_file(game::save_path()), "the save cannot be removed");
  require(eng::platform::delete_file(game::settings_path()), "the settings cannot be removed");
}

void put(const std::filesystem::path& path, std::string_view bytes) {
  require(eng::platform::write_file_atomic(path, bytes), "the input cannot be written");
}

std::string contents(const std::filesystem::path& path) {
  const std::optional<std::string> text = eng::platform::read_file(path);
  require(text.has_value(), "a file cannot be read back");
  return *text;
}

// Every progress field, exactly (floats by their bits through the JSON doubles). The bag by id:
// a loaded bag comes in the file's order of ids, not in the order the items were first added.
eng::Json progress(const game::Game& g) {
  eng::Json inv = eng::Json::object();
  for (const game::InventoryEntry& e : g.inventory) inv[e.id] = {e.name, e.count};
  eng::Json notes = eng::Json::array();
  for (const game::Note& n : g.notes) notes.push_back({n.title, n.body});
  eng::Json flags = eng::Json::object();
  for (const auto& [k, v] : g.flags) flags[k] = v;
  return {{"inventory", inv},
          {"notes", notes},
          {"solved", g.solved},
          {"flags", flags},
          {"xp", g.xp},
          {"level", g.level},
          {"pos", {double(g.player_pos.x), double(g.player_pos.y), double(g.player_pos.z)}},
          {"yaw", double(g.player_yaw)},
          {"area", g.area_name},
          {"playtime", g.playtime},
          {"has_save", g.has_save}};
}

// A game part-way through, so that a refused file has something to leave alone.
void fill(game::Game& g) {
  g.add_item("seal_c", "ختم النجمة");
  g.add_item("bronze_key", "المفتاح الأثري", 2);
  g.add_note("ألواح الترتيب", "[b]اثنان[/b] ثم أربعة");
  g.solved["plates"] = true;
  g.set_flag("opened_seal_c", true);
  g.set_flag("visits", eng::Json::array({1, "two", 3.5}));
  g.xp = 430;
  g.level = 3;
  g.player_pos = {-8.25f, 1.4f, 12.5f};
  g.player_yaw = 2.75f;
  g.area_name = "ساحة القرية";
  g.playtime = 1234.5;
}

bool finite_within(double v, double limit) { return std::isfinite(v) && std::abs(v) <= limit; }

void check_ranges(const game::Game& g) {
  require(g.xp >= 0 && g.xp <= game::Game::MAX_XP, "xp out of range");
  require(g.level >= 1 && g.level <= game::Game::MAX_LEVEL_LOADED, "level out of range");
  for (std::size_t i = 0; i < g.inventory.size(); ++i) {
    const game::InventoryEntry& e = g.inventory[i];
    require(e.count >= 1 && e.count <= game::Game::MAX_COUNT, "an item count out of range");
    require(i == 0 || g.inventory[i - 1].id < e.id, "the inventory is not by ascending id");
  }
  for (std::size_t i = 0; i < g.notes.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      require(g.notes[i].title != g.notes[j].title, "two notes share a title");
  for (const auto& [id, done] : g.solved) require(done, "a solved entry that is not true");
  for (int i = 0; i < 3; ++i)
    require(finite_within(g.player_pos[i], 1e6), "a position out of range");
  require(finite_within(g.player_yaw, 1e6), "the yaw out of range");
  require(std::isfinite(g.playtime) && g.playtime >= 0.0 && g.playtime <= 1e9,
          "the play time out of range");
}

void fuzz_save(std::string_view bytes) {
  Services& s = services();
  clear_files();
  put(game::save_path(), bytes);
  game::Game g(*s.sfx);
  fill(g);
  const eng::Json before = progress(g);
  if (!g.load_game()) {
    require(progress(g) == before, "a refused save changed a field");
  } else {
    require(g.has_save == before["has_save"].get<bool>(), "load_game touched has_save");
    check_ranges(g);
  }

  // What the writer writes, the reader takes back whole, and it is written again the same.
  const std::string previous = contents(game::save_path());
  if (!g.save_game()) {
    require(contents(game::save_path()) == previous, "a refused write changed the file");
    return;
  }
  const std::string written = contents(game::save_path());
  game::Game again(*s.sfx);
  require(again.load_game(), "the save just written does not load");
  eng::Json want = progress(g), got = progress(again);
  require(got == want, "the save just written loads as another game");
  require(again.save_game() && contents(game::save_path()) == written,
          "the save is written differently twice");
}

void fuzz_settings(std::string_view bytes) {
  Services& s = services();
  clear_files();
  put(game::settings_path(), bytes);
  game::Game g(*s.sfx);
  std::map<std::string, eng::Json> want = game::default_settings();
  if (const std::optional<eng::Json> file = game::read_json_object(game::settings_path()))
    for (const auto& item : file->items()) want[item.key()] = item.value();
  require(g.settings == want, "the settings are not the defaults with the file over them");

  const std::string previous = contents(game::settings_path());
  g.save_settings();
  require(std::isfinite(s.device.master_gain_db) && s.device.master_gain_db >= -80.0f &&
              s.device.master_gain_db <= 0.0f,
          "the master gain out of range");
  const std::string written = contents(game::settings_path());
  (void)previous;
  game::Game again(*s.sfx);
  // Written, or refused with the previous file kept: either way the next start reads this map.
  require(again.settings == g.settings, "the settings just written load differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz_save(bytes);
  fuzz_settings(bytes);
  return 0;
}
