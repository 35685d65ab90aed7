#pragma once
// The game's two files in the per-user data directory, and how either is read: the top-level
// JSON object of a file that is present, sane and an object, or nothing.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/json.h"

namespace game {

// The names the data directory is filed under: ~/.local/share/qarmandis/qarmandis/ on Linux.
inline constexpr std::string_view DATA_DIR_ORG = "qarmandis";
inline constexpr std::string_view DATA_DIR_APP = "qarmandis";

inline constexpr std::string_view SAVE_FILE_NAME = "save_game.json";
inline constexpr std::string_view SETTINGS_FILE_NAME = "settings.json";
// An unreadable save is kept aside under its own name with this added.
inline constexpr std::string_view BAD_SAVE_SUFFIX = ".bad";
inline constexpr double DEFAULT_VOLUME = 0.8;

// Files the data directory under the game's names; a program calls it before Game exists.
void use_game_data_dir();

std::filesystem::path save_path();
std::filesystem::path settings_path();
std::filesystem::path bad_save_path();

// Nothing when the file is missing, unreadable, over a megabyte, absurdly nested or not an object.
[[nodiscard]] std::optional<eng::Json> read_json_object(const std::filesystem::path& path);
// Whether text that the game's writers made (a JSON object, finite numbers) is one that
// read_json_object would take: within its size and nesting limits. The writers check with it, so
// that they never write a file the readers refuse.
[[nodiscard]] bool fits_file_limits(std::string_view text);

// What the settings hold before the file is merged over them.
std::map<std::string, eng::Json> default_settings();

}  // namespace game
