#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/platform/files.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace platform = eng::platform;

class Files : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::testing::fail_writes_after(-1);
    platform::testing::fail_next_reads(0);
    platform::set_write_listener({});
    platform::set_data_dir({});  // lets go of any lock
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  TempDir temp_{"files"};
  const fs::path dir_ = temp_.path();
};

TEST_F(Files, WriteReadDelete) {
  const fs::path f = dir_ / "a.json";
  EXPECT_FALSE(platform::file_exists(f));
  EXPECT_FALSE(platform::read_file(f).has_value());
  ASSERT_TRUE(platform::write_file_atomic(f, "{\"x\":1}"));
  EXPECT_TRUE(platform::file_exists(f));
  EXPECT_EQ(platform::read_file(f).value(), "{\"x\":1}");
  EXPECT_FALSE(platform::read_file(f, 3).has_value());  // over the size limit
  EXPECT_TRUE(platform::delete_file(f));
  EXPECT_FALSE(platform::file_exists(f));
  EXPECT_TRUE(platform::delete_file(f));  // deleting what is gone is fine
}

TEST_F(Files, AFailedWriteKeepsThePreviousFileWhole) {
  const fs::path f = dir_ / "save.json";
  ASSERT_TRUE(platform::write_file_atomic(f, "old and whole"));
  for (long long budget : {0LL, 5LL}) {
    platform::testing::fail_writes_after(budget);  // the disk fills up mid-write
    EXPECT_FALSE(platform::write_file_atomic(f, "the new, longer content"));
    platform::testing::fail_writes_after(-1);
    EXPECT_EQ(platform::read_file(f).value(), "old and whole");
  }
  // No temporary file is left behind.
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1);
}

// A program whose files live in memory persists them on each change it is told of: a change that
// did not reach the disk must not be reported, and one that did must never be missed.
TEST_F(Files, TheWriteListenerHearsEveryChangeThatReachedTheDisk) {
  std::vector<fs::path> heard;
  platform::set_write_listener([&](const fs::path& p) { heard.push_back(p); });
  const fs::path f = dir_ / "save.json";
  ASSERT_TRUE(platform::write_file_atomic(f, "one"));
  platform::testing::fail_writes_after(1);
  EXPECT_FALSE(platform::write_file_atomic(f, "two"));
  platform::testing::fail_writes_after(-1);
  EXPECT_FALSE(platform::write_file_atomic(dir_, "x"));  // a folder stands there
  ASSERT_TRUE(platform::write_file_atomic(f, "three"));
  ASSERT_TRUE(platform::delete_file(f));
  ASSERT_TRUE(platform::delete_file(f));  // already gone: nothing changed
  EXPECT_EQ(heard, (std::vector<fs::path>{f, f, f}));

  platform::set_write_listener({});
  ASSERT_TRUE(platform::write_file_atomic(f, "four"));
  EXPECT_EQ(heard.size(), 3u);
}

// Only a regular file is read, and a failure says whether the file is absent, no file at all,
// too large, or could not be read this time; a pipe never blocks the reader.
TEST_F(Files, ReadTellsWhyItGaveNothing) {
  write_text(dir_ / "whole", "{}");
  fs::create_directories(dir_ / "folder");
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0644), 0);
  fs::create_symlink(dir_ / "whole", dir_ / "link");
  struct Case {
    const char* name;
    std::size_t limit;
    platform::ReadError why;
  } cases[] = {
      {"whole", 100, platform::ReadError::None},
      {"link", 100, platform::ReadError::None},
      {"missing", 100, platform::ReadError::Missing},
      {"folder", 100, platform::ReadError::NotAFile},
      {"pipe", 100, platform::ReadError::NotAFile},
      {"whole", 1, platform::ReadError::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ReadError why = platform::ReadError::Failed;
    const auto text = platform::read_file(dir_ / c.name, c.limit, &why);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(text.has_value(), c.why == platform::ReadError::None);
  }
  // An injected I/O error fails the next reads alone.
  platform::testing::fail_next_reads(2);
  for (int i = 0; i < 2; ++i) {
    platform::ReadError why = platform::ReadError::None;
    EXPECT_FALSE(platform::read_file(dir_ / "whole", 100, &why).has_value());
    EXPECT_EQ(why, platform::ReadError::Failed);
  }
  EXPECT_EQ(platform::read_file(dir_ / "whole").value(), "{}");
}

