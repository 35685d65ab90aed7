// The game program's own frame, in a window on SDL's offscreen driver: closing the window saves.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <csignal>
#include <functional>
#include <utility>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/core/json.h"
#include "engine/platform/files.h"
#include "game/hud/hud.h"
#include "game/hud/tap_points.h"
#include "game/session/host.h"
#include "game/session/session.h"
#include "game/state/files.h"
#include "game/state/game.h"
#include "temp_dir.h"

namespace app_test {
namespace {

// The program's data folder under a home of the test's own.
class AppWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = ::getenv("XDG_DATA_HOME");
    if (old) old_data_home_ = old;
    ::setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
    eng::platform::set_data_dir({});
  }
  void TearDown() override {
    if (old_data_home_)
      ::setenv("XDG_DATA_HOME", old_data_home_->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
    eng::platform::set_app_name("", "");
    eng::platform::set_data_dir({});
  }

  // A left click at the centre of the visible button with this text, then a frame.
  static bool click(app::App& app, const std::string& text) {
    game::GameHost& host = app.host();
    const game::TapPoints p =
        game::tap_points(host.tree().root(), host.ui(), host.session().touch());
    const auto it = p.buttons.find(text);
    if (it == p.buttons.end()) return false;
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.which = 0;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = int(it->second.x);
      e.button.y = int(it->second.y);
      SDL_PushEvent(&e);
    }
    return app.frame();
  }

  static void push_event(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  }

  TempDir home_{"app"};
  std::optional<std::string> old_data_home_;
};

// Every way the program is told to end saves the running game: the window closed, the phone
// ending the app, and SIGTERM, SIGINT or SIGHUP (the terminal closed).
TEST_F(AppWindow, EveryWayOfEndingSavesTheRunningGame) {
  const std::vector<std::pair<const char*, std::function<void()>>> endings = {
      {"window closed", [] { push_event(SDL_QUIT); }},
      {"app terminating", [] { push_event(SDL_APP_TERMINATING); }},
      {"SIGTERM", [] { std::raise(SIGTERM); }},
      {"SIGINT", [] { std::raise(SIGINT); }},
      {"SIGHUP", [] { std::raise(SIGHUP); }},
  };
  int xp = 0;
  for (const auto& [name, end] : endings) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(home_.path() / "qarmandis");  // no save: New game asks nothing
    app::App app;
    if (!app.open()) GTEST_SKIP() << "no window on this machine";
    ASSERT_TRUE(click(app, "لعبة جديدة"));
    ASSERT_TRUE(app.host().session().started());
    app.game().add_xp(xp += 40);  // progress since New game's save
    ASSERT_NE(eng::platform::read_file(game::save_path()).value().find("\"xp\":0"),
              std::string::npos);

    end();
    EXPECT_FALSE(app.frame());
    EXPECT_EQ(app.exit_status(), 0);
    const auto text = eng::platform::read_file(game::save_path());
    ASSERT_TRUE(text.has_value());
    const auto save = eng::parse_json(*text);
    ASSERT_TRUE(save && save->is_object());
    EXPECT_EQ((*save)["xp"], xp);
    EXPECT_EQ(game::save_path().parent_path(), home_.path() / "qarmandis" / "qarmandis");
  }
}

// A save that fails on the way out is told on standard error and in the exit status.
TEST_F(AppWindow, AFailedSaveOnTheWayOutIsToldAndEndsWithItsStatus) {
  app::App app;
  if (!app.open()) GTEST_SKIP() << "no window on this machine";
  ASSERT_TRUE(click(app, "لعبة جديدة"));
  ASSERT_TRUE(std::filesystem::remove(game::save_path()));
  std::filesystem::create_directory(game::save_path());  // no save can replace a folder
  std::raise(SIGHUP);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(app.frame());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("could not be saved to " + game::save_path().string()), std::string::npos)
      << said;
  EXPECT_EQ(app.exit_status(), app::App::SAVE_FAILED_STATUS);
}

// A data folder that cannot be made: the program says so in the terminal and in a lasting line,
// plays, writes nowhere else instead, and its exit says that the game was not saved.
TEST_F(AppWindow, WithoutADataFolderTheProgramSaysSoAndPlaysOn) {
  write_text(home_.path() / "file", "in the way");
  ::setenv("XDG_DATA_HOME", (home_.path() / "file").c_str(), 1);
  app::App app;
  ::testing::internal::CaptureStderr();
  const bool opened = app.open();
  const std::string err = ::testing::internal::GetCapturedStderr();
  if (!opened) GTEST_SKIP() << "no window on this machine";
  EXPECT_NE(err.find("cannot make the data folder"), std::string::npos) << err;
  EXPECT_EQ(app.host().session().hud().notice_text(), "تعذر إنشاء مجلد الحفظ، فلن يحفظ شيء");
  EXPECT_TRUE(app.host().session().hud().toasts().empty());
  ASSERT_TRUE(click(app, "لعبة جديدة"));
  EXPECT_TRUE(app.host().session().started());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(app.frame());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("could not be saved"), std::string::npos) << said;
  EXPECT_EQ(app.exit_status(), app::App::SAVE_FAILED_STATUS);
  EXPECT_EQ(game::save_path(), std::filesystem::path());
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "userdata"));
  EXPECT_EQ(read_text(home_.path() / "file"), "in the way");
}

// Minimized, the game stands still: no play time passes however long it stays down, and it goes
// on once the window is back.
TEST_F(AppWindow, AMinimizedWindowStandsStill) {
  app::App app;
  if (!app.open()) GTEST_SKIP() << "no window on this machine";
  ASSERT_TRUE(click(app, "لعبة جديدة"));
  ASSERT_TRUE(click(app, "تم"));  // the intro
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(app.frame());
  auto window_event = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
  };
  window_event(SDL_WINDOWEVENT_MINIMIZED);
  ASSERT_TRUE(app.frame());
  EXPECT_TRUE(app.idle());
  const double before = app.game().playtime;
  for (int i = 0; i < 3; ++i) {
    SDL_Delay(120);
    ASSERT_TRUE(app.frame());
  }
  EXPECT_EQ(app.game().playtime, before);

  window_event(SDL_WINDOWEVENT_RESTORED);
  ASSERT_TRUE(app.frame());
  EXPECT_FALSE(app.idle());
  SDL_Delay(20);
  ASSERT_TRUE(app.frame());
  EXPECT_GT(app.game().playtime, before);
}

}  // namespace
}  // namespace app_test
