#include "engine/platform/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace eng::platform {
namespace {

std::filesystem::path g_data_dir;
std::filesystem::path g_asset_dir;
std::string g_org, g_app;
long long g_fail_after = -1;
WriteListener g_write_listener;

void tell_listener(const std::filesystem::path& path) {
  if (g_write_listener) g_write_listener(path);
}

std::filesystem::path pref_path() {
  char* p = g_app.empty() ? nullptr : SDL_GetPrefPath(g_org.c_str(), g_app.c_str());
  if (!p) return std::filesystem::current_path() / "userdata";
  std::filesystem::path dir(p);
  SDL_free(p);
  return dir;
}

std::filesystem::path base_path() {
  char* p = SDL_GetBasePath();
  if (!p) return std::filesystem::current_path();
  std::filesystem::path dir(p);
  SDL_free(p);
  return dir;
}

// Writes all of `data` or reports failure; the simulated full disk stops after its byte budget.
bool write_all(int fd, std::string_view data) {
  std::size_t budget = data.size();
  bool simulated_full = false;
  if (g_fail_after >= 0 && std::size_t(g_fail_after) < budget) {
    budget = std::size_t(g_fail_after);
    simulated_full = true;
  }
  std::size_t done = 0;
  while (done < budget) {
    const ssize_t n = ::write(fd, data.data() + done, budget - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += std::size_t(n);
  }
  return !simulated_full;
}

}  // namespace

const std::filesystem::path& data_dir() {
  if (g_data_dir.empty()) g_data_dir = pref_path();
  std::error_code ec;
  std::filesystem::create_directories(g_data_dir, ec);
  return g_data_dir;
}

void set_data_dir(std::filesystem::path dir) { g_data_dir = std::move(dir); }

void set_app_name(std::string org, std::string app) {
  g_org = std::move(org);
  g_app = std::move(app);
}

const std::filesystem::path& asset_dir() {
  if (g_asset_dir.empty()) g_asset_dir = base_path();
  return g_asset_dir;
}

void set_asset_dir(std::filesystem::path dir) { g_asset_dir = std::move(dir); }

bool file_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > max_bytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  text.resize(std::size_t(size));
  in.read(text.data(), std::streamsize(size));
  if (std::size_t(in.gcount()) != size) return std::nullopt;
  // The file may have grown since it was measured: refuse rather than read past the limit.
  if (in.peek() != std::ifstream::traits_type::eof()) return std::nullopt;
  return text;
}

bool write_file_atomic(const std::filesystem::path& path, std::string_view content) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  const std::filesystem::path tmp = path.string() + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write_all(fd, content);
  ok = (::fsync(fd) == 0) && ok;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The folder is not synced: after a power cut the rename may be undone, which leaves the
  // previous file whole. At worst the last write is lost, never the file; and writes take half
  // the time.
  tell_listener(path);
  return true;
}

bool delete_file(const std::filesystem::path& path) {
  std::error_code ec;
  const bool removed = std::filesystem::remove(path, ec);
  const bool gone = !std::filesystem::exists(path, ec);
  if (removed && gone) tell_listener(path);
  return gone;
}

void set_write_listener(WriteListener listener) { g_write_listener = std::move(listener); }

namespace testing {
void fail_writes_after(long long bytes) { g_fail_after = bytes; }
}  // namespace testing

}  // namespace eng::platform