// A link planted where the temporary file used to be, or at the file itself, never leads the
// write to the link's target.
TEST_F(Files, AWriteNeverFollowsALink) {
  TempDir elsewhere{"files-target"};
  const fs::path target = elsewhere / "precious";
  write_text(target, "precious");
  const fs::path f = dir_ / "save.json";
  fs::create_symlink(target, dir_ / "save.json.tmp");
  ASSERT_TRUE(platform::write_file_atomic(f, "one"));
  EXPECT_EQ(read_text(target), "precious");
  EXPECT_TRUE(fs::is_symlink(dir_ / "save.json.tmp"));
  EXPECT_EQ(read_text(f), "one");

  fs::remove(f);
  fs::create_symlink(target, f);
  ASSERT_TRUE(platform::write_file_atomic(f, "two"));
  EXPECT_EQ(read_text(target), "precious");
  EXPECT_FALSE(fs::is_symlink(f));
  EXPECT_EQ(read_text(f), "two");
  EXPECT_EQ(names(), (std::vector<std::string>{"save.json", "save.json.tmp"}));
}

TEST_F(Files, RenameNoReplaceNeverTakesAnOccupiedName) {
  fs::create_directories(dir_ / "folder");
  write_text(dir_ / "kept", "kept");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  std::vector<fs::path> heard;
  platform::set_write_listener([&](const fs::path& p) { heard.push_back(p); });
  for (const char* to : {"kept", "folder", "dangling"}) {
    SCOPED_TRACE(to);
    write_text(dir_ / "from", "from");
    bool taken = false;
    EXPECT_FALSE(platform::rename_no_replace(dir_ / "from", dir_ / to, &taken));
    EXPECT_TRUE(taken);
    EXPECT_EQ(read_text(dir_ / "from"), "from");
  }
  EXPECT_EQ(read_text(dir_ / "kept"), "kept");
  EXPECT_TRUE(heard.empty());

  bool taken = true;
  ASSERT_TRUE(platform::rename_no_replace(dir_ / "from", dir_ / "new", &taken));
  EXPECT_FALSE(taken);
  EXPECT_EQ(read_text(dir_ / "new"), "from");
  EXPECT_FALSE(fs::exists(dir_ / "from"));
  EXPECT_EQ(heard, (std::vector<fs::path>{dir_ / "from", dir_ / "new"}));
  EXPECT_FALSE(platform::rename_no_replace(dir_ / "from", dir_ / "newer", &taken));  // gone now
  EXPECT_FALSE(taken);
}

