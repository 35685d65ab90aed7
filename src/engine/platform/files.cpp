#include "engine/platform/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

namespace eng::platform {
namespace {

struct DataDir {
  std::filesystem::path dir;
  bool resolved = false;  // dir (or its absence) is known
  DataDirAccess access = DataDirAccess::Open;
  std::string problem;
  int lock_fd = -1;
  bool writable = false;  // the probe write after the claim went through
};

DataDir g_data;
std::filesystem::path g_asset_dir;
std::string g_org, g_app;
std::string g_write_problem;
long long g_fail_after = -1;
int g_failing_reads = 0;
WriteListener g_write_listener;

void tell_listener(const std::filesystem::path& path) {
  if (g_write_listener) g_write_listener(path);
}

void release_lock() {
  if (g_data.lock_fd >= 0) ::close(g_data.lock_fd);  // closing lets the lock go
  g_data.lock_fd = -1;
}

// SDL makes the folder; nothing when there is no name to file it under or it cannot be made.
std::filesystem::path pref_path(std::string& problem) {
  if (g_app.empty()) {
    problem = "no program name to file the data directory under";
    return {};
  }
  char* p = SDL_GetPrefPath(g_org.c_str(), g_app.c_str());
  if (!p) {
    problem = SDL_GetError();
    return {};
  }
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

// Six letters or digits that no other writer is likely to draw, for a temporary file's name.
std::string random_tag() {
  static constexpr char ALPHABET[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<std::uint64_t> counter{0};
  static const std::uint64_t seed = [] {
    std::uint64_t s = std::uint64_t(::getpid()) << 32;
    s ^= std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
      std::random_device rd;
      s ^= (std::uint64_t(rd()) << 16) ^ rd();
    } catch (...) {
    }
    return s;
  }();
  std::uint64_t x = seed + 0x9e3779b97f4a7c15ull * ++counter;  // splitmix64
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  x ^= x >> 31;
  std::string tag(6, 'a');
  for (char& c : tag) {
    c = ALPHABET[x % (sizeof ALPHABET - 1)];
    x /= sizeof ALPHABET - 1;
  }
  return tag;
}

// The temporary files write_file_atomic makes: ".<name>.<six letters or digits>.tmp".
constexpr std::string_view TMP_SUFFIX = ".tmp";
std::string temp_name(const std::filesystem::path& target) {
  // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) on "." + a string.
  std::string name = ".";
  name += target.filename().string();
  name += '.';
  name += random_tag();
  name += TMP_SUFFIX;
  return name;
}
bool is_temp_name(const std::string& name) {
  if (name.size() < 1 + 1 + 1 + 6 + TMP_SUFFIX.size() || name[0] != '.') return false;
  if (!name.ends_with(TMP_SUFFIX)) return false;
  const std::size_t tag = name.size() - TMP_SUFFIX.size() - 6;
  if (name[tag - 1] != '.') return false;
  for (std::size_t i = tag; i < tag + 6; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Leftovers of writes that a crash cut off; only while this copy holds the directory.
void remove_stale_temps(const std::filesystem::path& dir) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    struct stat st {};
    if (is_temp_name(name) && ::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
      ::unlink(it->path().c_str());
  }
}

// Whether `path` names a file in the data directory while another copy holds it, or while this
// copy could not take its lock.
bool held_elsewhere(const std::filesystem::path& path) {
  if (g_data.access != DataDirAccess::Busy && g_data.access != DataDirAccess::Unlocked)
    return false;
  if (g_data.dir.empty()) return false;
  std::error_code ec;
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
  return std::filesystem::equivalent(parent, g_data.dir, ec) && !ec;
}

std::string system_words(int err) { return std::strerror(err); }

// Whether some process may hold a lock on this file, as /proc/locks lists them ("1: FLOCK
// ADVISORY  WRITE 123 fe:00:10952933 0 EOF": device, then inode). The inode alone is matched:
// on a layered file system the device listed is not the one stat gives. Where the list cannot
// be read the answer is yes: a lock that may be held is never taken away.
bool locked_by_anyone(const struct stat& st) {
  std::FILE* f = std::fopen("/proc/locks", "re");
  if (!f) return true;
  bool held = false;
  char line[256];
  while (!held && std::fgets(line, sizeof line, f)) {
    unsigned major_dev = 0, minor_dev = 0;
    unsigned long long inode = 0;
    // The device and inode are the first field of the form hex:hex:decimal.
    char* rest = nullptr;
    for (char* tok = ::strtok_r(line, " \t\n", &rest); tok;
         tok = ::strtok_r(nullptr, " \t\n", &rest))
      if (std::sscanf(tok, "%x:%x:%llu", &major_dev, &minor_dev, &inode) == 3) {
        held = inode == std::uint64_t(st.st_ino);
        break;
      }
  }
  std::fclose(f);
  return held;
}

// A lock file of this copy's own (RDWR) or one it may only read, which serves just as well: the
// lock is on the file, never in it. -1 with errno set when neither opens or the thing opened
// is not a regular file (ENOTSUP then).
int open_lock_file(const std::filesystem::path& lock, bool create) {
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  int fd = ::open(lock.c_str(), O_RDWR | flags | (create ? O_CREAT : 0), 0644);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    const int first = errno;
    fd = ::open(lock.c_str(), O_RDONLY | flags);
    if (fd < 0 && errno == ENOENT) errno = first;  // nothing there, and none can be made
  }
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = ENOTSUP;
    return -1;
  }
  return fd;
}

// Takes the data directory's own lock, so that one copy at a time puts its lock file right;
// true also where folders cannot be locked (the repair is then one copy's alone by luck).
bool lock_folder(int dir_fd) {
  for (int tries = 0; tries < 100; ++tries) {
    if (::flock(dir_fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return true;
    ::usleep(10'000);
  }
  return false;  // another copy has held it for a second: it is not putting a lock file right
}

// Puts right what stands at the lock file's name, under the folder's own lock, and opens the
// lock file: -1 when that cannot be done, with `problem` saying why, or HELD_ELSEWHERE.
constexpr int HELD_ELSEWHERE = -2;
int repair_lock_file(const std::filesystem::path& dir, const std::filesystem::path& lock,
                     std::string& problem) {
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    problem = dir.string() + ": " + system_words(errno);
    return -1;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }  // lets the folder's lock go
  } closer{dir_fd};
  if (!lock_folder(dir_fd)) {
    problem = dir.string() + ": another copy is busy with its lock file";
    return -1;
  }
  // Looked at again under the folder's lock: another copy may have put it right meanwhile.
  struct stat st {};
  if (::lstat(lock.c_str(), &st) == 0) {
    const int fd = open_lock_file(lock, false);
    if (fd >= 0) return fd;
    bool moved = false;
    if (S_ISLNK(st.st_mode)) {
      moved = ::unlink(lock.c_str()) == 0;  // the link goes, whatever it points at stays
    } else if (S_ISREG(st.st_mode) && locked_by_anyone(st)) {
      return HELD_ELSEWHERE;  // by a copy of another user's, whose file this one cannot open
    } else {
      for (int n = 1; n <= 9 && !moved; ++n) {
        std::string aside = lock.filename().string();
        if (n > 1) (aside += '.') += std::to_string(n);  // not "." + …: GCC 12 warns on it wrongly
        aside += LOCK_ASIDE_SUFFIX;
        moved = rename_no_replace(lock, dir / aside);
      }
    }
    if (!moved) {
      problem = lock.string() + ": cannot be moved aside: " + system_words(errno);
      return -1;
    }
  } else if (errno != ENOENT) {
    problem = lock.string() + ": " + system_words(errno);
    return -1;
  }
  const int fd = open_lock_file(lock, true);
  if (fd < 0) problem = lock.string() + ": " + system_words(errno);
  return fd;
}

// A small file written and removed through the same path the saves take.
bool probe_writes(const std::filesystem::path& dir, std::string& problem) {
  const std::filesystem::path probe = dir / PROBE_FILE_NAME;
  if (!write_file_atomic(probe, "a write of the game's, removed at once\n")) {
    problem = dir.string() + ": " + last_write_problem();
    return false;
  }
  (void)delete_file(probe);
  return true;
}

}  // namespace

const std::filesystem::path& data_dir() {
  if (!g_data.resolved) {
    g_data.resolved = true;
    if (g_data.dir.empty()) g_data.dir = pref_path(g_data.problem);
    if (g_data.dir.empty()) g_data.access = DataDirAccess::Missing;
  }
  if (g_data.access == DataDirAccess::Missing) return g_data.dir;
  std::error_code ec;
  std::filesystem::create_directories(g_data.dir, ec);
  std::error_code status;
  if (!std::filesystem::is_directory(g_data.dir, status)) {
    if (!ec) ec = status;
    g_data.problem = g_data.dir.string() + ": " + (ec ? ec.message() : "not a folder");
    g_data.dir.clear();
    g_data.access = DataDirAccess::Missing;
    release_lock();
  }
  return g_data.dir;
}

void set_data_dir(std::filesystem::path dir) {
  release_lock();
  std::error_code ec;
  if (!dir.empty() && dir.is_relative()) dir = std::filesystem::absolute(dir, ec);
  g_data = DataDir{};
  g_data.dir = std::move(dir);
}

void set_app_name(std::string org, std::string app) {
  g_org = std::move(org);
  g_app = std::move(app);
}

DataDirAccess claim_data_dir() {
  const std::filesystem::path& dir = data_dir();
  if (g_data.access != DataDirAccess::Open || g_data.lock_fd >= 0) return g_data.access;
  const std::filesystem::path lock = dir / LOCK_FILE_NAME;
  int fd = open_lock_file(lock, true);
  if (fd < 0) fd = repair_lock_file(dir, lock, g_data.problem);
  if (fd < 0) {
    g_data.access = fd == HELD_ELSEWHERE ? DataDirAccess::Busy : DataDirAccess::Unlocked;
    return g_data.access;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    g_data.access = err == EWOULDBLOCK ? DataDirAccess::Busy : DataDirAccess::Unlocked;
    if (err != EWOULDBLOCK) g_data.problem = lock.string() + ": " + system_words(err);
    return g_data.access;
  }
  g_data.lock_fd = fd;
  remove_stale_temps(dir);
  g_data.writable = probe_writes(dir, g_data.problem);
  return g_data.access;
}

bool data_dir_writable() { return g_data.lock_fd >= 0 && g_data.writable; }

DataDirAccess data_dir_access() {
  (void)data_dir();
  return g_data.access;
}

const std::string& data_dir_problem() { return g_data.problem; }

const std::filesystem::path& asset_dir() {
  if (g_asset_dir.empty()) g_asset_dir = base_path();
  return g_asset_dir;
}

void set_asset_dir(std::filesystem::path dir) { g_asset_dir = std::move(dir); }

bool file_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes,
                                     ReadError* why) {
  ReadError ignored;
  ReadError& error = why ? *why : ignored;
  error = ReadError::None;
  if (g_failing_reads > 0) {
    --g_failing_reads;
    error = ReadError::Failed;
    return std::nullopt;
  }
  // Not blocking: a pipe or a device at the path is refused, never waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = (errno == ENOENT || errno == ENOTDIR) ? ReadError::Missing
            : errno == EISDIR                     ? ReadError::NotAFile
                                                  : ReadError::Failed;
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = ReadError::Failed;
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    error = ReadError::NotAFile;
    return std::nullopt;
  }
  if (st.st_size < 0 || std::uint64_t(st.st_size) > max_bytes) {
    error = ReadError::TooLarge;
    return std::nullopt;
  }
  std::string text(std::size_t(st.st_size), '\0');
  std::size_t done = 0;
  for (;;) {
    if (done == text.size()) {
      // The file may have grown since it was measured: one byte more says so.
      char extra;
      const ssize_t n = ::read(fd, &extra, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) break;
      error = ReadError::Failed;
      return std::nullopt;
    }
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ReadError::Failed;
      return std::nullopt;
    }
    if (n == 0) {  // shrunk while read
      error = ReadError::Failed;
      return std::nullopt;
    }
    done += std::size_t(n);
  }
  return text;
}

