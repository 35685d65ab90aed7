// The headless driver as a program: a scripted scenario from New game into the cave and back by
// Continue, and the errors it reports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "temp_dir.h"

namespace drive_test {
namespace {

namespace fs = std::filesystem;

struct DriveRun {
  int status = -1;
  std::vector<eng::Json> states;  // one per `state`
  std::string out, err;
};

class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drive_ = fs::read_symlink("/proc/self/exe").parent_path() / "qarmandis-drive";
    if (!fs::exists(drive_)) GTEST_SKIP() << "qarmandis-drive is not built beside the tests";
  }

  DriveRun run(const std::string& script, const std::string& args = "--seed 5") {
    std::ofstream(root_ / "script") << script;
    // A drawing driver leaves the GL driver's own allocations at exit, which are not the game's
    // to free: the leak checker of a sanitizer build is kept out of those runs.
    const std::string env = args.find("--render") != std::string::npos
                                ? "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" "
                                : "";
    const std::string cmd = env + "'" + drive_.string() + "' --data-dir '" +
                            (root_ / "data").string() + "' " + args + " < '" +
                            (root_ / "script").string() + "' > '" + (root_ / "out").string() +
                            "' 2> '" + (root_ / "err").string() + "'";
    DriveRun r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_text(root_ / "out");
    r.err = read_text(root_ / "err");
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      auto j = eng::parse_json(line);
      EXPECT_TRUE(j && j->is_object()) << line;
      if (j) r.states.push_back(*j);
    }
    return r;
  }

  TempDir root_{"drive"};
  fs::path drive_;
};

TEST_F(DriveTest, FromNewGameIntoTheCaveAndBackByContinue) {
  const DriveRun r = run(R"(# the cave and back
press لعبة جديدة
press تم
frames 30

walk_to -4.5 13
walk_to -4.5 -2
walk_to 0 -12
walk_to 0 -20 run
walk_to 0 -47
state
press إيقاف
state
press حفظ اللعبة
state
press إيقاف
press القائمة الرئيسية
state
press استكمال اللعبة
seconds 1
state
)");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.states.size(), 5u);

  const eng::Json& cave = r.states[0];
  EXPECT_EQ(cave["hud"]["area"], "كهف المفتاح");
  EXPECT_EQ(cave["game"]["area_name"], "كهف المفتاح");
  const float z = cave["player"]["pos"][2];
  EXPECT_LT(z, -46.0f);
  EXPECT_FALSE(cave["player"]["frozen"]);
  EXPECT_EQ(cave["save"]["player_pos"][2], 17.0);  // New game's save; no autosave yet
  bool landed = false;
  for (const auto& s : cave["sounds"]) landed = landed || s["name"] == "land";
  EXPECT_TRUE(landed);

  const eng::Json& pause = r.states[1];
  EXPECT_EQ(pause["hud"]["modal"]["title"], "إيقاف مؤقت");
  EXPECT_TRUE(pause["player"]["frozen"]);

  const eng::Json& saved = r.states[2];
  EXPECT_EQ(saved["hud"]["toasts"].back(), "تم الحفظ");
  EXPECT_NEAR(saved["save"]["player_pos"][2].get<double>(), z, 1e-3);
  EXPECT_EQ(saved["save"]["area_name"], "كهف المفتاح");

  const eng::Json& menu = r.states[3];
  EXPECT_EQ(menu["hud"]["modal"]["buttons"],
            eng::Json::array({"استكمال اللعبة", "لعبة جديدة", "عن اللعبة"}));
  EXPECT_EQ(menu["hud"]["area"], "كهف المفتاح");
  EXPECT_EQ(menu["player"]["pos"], eng::Json::array({0.0, 1.3, 17.0}));

  const eng::Json& back = r.states[4];
  EXPECT_FALSE(back["hud"]["modal"]["visible"]);
  EXPECT_EQ(back["hud"]["toasts"], eng::Json::array({"تم استكمال اللعبة"}));
  EXPECT_NEAR(back["player"]["pos"][2].get<double>(), z, 0.05);
  EXPECT_TRUE(back["player"]["on_floor"]);
  EXPECT_EQ(back["hud"]["area"], "كهف المفتاح");
  EXPECT_EQ(back["hud"]["objective"], "ادخل الكهف شمال القرية وابحث عن المفتاح الأثري");
}