// Two copies of a program on one data folder: the one that claims it second writes nothing there.
TEST_F(Files, ASecondCopyOnTheDataFolderWritesNothingThere) {
  const fs::path f = dir_ / "save.json";
  write_text(f, "the first copy's");
  // The first copy holds the folder's lock.
  const int other =
      ::open((dir_ / std::string(platform::LOCK_FILE_NAME)).c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

  platform::set_data_dir(dir_);
  EXPECT_EQ(platform::claim_data_dir(), platform::DataDirAccess::Busy);
  EXPECT_EQ(platform::data_dir_access(), platform::DataDirAccess::Busy);
  EXPECT_FALSE(platform::write_file_atomic(f, "the second copy's"));
  EXPECT_FALSE(platform::write_file_atomic(dir_ / "new.json", "x"));
  EXPECT_FALSE(platform::delete_file(f));
  EXPECT_FALSE(platform::rename_no_replace(f, dir_ / "aside"));
  EXPECT_EQ(read_text(f), "the first copy's");
  EXPECT_EQ(platform::read_file(f).value(), "the first copy's");  // reading is fine
  EXPECT_EQ(names(), (std::vector<std::string>{".lock", "save.json"}));
  TempDir elsewhere{"files-elsewhere"};
  EXPECT_TRUE(platform::write_file_atomic(elsewhere / "shot.json", "x"));  // outside the folder

  // Once the first copy has gone, a new start claims the folder for itself.
  ::close(other);
  platform::set_data_dir(dir_);
  EXPECT_EQ(platform::claim_data_dir(), platform::DataDirAccess::Open);
  EXPECT_TRUE(platform::write_file_atomic(f, "the second copy's"));
  const int third = ::open((dir_ / std::string(platform::LOCK_FILE_NAME)).c_str(), O_RDWR);
  EXPECT_NE(::flock(third, LOCK_EX | LOCK_NB), 0);  // now it is held
  ::close(third);
}

// Whether the lock on `lock` is held: another opener of it cannot take it.
bool lock_held(const fs::path& lock) {
  const int fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// What stands at the lock's name and is no lock file the game can open is put right, never
// through a link, and the lock then holds; what was there is kept aside (a link is removed).
TEST_F(Files, TheLockHoldsWhateverStandsAtItsName) {
  const fs::path lock = dir_ / std::string(platform::LOCK_FILE_NAME);
  const fs::path aside = dir_ / ".lock.aside";
  write_text(dir_ / "target", "the target");
  struct Case {
    const char* what;
    std::function<void()> make;
    bool kept_aside;
  };
  const std::vector<Case> cases = {
      {"folder", [&] { fs::create_directory(lock), write_text(lock / "inside", "kept"); }, true},
      {"link to a file", [&] { fs::create_symlink(dir_ / "target", lock); }, false},
      {"dangling link", [&] { fs::create_symlink(dir_ / "nowhere", lock); }, false},
      {"link to a folder", [&] { fs::create_directory_symlink(dir_, lock); }, false},
      {"pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    platform::set_data_dir(dir_);
    ASSERT_EQ(platform::claim_data_dir(), platform::DataDirAccess::Open);
    EXPECT_TRUE(platform::data_dir_writable());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
    EXPECT_TRUE(lock_held(lock));
    EXPECT_EQ(fs::exists(fs::symlink_status(aside)), c.kept_aside);
    EXPECT_EQ(read_text(dir_ / "target"), "the target");
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
    platform::set_data_dir({});
    fs::remove_all(aside);
    fs::remove(lock);
  }
  EXPECT_EQ(read_text(dir_ / "target"), "the target");
}

// A lock file of another user's (left by a run as root): one this user may read serves as it
// is; one it may not even read is set aside, unless a copy holds it: then this one is the second
// copy, and saves nothing.
// Run as the other user in a child: as root the test drops to nobody, otherwise the mode alone
// keeps the file from this user.
TEST_F(Files, ALockFileOfAnotherUsersServesOrIsSetAsideButNeverTwice) {
  const bool root = ::geteuid() == 0;
  const fs::path data = dir_ / "data";
  const fs::path lock = data / std::string(platform::LOCK_FILE_NAME);
  fs::create_directory(data);
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  struct Case {
    const char* what;
    mode_t mode;
    bool held_by_another;
    platform::DataDirAccess access;
    bool set_aside;
  };
  for (const Case& c :
       {Case{"readable", 0444, false, platform::DataDirAccess::Open, false},
        Case{"unreadable", 0000, false, platform::DataDirAccess::Open, true},
        Case{"unreadable and held", 0000, true, platform::DataDirAccess::Busy, false}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data);
    fs::create_directory(data);
    write_text(lock, "");
    ASSERT_EQ(::chmod(lock.c_str(), c.mode), 0);
    const int holder = c.held_by_another ? ::open(lock.c_str(), O_RDONLY) : -1;
    if (c.held_by_another) {
      ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    if (root) {
      ASSERT_EQ(::chown(data.c_str(), 65534, 65534), 0);  // the other user's own folder
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
      platform::set_data_dir(data);
      const platform::DataDirAccess got = platform::claim_data_dir();
      int code = got == c.access ? 0 : 10 + int(got);
      if (code == 0 && got == platform::DataDirAccess::Open && !lock_held(lock)) code = 20;
      if (code == 0 && got == platform::DataDirAccess::Open && !platform::data_dir_writable())
        code = 21;
      if (code == 0 && got != platform::DataDirAccess::Open &&
          platform::write_file_atomic(data / "x", "x"))
        code = 22;
      ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(fs::exists(data / ".lock.aside"), c.set_aside);
    if (holder >= 0) ::close(holder);
  }
}

TEST_F(Files, ClaimingTheFolderClearsTemporaryFilesACrashLeft) {
  for (const char* name : {".save.json.aB3xY9.tmp", ".settings.json.000000.tmp", "notes.tmp",
                           ".save.json.tmp", "save.json"})
    write_text(dir_ / name, "x");
  fs::create_symlink(dir_ / "save.json", dir_ / ".save.json.zzzzzz.tmp");
  platform::set_data_dir(dir_);
  ASSERT_EQ(platform::claim_data_dir(), platform::DataDirAccess::Open);
  EXPECT_EQ(names(), (std::vector<std::string>{".lock", ".save.json.tmp", ".save.json.zzzzzz.tmp",
                                               "notes.tmp", "save.json"}));
}

// A data folder that cannot be made is none: nothing is kept, and nothing lands elsewhere.
TEST_F(Files, AFolderThatCannotBeMadeIsMissing) {
  write_text(dir_ / "file", "in the way");
  platform::set_data_dir(dir_ / "file" / "data");
  EXPECT_EQ(platform::data_dir(), fs::path());
  EXPECT_EQ(platform::claim_data_dir(), platform::DataDirAccess::Missing);
  EXPECT_FALSE(platform::data_dir_problem().empty());

  // The system's own folder, made by SDL under XDG_DATA_HOME.
  const char* old = ::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", (dir_ / "file").c_str(), 1);
  platform::set_app_name("qarm-test", "files");
  platform::set_data_dir({});
  EXPECT_EQ(platform::data_dir(), fs::path());
  EXPECT_EQ(platform::data_dir_access(), platform::DataDirAccess::Missing);
  ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
  platform::set_data_dir({});
  EXPECT_EQ(platform::data_dir_access(), platform::DataDirAccess::Open);
  EXPECT_TRUE(fs::is_directory(dir_ / "qarm-test" / "files"));
  if (old)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  platform::set_app_name("", "");
  EXPECT_FALSE(platform::write_file_atomic(fs::path(), "x"));  // a missing folder's file name
}

TEST_F(Files, WriteFailsWhereNoFileCanBe) {
  fs::create_directories(dir_ / "taken");
  EXPECT_FALSE(platform::write_file_atomic(dir_ / "taken", "x"));  // a directory stands there
}

TEST_F(Files, DataDirCanBePointedAnywhere) {
  platform::set_data_dir(dir_ / "user");
  EXPECT_EQ(platform::data_dir(), dir_ / "user");
  EXPECT_TRUE(fs::is_directory(dir_ / "user"));
}

TEST(Json, DumpsCompactSortedAndUtf8) {
  eng::Json j = {{"z", 1}, {"a", {{"name", "ختم الشمس"}, {"count", 1}}}, {"m", {1.5, true}}};
  EXPECT_EQ(eng::dump_json(j),
            "{\"a\":{\"count\":1,\"name\":\"ختم الشمس\"},\"m\":[1.5,true],\"z\":1}");
}

TEST(Json, DumpNeverThrowsOnInvalidUtf8) {
  eng::Json j = std::string("bad \xff byte");
  EXPECT_NO_THROW((void)eng::dump_json(j));
}

TEST(Json, ParseRefusesWhatCouldHarmTheReader) {
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {"{\"a\":[1,2,{\"b\":null}]}", true},
      {"[1, 2", false},
      {"not json", false},
      {"", false},
      {"\"\xff\xfe\"", false},  // invalid UTF-8
      {"1e999", false},         // not finite
      {"[1e400]", false},
      {"\"[[[[\"", true},  // brackets inside a string do not nest
  };
  for (const auto& c : cases) EXPECT_EQ(eng::parse_json(c.text).has_value(), c.ok) << c.text;

  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(eng::parse_json(deep, {1 << 20, 64}).has_value());
  const std::string ok_depth = std::string(32, '[') + std::string(32, ']');
  EXPECT_TRUE(eng::parse_json(ok_depth, {1 << 20, 32}).has_value());
  EXPECT_FALSE(eng::parse_json("[" + ok_depth + "]", {1 << 20, 32}).has_value());
  EXPECT_FALSE(eng::parse_json(std::string(100, ' ') + "1", {50, 64}).has_value());
}

// The writers rely on this check alone, so a string's escapes must not hide or fake a bracket.
TEST(Json, LimitsCountOnlyTheBracketsOutsideStrings) {
  const struct {
    const char* text;
    bool within;  // at most two deep
  } cases[] = {
      {R"([{"a":1}])", true},
      {R"([[[]]])", false},
      {R"(["\"[[["])", true},       // an escaped quote does not end the string
      {R"(["\\",[[]]])", false},    // an escaped backslash does not escape the quote
      {R"(["\\\"[[[",{}])", true},  // nor does it keep the quote after it from being escaped
      {R"(["[[[)", true},           // an open string: the parser refuses it
      {R"({"k\\\\":[[1]]})", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(eng::within_json_limits(c.text, {1 << 20, 2}), c.within) << c.text;
    if (c.within && std::string_view(c.text) != R"(["[[[)") {
      EXPECT_TRUE(eng::parse_json(c.text, {1 << 20, 2}).has_value()) << c.text;
    }
  }
  EXPECT_FALSE(eng::within_json_limits(std::string(51, ' '), {50, 64}));
  EXPECT_TRUE(eng::within_json_limits(std::string(50, ' '), {50, 64}));
}

}  // namespace
