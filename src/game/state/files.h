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

inline constexpr std::string_view SAVE_FILE_NAME = "save_game.json";
inline constexpr std::string_view SETTINGS_FILE_NAME = "settings.json";
inline constexpr double DEFAULT_VOLUME = 0.8;

std::filesystem::path save_path();
std::filesystem::path settings_path();

// Nothing when the file is missing, unreadable, over a megabyte, absurdly nested or not an object.
[[nodiscard]] std::optional<eng::Json> read_json_object(const std::filesystem::path& path);

// What the settings hold before the file is merged over them.
std::map<std::string, eng::Json> default_settings();

}  // namespace game
