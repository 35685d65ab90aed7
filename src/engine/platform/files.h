#pragma once
// Files in the per-user data directory, and the program's asset directory.
// Writes are atomic: a temporary file of its own name beside the target is made exclusively
// (never through a link), written, flushed and renamed over the target, so a crash or a full disk
// mid-write leaves the previous file whole and two writers never share a temporary file.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eng::platform {

// The per-user data directory (SDL_GetPrefPath), created on first use. Tests point it elsewhere.
// Empty when it could not be made (data_dir_access() is then Missing): nothing is kept.
const std::filesystem::path& data_dir();
// Points the data directory elsewhere; a lock claimed on the previous one is let go.
void set_data_dir(std::filesystem::path dir);
// The organisation and program names the data directory is filed under; the program gives them
// before data_dir() is first used. Without them there is no data directory.
void set_app_name(std::string org, std::string app);

// Whether this copy of the program may keep its files in the data directory.
enum class DataDirAccess {
  Open,      // it may (after claim_data_dir: it alone)
  Busy,      // another copy holds the directory: this one reads but never writes there
  Missing,   // the directory could not be made: nothing is read or written
  Unlocked,  // its lock could not be had (a folder that cannot be written, say): this copy
             // reads but never writes there, since it could not know itself alone
};
// The lock file in the data directory that one copy of the program at a time holds.
inline constexpr std::string_view LOCK_FILE_NAME = ".lock";
// What stands at the lock file's name and is not a regular file is moved aside under this name
// (numbered after the first: .lock.2.aside, ...); a link there is removed, never followed.
inline constexpr std::string_view LOCK_ASIDE_SUFFIX = ".aside";
// Takes the data directory for this copy alone, by a lock on its lock file held until the
// directory changes or the program ends; Busy when another copy holds it, Unlocked when the lock
// cannot be had at all. A lock file that is not one (a folder, a link, a file of another user's
// that cannot even be read) is put right first, one copy at a time and never through a link;
// one that can be read but not written serves as it is. Once the lock is held, temporary files
// an interrupted write left behind are removed, and a probe file is written through
// write_file_atomic and removed, so that data_dir_writable() tells at once whether saves will
// reach the disk. Claiming again is harmless.
DataDirAccess claim_data_dir();
DataDirAccess data_dir_access();
// Why the data directory is Missing, Unlocked or not writable (the system's words), for a
// message on standard error.
const std::string& data_dir_problem();
// After claim_data_dir: whether this copy holds the directory and a probe write there went
// through. False before the claim.
bool data_dir_writable();
// The name of the probe file claim_data_dir writes and removes.
inline constexpr std::string_view PROBE_FILE_NAME = ".write-check";

// Where fonts/ and audio/ live: beside the program unless set otherwise.
const std::filesystem::path& asset_dir();
void set_asset_dir(std::filesystem::path dir);

[[nodiscard]] bool file_exists(const std::filesystem::path& path);

// Why read_file gave nothing.
enum class ReadError {
  None,
  Missing,   // no such file
  NotAFile,  // a folder, a pipe, a device or the like stands there
  TooLarge,  // larger than the limit
  Failed,    // the system could not read it (an I/O error, no permission, a file that changed)
};
// The whole file, or nothing when it is missing, not a regular file, unreadable, or larger than
// max_bytes; `why` (when given) says which. Only a regular file is opened: a pipe at the path
// never blocks the caller.
[[nodiscard]] std::optional<std::string> read_file(const std::filesystem::path& path,
                                                   std::size_t max_bytes = std::size_t(-1),
                                                   ReadError* why = nullptr);
// Replaces the file whole or not at all; false when the new content did not fully reach the disk,
// and for a file in a data directory that another copy holds (or whose lock could not be had).
[[nodiscard]] bool write_file_atomic(const std::filesystem::path& path, std::string_view content);
// Why the last write_file_atomic that failed did (the system's words); empty after one that
// succeeded.
const std::string& last_write_problem();
// True when the file is gone afterwards (also when it never existed).
[[nodiscard]] bool delete_file(const std::filesystem::path& path);
// Moves the file to `to` unless something (a file, a folder, a link) is there already, which is
// never replaced; false when it did not move, with `taken` (when given) telling whether that was
// because `to` was taken.
[[nodiscard]] bool rename_no_replace(const std::filesystem::path& from,
                                     const std::filesystem::path& to, bool* taken = nullptr);

// Told the path after every write_file_atomic that succeeded, every delete_file that removed a
// file and both paths of every rename_no_replace that moved one, so a program whose files live
// in memory (the browser's) can persist them; empty: nobody.
using WriteListener = std::function<void(const std::filesystem::path&)>;
void set_write_listener(WriteListener listener);

namespace testing {
// Makes the next writes fail after `bytes` bytes of content (as a full disk would); -1 turns it
// off.
void fail_writes_after(long long bytes);
// Makes the next `count` calls of read_file fail as an I/O error would (EIO); 0 turns it off.
void fail_next_reads(int count);
}  // namespace testing

}  // namespace eng::platform