TEST_F(DriveTest, AGamepadPlaysAStretch) {
  // A from the main menu presses its first button (New game), A again closes the intro; the left
  // stick walks north with a shoulder held to run, the right stick turns the view, Start pauses,
  // the d-pad moves the focus leftward to the save button, the next in the row, and A saves.
  const DriveRun r = run(R"(pad a down
pad a up
state
pad a down
pad a up
frames 30
state
pad_axis left_y -1
pad right_shoulder down
frames 60
pad_axis left_y 0
pad right_shoulder up
pad_axis right_x 1
frames 30
pad_axis right_x 0.1
frames 30
pad_axis right_x 0
state
pad start down
pad dpad_left down
pad a down
frames 1
state
setting interface_size 150
state
)");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.states.size(), 5u);
  EXPECT_EQ(r.states[0]["hud"]["modal"]["title"], "البداية");
  EXPECT_EQ(r.states[0]["hud"]["focused"], "تم");
  const eng::Json& play = r.states[1];
  EXPECT_FALSE(play["hud"]["modal"]["visible"]);
  EXPECT_FALSE(play["player"]["frozen"]);
  const eng::Json& walked = r.states[2];
  EXPECT_LT(walked["player"]["pos"][2].get<double>(), play["player"]["pos"][2].get<double>() - 4.0)
      << "a second's run north";
  // 30 frames at full tilt turn the view right; the tilt inside the dead zone turns nothing.
  EXPECT_NEAR(walked["camera"]["yaw"].get<double>(), -0.5 * 700 * 0.0042, 0.01);
  const eng::Json& saved = r.states[3];
  EXPECT_FALSE(saved["hud"]["modal"]["visible"]);
  EXPECT_EQ(saved["hud"]["toasts"].back(), "تم الحفظ");
  const eng::Json& bigger = r.states[4];
  EXPECT_EQ(bigger["settings"]["interface_size"], 150);
  EXPECT_NEAR(bigger["ui"]["logical_size"][1].get<double>(), 480.0, 0.01);
}

TEST_F(DriveTest, ACommandThatCannotBeDoneEndsTheRun) {
  struct Case {
    std::string script, error;
    std::string args = "--seed 5";
  };
  const Case cases[] = {
      {"state\nfly 1 2\nstate\n", "error: line 2: unknown command: fly\n"},
      // An echo is cut short, and what is not printable is escaped.
      {std::string(100000, 'x') + " 1\n",
       "error: line 1: unknown command: " + std::string(80, 'x') + "...\n"},
      {std::string("f\x01l\xff\x1b[2Jy\n"),
       "error: line 1: unknown command: f\\x01l\\xff\\x1b[2Jy\n"},
      {"press \xd8\xa8\xd8\n", "error: line 1: no visible button to tap: \xd8\xa8\\xd8\n"},
      {"look 3e39 0\n", "error: line 1: not a number: 3e39\n"},
      {"screenshot /dev/full\n", "error: line 1: cannot write /dev/full\n",
       "--seed 5 --render 64x64"},
      {"\n# nothing yet\npress إيقاف\n", "error: line 3: no visible button to tap: إيقاف\n"},
      {"frames -2\n", "error: line 1: not a frame count: -2\n"},
      {"touch move 3 10 10\n", "error: line 1: finger 3 is not down\n"},
      {"screenshot a.png\n", "error: line 1: screenshot needs --render WxH\n"},
      {"walk_to 0 -20\n",
       "error: line 1: did not reach (0, -20) within 60 s\n"},  // frozen at the menu
      {"pad z down\n", "error: line 1: no such gamepad button: z\n"},
      {"pad_axis left_x 2\n", "error: line 1: an axis lies within -1..1, not 2\n"},
      {"key f13 down\n", "error: line 1: no such key: f13\n"},
      {"setting volume {bad\n", "error: line 1: not a JSON value: {bad\n"},
      // Every echo is bounded and escaped, whatever the command.
      {"key \x1b[2J" + std::string(5000, 'k') + " down\n",
       "error: line 1: no such key: \\x1b[2J" + std::string(73, 'k') + "...\n"},
      {"pad a \x1b" + std::string(5000, 'u') + "\n",
       "error: line 1: pad is followed by a name and down or up, not \\x1b" + std::string(76, 'u') +
           "...\n"},
      {"pad_axis \x07" + std::string(5000, 'x') + " 0.5\n",
       "error: line 1: no such gamepad axis: \\x07" + std::string(76, 'x') + "...\n"},
      {"setting volume " + std::string(5000, '[') + "\n",
       "error: line 1: not a JSON value: " + std::string(80, '[') + "...\n"},
      // A line past a mebibyte is refused without being held whole.
      {"state\nframes " + std::string(3 << 20, '1') + "\n",
       "error: line 2: longer than 1048576 bytes\n"},
  };
  for (const Case& c : cases) {
    const DriveRun r = run(c.script, c.args);
    EXPECT_EQ(r.status, 1) << c.script;
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(r.states.size(), c.script.starts_with("state") ? 1u : 0u) << "only state writes out";
  }
}

