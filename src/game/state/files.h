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
// The game a New game started over, byte for byte as it was saved: the main menu can bring it
// back. One is kept; a later New game over a save replaces it.
inline constexpr std::string_view BACKUP_SAVE_FILE_NAME = "save_game.backup.json";
// Where the two change places while a backup is brought back.
inline constexpr std::string_view SWAP_SAVE_FILE_NAME = "save_game.swap.json";
// A save the game refuses is kept aside under its own name with this added: the first as
// save_game.json.bad, later ones numbered, save_game.json.2.bad and on, none over another.
inline constexpr std::string_view BAD_SAVE_SUFFIX = ".bad";
inline constexpr int MAX_BAD_SAVES = 999;
// With every one of those names taken, all but the newest this many (by their last change) are
// removed to make room.
inline constexpr int KEPT_BAD_SAVES = 50;
inline constexpr double DEFAULT_VOLUME = 0.8;

// Files the data directory under the game's names; a program calls it before Game exists.
void use_game_data_dir();

// Empty while there is no data directory: nothing is read or written then.
std::filesystem::path save_path();
std::filesystem::path settings_path();
std::filesystem::path backup_save_path();
// Copies the save's bytes to the backup, replacing an older one; false when there is no save or
// the copy did not reach the disk whole (the older backup then stays).
[[nodiscard]] bool back_up_save();
// The backup becomes the save and the save (when there is one) the backup, each moved whole, so
// neither game is lost; false when there is no backup or a move failed (what had moved is moved
// back where it can be).
// A swap left by a restore that was cut short is put back first (or kept aside when both the
// save and the backup still stand).
[[nodiscard]] bool restore_backup();
// Whether there is a game to bring back: a backup, or the swap of a restore cut short.
[[nodiscard]] bool backup_to_restore();
// The n-th name a refused save is kept under (1: save_game.json.bad, 2: save_game.json.2.bad).
std::filesystem::path bad_save_path(int n = 1);
// Moves the save to the first free one of those names, never over a file kept earlier (with
// every name taken, the oldest beyond KEPT_BAD_SAVES are removed first); false when it could not
// be moved (it then stays where it is).
[[nodiscard]] bool set_save_aside();

// Whether a save can be written now: this copy holds the data folder, the probe write of its
// claim went through, and no folder stands at the save's name (which no write replaces).
[[nodiscard]] bool saves_can_be_written();

// Why a file gave no object: it is not there, it could not be read this time (an I/O error: the
// file may be whole), or its content was refused (not JSON, too large or deep, not an object).
enum class ReadFailure { None, Missing, Unreadable, Refused };

// Nothing when the file is missing, unreadable, over a megabyte, absurdly nested or not an object;
// `why` (when given) says which.
[[nodiscard]] std::optional<eng::Json> read_json_object(const std::filesystem::path& path,
                                                        ReadFailure* why = nullptr);
// Whether text that the game's writers made (a JSON object, finite numbers) is one that
// read_json_object would take: within its size and nesting limits. The writers check with it, so
// that they never write a file the readers refuse.
[[nodiscard]] bool fits_file_limits(std::string_view text);

// What the settings hold before the file is merged over them.
std::map<std::string, eng::Json> default_settings();

}  // namespace game
