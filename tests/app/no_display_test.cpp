// The game program started where no display answers: it says so and ends with status 1 before
// it claims its data folder, rather than run unseen until killed; asked for by name, SDL's
// offscreen driver still runs it (scripts and tests run it that way).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace no_display_test {
namespace {

namespace fs = std::filesystem;

TEST(NoDisplay, TheProgramSaysSoAndEndsUnlessTheOffscreenDriverIsAskedFor) {
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "qarmandis";
  ASSERT_TRUE(fs::exists(program)) << "the game program is built beside the tests";
  struct Case {
    const char* name;
    const char* env;  // what the run's environment has of a display
    bool runs;
  };
  const Case cases[] = {
      {"no display", "-u SDL_VIDEODRIVER", false},
      {"the offscreen driver asked for", "SDL_VIDEODRIVER=offscreen", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root("no-display");
    // A run that gets past the check plays on: once it holds its data folder's lock (or after
    // 20 s) it is ended by its process id. One that hangs is ended by the timeout.
    const std::string data = (root / "data").string();
    const std::string cmd =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + c.env +
        " ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" timeout 20 '" + program.string() +
        "' --data-dir '" + data + "' > '" + (root / "out").string() + "' 2> '" +
        (root / "err").string() + "' & pid=$!; for i in $(seq 200); do [ -e '" + data +
        "/.lock' ] && break; kill -0 $pid 2> /dev/null || break; sleep 0.1; done; "
        "kill $pid 2> /dev/null; wait $pid";
    const int raw = std::system(cmd.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const std::string err = read_text(root / "err");
    if (c.runs) {
      EXPECT_EQ(err.find("no display"), std::string::npos) << err;
      EXPECT_TRUE(fs::exists(root / "data/.lock")) << "it claimed its data folder: " << err;
    } else {
      EXPECT_EQ(status, 1) << err;
      EXPECT_NE(err.find("qarmandis: no display to show the game on"), std::string::npos) << err;
      EXPECT_NE(err.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << err;
      EXPECT_FALSE(fs::exists(root / "data")) << "nothing of the data folder is touched";
    }
  }
}

}  // namespace
}  // namespace no_display_test