// --help prints the options and every command the driver takes, and ends with status 0; each
// command it names is one the driver knows.
TEST_F(DriveTest, HelpNamesEveryOptionAndCommand) {
  const std::string cmd = "'" + drive_.string() + "' --help > '" + (root_ / "out").string() +
                          "' 2> '" + (root_ / "err").string() + "'";
  const int raw = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
  EXPECT_EQ(read_text(root_ / "err"), "");
  const std::string help = read_text(root_ / "out");
  for (const char* option : {"--data-dir DIR", "--seed N", "--render WxH"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  ASSERT_NE(help.find("commands:"), std::string::npos) << help;
  std::istringstream lines(help.substr(help.find("commands:")));
  std::vector<std::string> named;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    const bool command_line = line.starts_with("  ") && !line.starts_with("   ");
    if (command_line && words >> first) named.push_back(first);
  }
  const std::vector<std::string> commands = {
      "frames", "seconds",  "tap",     "touch",   "drag",     "press", "stick",      "look", "key",
      "pad",    "pad_axis", "setting", "walk_to", "teleport", "state", "screenshot", "quit"};
  EXPECT_EQ(named, commands);
  for (const std::string& c : named) {
    const DriveRun r = run(c + " x y z w v u\n");  // too many arguments, or not numbers
    EXPECT_EQ(r.err.find("unknown command"), std::string::npos) << r.err;
  }
}

// A damaged face is refused like a missing one: before any line is read, the driver names the
// file and why and ends with status 1. It runs here as a link of its own beside a fonts/ folder
// made for the case, since it finds the game's data beside itself.
TEST_F(DriveTest, ADamagedFontIsRefusedWithItsNameAndWhy) {
  const fs::path bin = drive_.parent_path();
  const std::string regular = read_text(bin / "fonts/Amiri-Regular.ttf");
  const std::string bold = read_text(bin / "fonts/Amiri-Bold.ttf");
  ASSERT_GT(regular.size(), 100000u);
  std::string noise(200000, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
  struct Case {
    const char* what;
    std::string regular_bytes, bold_bytes;
    std::uintmax_t grown_to = 0;  // the regular face made this large (sparse)
    std::string why, file = "Amiri-Regular.ttf";
  };
  const Case cases[] = {
      {"empty", "", bold, 0, "empty"},
      {"cut short", regular.substr(0, regular.size() - 100), bold, 0, "cut short"},
      {"random bytes", noise, bold, 0, "not a font"},
      {"oversized", regular, bold, std::uintmax_t(300) << 20, "larger than any font"},
      {"no Arabic letters", read_text("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"), bold, 0,
       "no glyph for U+0621"},
      {"the bold face damaged", regular, regular.substr(0, 5000), 0, "", "Amiri-Bold.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir place("drive-font");
    fs::create_directories(place / "fonts");
    fs::create_hard_link(drive_, place / "qarmandis-drive");
    write_text(place / "fonts/Amiri-Regular.ttf", c.regular_bytes);
    if (c.grown_to) fs::resize_file(place / "fonts/Amiri-Regular.ttf", c.grown_to);
    write_text(place / "fonts/Amiri-Bold.ttf", c.bold_bytes);
    const fs::path saved = drive_;
    drive_ = place / "qarmandis-drive";
    const DriveRun r = run("state\n");
    drive_ = saved;
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.states.empty());
    EXPECT_NE(r.err.find((place / "fonts" / c.file).string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
  }
  // Whole faces, and a missing bold face, start the game.
  TempDir place("drive-font");
  fs::create_directories(place / "fonts");
  fs::create_hard_link(drive_, place / "qarmandis-drive");
  write_text(place / "fonts/Amiri-Regular.ttf", regular);
  drive_ = place / "qarmandis-drive";
  const DriveRun r = run("state\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.states.size(), 1u);
}

// SIGHUP (the terminal closed), like SIGTERM and SIGINT, saves the running game and ends the
// driver as the program: status 0, or 3 with the reason on stderr when that save fails.
TEST_F(DriveTest, AnEndingSignalSavesTheRunningGame) {
  struct Case {
    const char* what;
    int sig;
    bool save_blocked;  // a folder takes the save's name once New game has saved
    int status;
  };
  for (const Case& c :
       {Case{"SIGHUP", SIGHUP, false, 0}, Case{"SIGTERM", SIGTERM, false, 0},
        Case{"SIGINT", SIGINT, false, 0}, Case{"SIGHUP, save fails", SIGHUP, true, 3}}) {
    SCOPED_TRACE(c.what);
    const fs::path data = root_ / c.what;
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      ::execl(drive_.c_str(), drive_.c_str(), "--seed", "5", "--data-dir", data.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    const std::string script =
        "press لعبة جديدة\nkey escape down\nkey escape up\nseconds 10\nstate\n";
    ASSERT_EQ(::write(in[1], script.data(), script.size()), ssize_t(script.size()));
    std::string line;  // the state: every command before it is done
    for (char ch; line.find('\n') == std::string::npos && ::read(out[0], &ch, 1) == 1;) line += ch;
    ASSERT_NE(line.find("\"playtime\""), std::string::npos);
    if (c.save_blocked) {
      fs::remove(data / "save_game.json");
      fs::create_directory(data / "save_game.json");
    }
    ::kill(child, c.sig);  // the driver waits for its next line
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(in[1]);
    ::close(out[0]);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    if (c.save_blocked) continue;
    const auto save = eng::parse_json(read_text(data / "save_game.json"));
    ASSERT_TRUE(save && save->is_object());
    EXPECT_GT((*save)["playtime"].get<double>(), 9.0) << "the play since New game's save is kept";
  }
}

// A number too small for a float's full precision is still a number (it reads as the nearest).
TEST_F(DriveTest, TinyNumbersAreNumbers) {
  const DriveRun r =
      run("look 1e-45 0\nstick 1e-45 -1e-45\nteleport 0 1e-50 17\nframes 1\nstate\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.states.size(), 1u);
}

// Two copies of the game on one data folder: the second says so, plays, and writes nothing.
TEST_F(DriveTest, ASecondCopyOnTheSameDataFolderWritesNothing) {
  fs::create_directories(root_ / "data");
  const int first = ::open((root_ / "data" / ".lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(first, 0);
  ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
  const DriveRun r = run("state\npress لعبة جديدة\nframes 10\nstate\n");
  ::close(first);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("already running"), std::string::npos) << r.err;
  ASSERT_EQ(r.states.size(), 2u);
  // Said in a lasting line over the main menu and after it, and marked once play begins.
  for (const eng::Json& st : r.states)
    EXPECT_EQ(st["hud"]["notice"], "اللعبة تعمل في نافذة أخرى، ولن يحفظ شيء هنا");
  EXPECT_EQ(r.states[1]["hud"]["save_mark"], true);
  EXPECT_EQ(r.states[1]["saving"]["writable"], false);
  EXPECT_TRUE(r.states[1]["save"].is_null());
  EXPECT_FALSE(fs::exists(root_ / "data" / "save_game.json"));
}

}  // namespace
}  // namespace drive_test
