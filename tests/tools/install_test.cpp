// The installed game: `cmake --install` of this build tree into a temporary DESTDIR, the layout
// it puts down, the installed programs run from another folder finding their data (and saying
// so when they cannot), and the menu entry and metadata through Debian's validators.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "png_read.h"
#include "temp_dir.h"

namespace install_test {
namespace {

namespace fs = std::filesystem;

// Passed as --prefix on every install. DESTDIR goes in front of it, so files land in the temporary
// folder's dest/opt/qarm and the machine's own /opt/qarm stays untouched.
constexpr const char* PREFIX = "/opt/qarm";
constexpr const char* APP_ID = QARM_APP_ID;

struct Ran {
  // Stays -1 unless the shell exited normally, so a run ended by a signal cannot pass for status
  // 0.
  int status = -1;
  std::string out, err;
};

// Single quotes keep spaces and $ in a path from the shell; the path itself must hold no single
// quote.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs a shell command in `cwd` with standard input from `input`, keeping what it writes.
Ran run(const fs::path& scratch, const fs::path& cwd, const std::string& cmd,
        const std::string& input = "") {
  // Written even when empty, so a command that reads standard input meets end of file instead of
  // waiting on the terminal. The in, out and err files are reused by every run with the same
  // scratch folder, which is why the results are copied into Ran before returning.
  write_text(scratch / "in", input);
  // The redirections bind to the last command only, so `cmd` has to be one simple command, though
  // variable assignments may stand in front of it.
  const std::string full = "cd " + quoted(cwd) + " && " + cmd + " < " + quoted(scratch / "in") +
                           " > " + quoted(scratch / "out") + " 2> " + quoted(scratch / "err");
  Ran r;
  const int raw = std::system(full.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read_text(scratch / "out");
  r.err = read_text(scratch / "err");
  return r;
}

// The width and height a PNG's header gives; zeros when it is not a PNG.
std::pair<std::uint32_t, std::uint32_t> png_size(const fs::path& path) {
  const std::string b = read_text(path);
  // 24 bytes cover all that is read: the 8-byte signature, the chunk's length (8 to 11) and type
  // (12 to 15), then width at 16 and height at 20.
  if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // The cast comes first because a plain char may be signed, and a byte of 0x80 or more would
    // then set all the higher bits. Bytes 00 00 02 00 give 512.
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | std::uint8_t(b[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

class InstallTest : public ::testing::Test {
 protected:
  // Installs once for the whole suite, in two steps: the default components, then the driver that
  // most tests run. The tests share this tree, so one that needs to damage it works on
  // copy_of_install() instead.
  static void SetUpTestSuite() {
    root_ = std::make_unique<TempDir>("install");
    const fs::path& root = root_->path();
    fs::create_directories(root / "elsewhere");
    const std::string install = install_command(root / "dest", root / "installed.txt");
    install_ = run(root, root, install);
    // Has to be looked up between the two installs, since the second one puts the driver at this
    // very path.
    driver_in_default_install_ = fs::exists(prefix() / "bin/qarmandis-drive");
    const Ran driver = run(root, root, install + " --component driver");
    // The first failure's status is kept, and the driver step's errors are added to the text that
    // SetUp prints.
    install_.status = install_.status != 0 ? install_.status : driver.status;
    install_.err += driver.err;
  }
  static void TearDownTestSuite() { root_.reset(); }

  // A fatal failure here keeps the test's body from running, so a broken install is reported as
  // such and not as a string of missing files.
  void SetUp() override { ASSERT_EQ(install_.status, 0) << install_.err; }

  // The game installed under DESTDIR `dest`, listing what it put down in `list` (never the build
  // tree's own list, which a developer's install keeps).
  static std::string install_command(const fs::path& dest, const fs::path& list) {
    return "QARM_INSTALLED_LIST=" + quoted(list) + " DESTDIR=" + quoted(dest) + " " +
           quoted(QARM_CMAKE_COMMAND) + " --install " + quoted(QARM_BINARY_DIR) + " --prefix " +
           PREFIX;
  }

  // relative_path() turns /opt/qarm into opt/qarm. Joining the absolute path would discard
  // everything to its left and point at the real /opt/qarm.
  static fs::path prefix() { return root_->path() / "dest" / fs::path(PREFIX).relative_path(); }
  static const fs::path& root() { return root_->path(); }

  // A copy of the installed tree to break, under `name`; its prefix comes back.
  static fs::path copy_of_install(const std::string& name) {
    const fs::path to = root() / name;
    // Without an overwrite option, copying onto files that exist throws, so each caller needs a
    // name of its own.
    fs::copy(prefix(), to, fs::copy_options::recursive);
    return to;
  }

  // The installed driver under `pfx`, run from a folder that holds nothing of the game.
  static Ran drive(const fs::path& pfx, const std::string& script) {
    // Every call uses the same userdata folder, so what one run saves there is present for the
    // next.
    return run(
        root(), root() / "elsewhere",
        quoted(pfx / "bin/qarmandis-drive") + " --seed 3 --data-dir " + quoted(root() / "userdata"),
        script);
  }

  // Static because the suite's set-up runs before any fixture object exists, and each test gets a
  // fresh object.
  static std::unique_ptr<TempDir> root_;
  static Ran install_;
  static bool driver_in_default_install_;
};

std::unique_ptr<TempDir> InstallTest::root_;
Ran InstallTest::install_;
bool InstallTest::driver_in_default_install_ = false;

TEST_F(InstallTest, LaysOutTheProgramDataEntryIconsMetadataManualAndLicences) {
  const std::string id = APP_ID;
  const char* files[] = {
      "bin/qarmandis",
      "share/qarmandis/fonts/Amiri-Regular.ttf",
      "share/qarmandis/fonts/Amiri-Bold.ttf",
      "share/qarmandis/fonts/fallback/DejaVuSans.ttf",
      "share/qarmandis/audio/ambient.ogg",
      "share/qarmandis/audio/click.wav",
      "share/man/man6/qarmandis.6.gz",
      "share/doc/qarmandis/copyright",
      "share/doc/qarmandis/changelog.gz",
      "share/doc/qarmandis/Amiri-Regular.ttf.license",
      "share/doc/qarmandis/DejaVuSans.ttf.license",
      "share/doc/qarmandis/screenshots/village.png",
  };
  for (const char* f : files) EXPECT_TRUE(fs::is_regular_file(prefix() / f)) << f;
  EXPECT_FALSE(driver_in_default_install_) << "the driver is installed only when asked for";

  for (const std::uint32_t size : {64u, 128u, 256u, 512u}) {
    const fs::path icon = prefix() / "share/icons/hicolor" /
                          (std::to_string(size) + "x" + std::to_string(size)) / "apps" /
                          (id + ".png");
    EXPECT_EQ(png_size(icon), std::make_pair(size, size)) << icon;
  }

  const std::string entry = read_text(prefix() / "share/applications" / (id + ".desktop"));
  // The newlines on both sides make this a whole-line match: neither GenericName= nor a longer
  // value would satisfy it.
  EXPECT_NE(entry.find("\nName=قرمنديس\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=" + id + "\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nCategories=Game;AdventureGame;\n"), std::string::npos) << entry;
  const std::string meta = read_text(prefix() / "share/metainfo" / (id + ".metainfo.xml"));
  EXPECT_NE(meta.find("<id>" + id + "</id>"), std::string::npos);
  EXPECT_NE(meta.find("<launchable type=\"desktop-id\">" + id + ".desktop</launchable>"),
            std::string::npos);
  EXPECT_NE(meta.find("<release version=\"" QARM_VERSION "\""), std::string::npos) << meta;
}

TEST_F(InstallTest, TheInstalledDriverFindsTheFontAndSoundsFromAnotherFolder) {
  const Ran r = drive(prefix(), "press لعبة جديدة\nframes 5\nstate\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The whole output is parsed as one JSON value, so the script may hold only one `state`.
  const auto state = eng::parse_json(r.out);
  ASSERT_TRUE(state && state->is_object()) << r.out;
  bool clicked = false;
  for (const auto& s : (*state)["sounds"]) clicked = clicked || s["name"] == "click";
  EXPECT_TRUE(clicked) << "the button's click was loaded from the installed sounds: "
                       << (*state)["sounds"];
}

// Every font and sound the build tree's program reads is installed: the About dialog (bold
// lead-ins, the fallback face's signs) drawn by the installed driver is the build tree's, pixel
// for pixel. A missing bold cut shows as a synthetic bold.
TEST_F(InstallTest, TheInstalledGameDrawsTheAboutDialogAsTheBuildTreeDoes) {
  const fs::path build_driver = fs::path(QARM_BINARY_DIR) / "bin/qarmandis-drive";
  const std::string script = "press عن اللعبة\nframes 30\nscreenshot about.png\n";
  // Each driver runs in its own folder, so the relative about.png of one cannot overwrite or stand
  // in for the other's, and neither sees the other's user data.
  auto shoot = [&](const fs::path& driver, const std::string& name) {
    const fs::path dir = root() / name;
    fs::create_directories(dir);
    // The leak setting is appended to whatever ASAN_OPTIONS already holds, so the caller's other
    // options still apply.
    const Ran r = run(root(), dir,
                      "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " + quoted(driver) +
                          " --seed 3 --render 640x360 --data-dir " + quoted(dir / "userdata"),
                      script);
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    PngImage png;
    EXPECT_TRUE(read_png(dir / "about.png", png)) << name;
    return png;
  };
  const PngImage built = shoot(build_driver, "about-built");
  const PngImage installed = shoot(prefix() / "bin/qarmandis-drive", "about-installed");
  // Equal sizes must be settled before the loop, which indexes both images by the first one's
  // length. The width check keeps two empty images from passing as equal.
  ASSERT_EQ(built.width, installed.width);
  ASSERT_EQ(built.height, installed.height);
  ASSERT_GT(built.width, 0);
  // Counts pixels, not bytes: four bytes are compared at a time, and a pixel differing in several
  // channels adds one.
  std::size_t differ = 0;
  for (std::size_t i = 0; i < built.rgba.size(); i += 4)
    differ += std::equal(&built.rgba[i], &built.rgba[i] + 4, &installed.rgba[i]) ? 0 : 1;
  EXPECT_EQ(differ, 0u) << "pixels of the About dialog differ";
}

TEST_F(InstallTest, WithoutTheFontEitherProgramSaysWhereItLookedAndEndsWithOne) {
  const fs::path broken = copy_of_install("no-font");
  fs::remove_all(broken / "share/qarmandis/fonts");
  for (const char* program : {"qarmandis-drive", "qarmandis"}) {
    SCOPED_TRACE(program);
    // Calls run() directly because drive() starts only the driver, and both programs are tried
    // here without options.
    const Ran r = run(root(), root() / "elsewhere", quoted(broken / "bin" / program), "state\n");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(
        r.err.find(std::string(program) + ": cannot find the game's font fonts/Amiri-Regular.ttf"),
        std::string::npos)
        << r.err;
    // The path named must be the copy's own, which shows that the search follows the program's
    // location and not the configured prefix.
    EXPECT_NE(r.err.find((broken / "share/qarmandis").string()), std::string::npos) << r.err;
  }
}

TEST_F(InstallTest, WithoutTheSoundsTheGamePlaysOnInSilence) {
  const fs::path quiet = copy_of_install("no-sounds");
  fs::remove_all(quiet / "share/qarmandis/audio");
  const Ran r = drive(quiet, "press لعبة جديدة\nframes 5\nstate\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto state = eng::parse_json(r.out);
  ASSERT_TRUE(state && state->is_object()) << r.out;
  EXPECT_EQ((*state)["sounds"], eng::Json::array()) << "the same run plays a click with its sounds";
}

// An install and the driver's component after it, then the uninstall: nothing is left.
TEST_F(InstallTest, TheUninstallRemovesEveryComponentInstalled) {
  // A separate destination and list, so that uninstalling leaves the suite's shared tree in place
  // for the other tests.
  const fs::path dest = root() / "undo", list = root() / "undo.txt";
  const std::string install = install_command(dest, list);
  // Both installs write to the same list, and the uninstall is given nothing else. If the second
  // replaced the first's entries, the game's files would show up in `left`.
  for (const std::string& cmd : {install, install + " --component driver"}) {
    const Ran r = run(root(), root(), cmd);
    ASSERT_EQ(r.status, 0) << cmd << ": " << r.err;
  }
  // Without this check, a driver that was never installed would count as removed.
  ASSERT_TRUE(fs::exists(dest / fs::path(PREFIX).relative_path() / "bin/qarmandis-drive"));
  const fs::path uninstall = fs::path(QARM_SOURCE_DIR) / "dist/uninstall.cmake";
  const std::string cmake = quoted(QARM_CMAKE_COMMAND);
  const Ran undo = run(root(), root(), cmake + " -P " + quoted(uninstall) + " " + quoted(list));
  ASSERT_EQ(undo.status, 0) << undo.err;
  std::vector<std::string> left;
  // Folders are skipped, so empty ones may remain. `dest` itself must still exist, as the iterator
  // throws on a missing folder.
  for (const auto& e : fs::recursive_directory_iterator(dest))
    if (!e.is_directory()) left.push_back(e.path().lexically_relative(dest).string());
  EXPECT_EQ(left, std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(list));
}

TEST_F(InstallTest, TheMenuEntryAndTheMetadataPassTheirValidators) {
  const std::string id = APP_ID;
  const Ran desktop =
      run(root(), root(),
          "desktop-file-validate " + quoted(prefix() / "share/applications" / (id + ".desktop")));
  EXPECT_EQ(desktop.status, 0) << desktop.out << desktop.err;
  // The validator can print hints and still exit with 0, so its output is checked as well as its
  // status.
  EXPECT_EQ(desktop.out + desktop.err, "") << "no hints either";
  // --no-net keeps the result from depending on a network connection. Only the status counts here;
  // remarks in the output are allowed.
  const Ran meta = run(root(), root(),
                       "appstreamcli validate --no-net " +
                           quoted(prefix() / "share/metainfo" / (id + ".metainfo.xml")));
  EXPECT_EQ(meta.status, 0) << meta.out << meta.err;
}

}  // namespace
}  // namespace install_test
