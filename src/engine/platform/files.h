#pragma once
// Files in the per-user data directory, and the program's asset directory.
// Writes are atomic: a temporary file beside the target is written, flushed and renamed over it,
// so a crash or a full disk mid-write leaves the previous file whole.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eng::platform {

// The per-user data directory (SDL_GetPrefPath), created on first use. Tests point it elsewhere.
const std::filesystem::path& data_dir();
void set_data_dir(std::filesystem::path dir);
// The organisation and program names the data directory is filed under; the program gives them
// before data_dir() is first used. Without them it is userdata/ in the working directory.
void set_app_name(std::string org, std::string app);

// Where fonts/ and audio/ live: beside the program unless set otherwise.
const std::filesystem::path& asset_dir();
void set_asset_dir(std::filesystem::path dir);

[[nodiscard]] bool file_exists(const std::filesystem::path& path);
// The whole file, or nothing when it is missing, unreadable, or larger than max_bytes.
[[nodiscard]] std::optional<std::string> read_file(const std::filesystem::path& path,
                                                   std::size_t max_bytes = std::size_t(-1));
// Replaces the file whole or not at all; false when the new content did not fully reach the disk.
[[nodiscard]] bool write_file_atomic(const std::filesystem::path& path, std::string_view content);
// True when the file is gone afterwards (also when it never existed).
[[nodiscard]] bool delete_file(const std::filesystem::path& path);

// Told the path after every write_file_atomic that succeeded and every delete_file that removed a
// file, so a program whose files live in memory (the browser's) can persist them; empty: nobody.
using WriteListener = std::function<void(const std::filesystem::path&)>;
void set_write_listener(WriteListener listener);

namespace testing {
// Makes the next writes fail after `bytes` bytes of content (as a full disk would); -1 turns it off.
void fail_writes_after(long long bytes);
}  // namespace testing

}  // namespace eng::platform