const std::string& last_write_problem() { return g_write_problem; }

bool write_file_atomic(const std::filesystem::path& path, std::string_view content) {
  g_write_problem.clear();
  auto fail = [](std::string why) {
    g_write_problem = std::move(why);
    return false;
  };
  if (!path.has_filename()) return fail("no file name");
  if (held_elsewhere(path))
    return fail(g_data.access == DataDirAccess::Busy
                    ? "another copy of the program holds the folder"
                    : "the folder's lock could not be had");
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // A name of its own, made here and now: never an old file, never the far end of a link.
  std::filesystem::path tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = path.parent_path() / temp_name(path);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return fail(system_words(errno));
  }
  if (fd < 0) return fail("no free temporary name");
  errno = 0;
  bool ok = write_all(fd, content);
  int err = ok ? 0 : (errno ? errno : ENOSPC);  // the simulated full disk sets none
  if (::fsync(fd) != 0 && ok) ok = false, err = errno;
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false, err = errno;
  if (!ok) {
    ::unlink(tmp.c_str());
    return fail(system_words(err));
  }
  // The folder is not synced: after a power cut the rename may be undone, which leaves the
  // previous file whole. At worst the last write is lost, never the file; and writes take half
  // the time.
  tell_listener(path);
  return true;
}

bool delete_file(const std::filesystem::path& path) {
  std::error_code ec;
  if (held_elsewhere(path))
    return !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
  const bool removed = std::filesystem::remove(path, ec);
  const bool gone = !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
  if (removed && gone) tell_listener(path);
  return gone;
}

bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                       bool* taken) {
  bool ignored = false;
  bool& is_taken = taken ? *taken : ignored;
  is_taken = false;
  if (held_elsewhere(from) || held_elsewhere(to)) return false;
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return false;
  bool moved = false;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // One step that refuses to replace; a file system that cannot do it says EINVAL.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    moved = true;
  } else if (errno == EEXIST) {
    is_taken = true;
    return false;
  } else if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    return false;
  }
#endif
  if (!moved && S_ISREG(st.st_mode)) {
    // A hard link fails where anything stands; then the old name goes.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      moved = true;
    } else if (errno == EEXIST) {
      is_taken = true;
      return false;
    }
  }
  if (!moved) {
    // Where links cannot be made (the browser's files): look, then move.
    struct stat there {};
    if (::lstat(to.c_str(), &there) == 0) {
      is_taken = true;
      return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
  }
  tell_listener(from);
  tell_listener(to);
  return true;
}

void set_write_listener(WriteListener listener) { g_write_listener = std::move(listener); }

namespace testing {
void fail_writes_after(long long bytes) { g_fail_after = bytes; }
void fail_next_reads(int count) { g_failing_reads = count > 0 ? count : 0; }
}  // namespace testing

}  // namespace eng::platform
