#include "game/state/files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/platform/files.h"

namespace game {

namespace {

constexpr std::size_t MAX_FILE_BYTES = std::size_t(1) << 20;  // a real save is a few kilobytes
constexpr int MAX_FILE_DEPTH = 32;                            // a real save nests three deep

}  // namespace

void use_game_data_dir() {
  eng::platform::set_app_name(std::string(DATA_DIR_ORG), std::string(DATA_DIR_APP));
}

namespace {

// A name in the data directory; none while there is no data directory, so that nothing lands in
// the working directory instead.
std::filesystem::path data_file(std::string_view name) {
  const std::filesystem::path& dir = eng::platform::data_dir();
  return dir.empty() ? std::filesystem::path() : dir / name;
}

}  // namespace

std::filesystem::path save_path() { return data_file(SAVE_FILE_NAME); }
std::filesystem::path settings_path() { return data_file(SETTINGS_FILE_NAME); }
std::filesystem::path backup_save_path() { return data_file(BACKUP_SAVE_FILE_NAME); }

bool back_up_save() {
  const std::filesystem::path save = save_path(), backup = backup_save_path();
  if (save.empty()) return false;
  const std::optional<std::string> bytes = eng::platform::read_file(save, MAX_FILE_BYTES * 4);
  return bytes && eng::platform::write_file_atomic(backup, *bytes);
}

std::filesystem::path bad_save_path(int n) {
  std::string name(SAVE_FILE_NAME);
  if (n > 1) (name += '.') += std::to_string(n);  // not "." + …: GCC 12 warns on it wrongly
  return data_file(name += BAD_SAVE_SUFFIX);
}

namespace {

// Every name taken: the set-aside saves (regular files only) beyond the newest KEPT_BAD_SAVES go,
// oldest first by their last change, so that a name comes free. False when none could go.
bool prune_bad_saves() {
  std::vector<std::pair<long long, int>> files;  // (modified, in ns; n)
  for (int n = 1; n <= MAX_BAD_SAVES; ++n) {
    struct stat st {};
    if (::lstat(bad_save_path(n).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      files.push_back({(long long)st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec, n});
  }
  if (files.size() <= std::size_t(KEPT_BAD_SAVES)) return false;
  std::sort(files.begin(), files.end());
  bool freed = false;
  for (std::size_t i = 0; i + std::size_t(KEPT_BAD_SAVES) < files.size(); ++i)
    freed = eng::platform::delete_file(bad_save_path(files[i].second)) || freed;
  return freed;
}

// Moves `from` to the first free one of the set-aside names (see set_save_aside).
bool set_aside(const std::filesystem::path& from) {
  for (int round = 0; round < 2; ++round) {
    for (int n = 1; n <= MAX_BAD_SAVES; ++n) {
      bool taken = false;
      if (eng::platform::rename_no_replace(from, bad_save_path(n), &taken)) return true;
      if (!taken) return false;  // the move itself failed: trying other names would not help
    }
    if (round == 0 && !prune_bad_saves()) return false;
  }
  return false;
}

}  // namespace

bool set_save_aside() {
  const std::filesystem::path save = save_path();
  return !save.empty() && set_aside(save);
}

bool restore_backup() {
  namespace p = eng::platform;
  const std::filesystem::path save = save_path(), backup = backup_save_path(),
                              swap = data_file(SWAP_SAVE_FILE_NAME);
  if (save.empty()) return false;
  // A swap left by a restore cut short (a page closed before its files were kept) holds a game:
  // it goes back where the cut left a gap, or is kept aside when both still stand.
  if (p::file_exists(swap)) {
    const bool put_back = !p::file_exists(save)     ? p::rename_no_replace(swap, save)
                          : !p::file_exists(backup) ? p::rename_no_replace(swap, backup)
                                                    : set_aside(swap);
    if (!put_back) return false;
  }
  if (!p::file_exists(backup)) return false;
  // Copies, never moves: at every step each game stands whole in some file, and the swap holds
  // the current one until the end. (In the browser's files a move was seen to leave the old name
  // standing, so that the next move was refused.)
  const std::optional<std::string> restored = p::read_file(backup, MAX_FILE_BYTES * 4);
  if (!restored) return false;
  const std::optional<std::string> current =
      p::file_exists(save) ? p::read_file(save, MAX_FILE_BYTES * 4) : std::nullopt;
  if (p::file_exists(save) && !current) return false;
  if (current && !p::write_file_atomic(swap, *current)) return false;
  if (!p::write_file_atomic(save, *restored)) return false;  // the swap still holds the current
  if (current) {
    // The game that was current is the backup now; should this write fail it stays whole under
    // the swap name, and the restore has still happened.
    if (!p::write_file_atomic(backup, *current)) return true;
  } else if (!p::delete_file(backup)) {
    return true;
  }
  (void)p::delete_file(swap);
  return true;
}

bool backup_to_restore() {
  namespace p = eng::platform;
  return p::file_exists(backup_save_path()) || p::file_exists(data_file(SWAP_SAVE_FILE_NAME));
}

bool saves_can_be_written() {
  if (!eng::platform::data_dir_writable()) return false;
  std::error_code ec;
  return !std::filesystem::is_directory(std::filesystem::symlink_status(save_path(), ec));
}

// The file's top-level object, or nothing when it is missing, unreadable, absurd or not an object.
std::optional<eng::Json> read_json_object(const std::filesystem::path& path, ReadFailure* why) {
  ReadFailure ignored;
  ReadFailure& failure = why ? *why : ignored;
  eng::platform::ReadError error = eng::platform::ReadError::None;
  const std::optional<std::string> text = eng::platform::read_file(path, MAX_FILE_BYTES, &error);
  if (!text) {
    using eng::platform::ReadError;
    failure = error == ReadError::Missing    ? ReadFailure::Missing
              : error == ReadError::TooLarge ? ReadFailure::Refused
                                             : ReadFailure::Unreadable;
    return std::nullopt;
  }
  std::optional<eng::Json> value = eng::parse_json(*text, {MAX_FILE_BYTES, MAX_FILE_DEPTH});
  if (!value || !value->is_object()) {
    failure = ReadFailure::Refused;
    return std::nullopt;
  }
  failure = ReadFailure::None;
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
