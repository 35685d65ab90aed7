#include "game/state/files.h"

#include <cstddef>

#include "engine/platform/files.h"

namespace game {

namespace {

constexpr std::size_t MAX_FILE_BYTES = std::size_t(1) << 20;  // a real save is a few kilobytes
constexpr int MAX_FILE_DEPTH = 32;                            // a real save nests three deep

}  // namespace

void use_game_data_dir() {
  eng::platform::set_app_name(std::string(DATA_DIR_ORG), std::string(DATA_DIR_APP));
}

std::filesystem::path save_path() { return eng::platform::data_dir() / SAVE_FILE_NAME; }
std::filesystem::path settings_path() { return eng::platform::data_dir() / SETTINGS_FILE_NAME; }
std::filesystem::path bad_save_path() { return save_path() += BAD_SAVE_SUFFIX; }

// The file's top-level object, or nothing when it is missing, unreadable, absurd or not an object.
std::optional<eng::Json> read_json_object(const std::filesystem::path& path) {
  if (!eng::platform::file_exists(path)) return std::nullopt;
  const std::optional<std::string> text = eng::platform::read_file(path, MAX_FILE_BYTES);
  if (!text) return std::nullopt;
  std::optional<eng::Json> value = eng::parse_json(*text, {MAX_FILE_BYTES, MAX_FILE_DEPTH});
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

bool fits_file_limits(std::string_view text) {
  return eng::within_json_limits(text, {MAX_FILE_BYTES, MAX_FILE_DEPTH});
}

std::map<std::string, eng::Json> default_settings() {
  return {{"volume", DEFAULT_VOLUME},
          {"shadows", true},
          {"sensitivity", 1.0},
          {"invert_y", false},
          {"quality", 1}};
}

}  // namespace game
