// What Continue and New game do with a save they cannot use, and a game that cannot save: a
// refused save set aside under a name of its own, a save that could not be read kept where it is,
// a second copy of the game on the same data folder, a data folder that cannot be made.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>

#include "game/session/session_fixture.h"
#include "game/session/story.h"

namespace session_test {
namespace {

using game::bad_save_path;
namespace story = game::story;

Strings toasts(game::Harness& h) {
  Strings out;
  const eng::Json st = h.state();
  for (const auto& t : st["hud"]["toasts"]) out.push_back(t.get<std::string>());
  return out;
}

Strings names_in(const fs::path& dir) {
  Strings out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class SaveKeeping : public SessionFixture {
 protected:
  // The save of a game well under way.
  void write_700_xp_save() { write_save({0.0f, 0.02f, -30.0f}, 1.0f, "القرية المنسية", 700, 4); }
  bool at_main_menu() { return !s().started() && modal()["title"] == "قرمنديس"; }
};

TEST_F(SaveKeeping, ARefusedSaveIsSetAsideUnderAFreeNameAndANewGameBegins) {
  write_text(bad_save_path(1), "an older one");
  fs::create_directories(bad_save_path(2));  // a folder at the next name is passed over too
  for (const std::string bad : {"not json at all", "[1, 2, 3]"}) {
    SCOPED_TRACE(bad);
    write_text(save_path(), bad);
    launch();
    ASSERT_EQ(menu_buttons().front(), CONTINUE);
    ASSERT_TRUE(h().press(CONTINUE));
    EXPECT_EQ(modal()["title"], "البداية");
    EXPECT_TRUE(s().started());
    EXPECT_TRUE(Near(
        glm::vec3(saved()["player_pos"][0], saved()["player_pos"][1], saved()["player_pos"][2]),
        game::spawn::SAVED));
  }
  EXPECT_EQ(read_text(bad_save_path(1)), "an older one");
  EXPECT_TRUE(fs::is_directory(bad_save_path(2)));
  EXPECT_EQ(read_text(bad_save_path(3)), "not json at all");
  EXPECT_EQ(read_text(bad_save_path(4)), "[1, 2, 3]");
}

// A read that fails (an I/O error) says nothing of the file: it stays, whole, and so does the
// main menu, however often it happens; the next good read continues the game.
TEST_F(SaveKeeping, AReadErrorKeepsTheSaveAndTheMainMenu) {
  write_700_xp_save();
  const std::string before = read_text(save_path());
  launch();
  for (int i = 0; i < 2; ++i) {
    eng::platform::testing::fail_next_reads(1);
    ASSERT_TRUE(h().press(CONTINUE));
    EXPECT_TRUE(at_main_menu());
    EXPECT_EQ(menu_buttons(), (Strings{CONTINUE, NEW_GAME, ABOUT}));
    EXPECT_EQ(toasts(h()).back(), story::SAVE_UNREADABLE_TOAST);
    EXPECT_EQ(read_text(save_path()), before);
    EXPECT_EQ(names_in(data_dir_), (Strings{".lock", "save_game.json"}));
  }
  ASSERT_TRUE(h().press(CONTINUE));
  EXPECT_TRUE(s().started());
  EXPECT_EQ(state().xp, 700);
}

// New game after a save could not be read keeps that save aside rather than deleting it.
TEST_F(SaveKeeping, NewGameAfterAReadErrorKeepsTheSaveAside) {
  write_700_xp_save();
  const std::string before = read_text(save_path());
  launch();
  eng::platform::testing::fail_next_reads(1);
  ASSERT_TRUE(h().press(CONTINUE));
  ASSERT_TRUE(h().press(NEW_GAME));
  ASSERT_TRUE(h().press(std::string(story::NEW_GAME_CONFIRM)));
  EXPECT_TRUE(s().started());
  EXPECT_EQ(read_text(bad_save_path(1)), before);
  EXPECT_EQ(saved()["xp"], 0);
}

// With every name taken by set-aside saves, the oldest go but the newest KEPT_BAD_SAVES, and the
// refused save takes a freed name; where nothing there may go (folders), the save cannot be set
// aside: it stays, Continue leaves the player at the main menu, and New game does not begin
// over it.
TEST_F(SaveKeeping, WithEveryNameTakenTheOldestSetAsideSavesMakeRoom) {
  const auto at = [](int n) {  // the n-th was set aside n seconds after the first
    const timespec t[2] = {{1'600'000'000 + n, 0}, {1'600'000'000 + n, 0}};
    return std::array<timespec, 2>{t[0], t[1]};
  };
  // Numbered out of their order of age, as names freed by an earlier clean-up are taken again.
  for (int n = 1; n <= game::MAX_BAD_SAVES; ++n) {
    const int age = (n * 7) % game::MAX_BAD_SAVES;
    write_text(bad_save_path(n), std::to_string(age));
    const auto t = at(age);
    ASSERT_EQ(::utimensat(AT_FDCWD, bad_save_path(n).c_str(), t.data(), 0), 0);
  }
  write_text(save_path(), "not json");
  launch();
  ASSERT_TRUE(h().press(CONTINUE));
  EXPECT_TRUE(s().started());
  int kept = 0, refused = 0;
  for (int n = 1; n <= game::MAX_BAD_SAVES; ++n) {
    if (!fs::exists(bad_save_path(n))) continue;
    const std::string text = read_text(bad_save_path(n));
    if (text == "not json")
      ++refused;
    else if (++kept, std::stoi(text) < game::MAX_BAD_SAVES - game::KEPT_BAD_SAVES)
      ADD_FAILURE() << text;
  }
  EXPECT_EQ(kept, game::KEPT_BAD_SAVES);
  EXPECT_EQ(refused, 1);
}

TEST_F(SaveKeeping, ASaveThatCannotBeSetAsideIsNeverReplaced) {
  for (int n = 1; n <= game::MAX_BAD_SAVES; ++n) fs::create_directory(bad_save_path(n));
  write_text(save_path(), "{\"xp\": 700, \"notes\": 5}");
  launch();
  ASSERT_TRUE(h().press(CONTINUE));
  EXPECT_TRUE(at_main_menu());
  EXPECT_EQ(toasts(h()).back(), story::SAVE_KEPT_TOAST);
  ASSERT_TRUE(h().press(NEW_GAME));
  ASSERT_TRUE(h().press(std::string(story::NEW_GAME_CONFIRM)));
  EXPECT_TRUE(at_main_menu());
  h().frames(60);
  EXPECT_EQ(read_text(save_path()), "{\"xp\": 700, \"notes\": 5}");
  EXPECT_TRUE(fs::is_directory(bad_save_path(game::MAX_BAD_SAVES)));
}

// New game over a save asks first, naming what will be lost; cancel leaves the save as it was;
// confirm keeps its bytes as the backup, which the main menu brings back, the newer game becoming
// the backup in its turn.
TEST_F(SaveKeeping, NewGameOverASaveAsksAndKeepsTheOldGameToBringBack) {
  write_save({0.0f, 0.02f, -30.0f}, 1.0f, "القرية المنسية", 700, 4);
  {
    std::string text = read_text(save_path());  // six puzzles solved, an hour played
    eng::Json j = *eng::parse_json(text);
    for (const char* id : {"cave_key", "plates", "dials", "push", "mirror", "levers"})
      j["solved"][id] = true;
    j["playtime"] = 3600.0;
    write_text(save_path(), eng::dump_json(j));
  }
  const std::string before = read_text(save_path());
  launch();
  EXPECT_EQ(menu_buttons(), (Strings{CONTINUE, NEW_GAME, ABOUT})) << "no backup yet";

  ASSERT_TRUE(h().press(NEW_GAME));
  EXPECT_EQ(modal()["title"], story::NEW_GAME_QUESTION_TITLE);
  const std::string body = modal()["body"];
  for (const char* part :
       {"المستوى: [/color]٤", "الخبرة: [/color]٧٠٠", "ألغاز محلولة: [/color]٦ من ١٠",
        "وقت اللعب: [/color]٦٠ دقيقة", "«استعادة اللعبة السابقة»"})
    EXPECT_NE(body.find(part), std::string::npos) << part;
  EXPECT_EQ(menu_buttons(),
            (Strings{std::string(story::NEW_GAME_CONFIRM), std::string(story::NEW_GAME_CANCEL)}));
  ASSERT_TRUE(h().press(std::string(story::NEW_GAME_CANCEL)));
  EXPECT_TRUE(at_main_menu());
  h().frames(30);
  EXPECT_EQ(read_text(save_path()), before) << "cancel keeps the save as it was";
  EXPECT_FALSE(fs::exists(game::backup_save_path()));
  // Escape (and B) is the cancel button too.
  ASSERT_TRUE(h().press(NEW_GAME));
  h().key("escape", true);
  h().key("escape", false);
  EXPECT_TRUE(at_main_menu());
  EXPECT_EQ(read_text(save_path()), before);

  ASSERT_TRUE(h().press(NEW_GAME));
  ASSERT_TRUE(h().press(std::string(story::NEW_GAME_CONFIRM)));
  EXPECT_TRUE(s().started());
  EXPECT_EQ(read_text(game::backup_save_path()), before) << "the old game's bytes, kept";
  EXPECT_EQ(saved()["xp"], 0);
  eng::Json st = h().state();
  EXPECT_EQ(st["save_backup"]["file"], "save_game.backup.json");
  EXPECT_EQ(st["save_backup"]["save"]["xp"], 700);
  ASSERT_TRUE(h().press(DONE));
  ASSERT_TRUE(h().press("إيقاف"));
  ASSERT_TRUE(h().press("القائمة الرئيسية"));
  const std::string newer = read_text(save_path());  // saved on the way out
  EXPECT_EQ(menu_buttons(),
            (Strings{CONTINUE, NEW_GAME, std::string(story::RESTORE_BUTTON), ABOUT}));
  ASSERT_TRUE(h().press(std::string(story::RESTORE_BUTTON)));
  EXPECT_TRUE(s().started());
  EXPECT_EQ(state().xp, 700);
  EXPECT_EQ(state().solved_count(), 6);
  EXPECT_EQ(read_text(save_path()), before);
  EXPECT_EQ(read_text(game::backup_save_path()), newer) << "the newer game is the backup now";
  EXPECT_EQ(names_in(data_dir_), (Strings{".lock", "save_game.backup.json", "save_game.json"}));

  // A second New game over a save says that the older copy gives way.
  ASSERT_TRUE(h().press("إيقاف"));
  ASSERT_TRUE(h().press("القائمة الرئيسية"));
  ASSERT_TRUE(h().press(NEW_GAME));
  EXPECT_NE(std::string(modal()["body"]).find("محل النسخة"), std::string::npos);
}

// When the copy cannot be written the old game is not given up: no new game begins over it.
TEST_F(SaveKeeping, NewGameOverASaveThatCannotBeCopiedBeginsNothing) {
  write_700_xp_save();
  const std::string before = read_text(save_path());
  launch();
  ASSERT_TRUE(h().press(NEW_GAME));
  eng::platform::testing::fail_writes_after(0);
  ASSERT_TRUE(h().press(std::string(story::NEW_GAME_CONFIRM)));
  eng::platform::testing::fail_writes_after(-1);
  EXPECT_TRUE(at_main_menu());
  EXPECT_EQ(toasts(h()).back(), story::BACKUP_FAILED_TOAST);
  EXPECT_EQ(read_text(save_path()), before);
  EXPECT_EQ(state().xp, 0) << "nothing loaded, nothing reset";
  EXPECT_EQ(names_in(data_dir_), (Strings{".lock", "save_game.json"}));
}

// The first copy of the game holds the data folder: this one says so, reads its save, plays, and
// writes nothing, neither on New game nor on the autosave nor on the way out.
TEST_F(SaveKeeping, ASecondCopyOfTheGameSaysSoAndWritesNothing) {
  write_700_xp_save();
  const std::string before = read_text(save_path());
  const int first = ::open((data_dir_ / std::string(eng::platform::LOCK_FILE_NAME)).c_str(),
                           O_RDWR | O_CREAT, 0644);
  ASSERT_GE(first, 0);
  ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);

  launch();
  EXPECT_EQ(h().state()["hud"]["notice"], story::ALREADY_RUNNING_NOTICE);
  ASSERT_TRUE(h().press(CONTINUE));
  EXPECT_EQ(state().xp, 700);
  h().seconds(27);  // past an autosave
  EXPECT_EQ(h().state()["hud"]["save_mark"], true);
  EXPECT_EQ(h().state()["hud"]["notice"], story::ALREADY_RUNNING_NOTICE);
  EXPECT_FALSE(s().save_now());
  ASSERT_TRUE(h().press("إيقاف"));
  ASSERT_TRUE(h().press("القائمة الرئيسية"));
  ASSERT_TRUE(h().press("القائمة الرئيسية"));
  ASSERT_TRUE(h().press(NEW_GAME));
  ASSERT_TRUE(h().press(std::string(story::NEW_GAME_CONFIRM)));
  ASSERT_TRUE(h().press(DONE));
  h().frames(30);
  EXPECT_EQ(read_text(save_path()), before);
  EXPECT_EQ(names_in(data_dir_), (Strings{".lock", "save_game.json"}));
  ::close(first);
}

// A folder that can be read but not written (here: a folder where the save should be, which no
// write can replace) is found at the start and said in a lasting line over the main menu; once
// play begins the mark says that the progress is not kept, and no toast repeats the line.
TEST_F(SaveKeeping, AFolderThatCannotBeWrittenIsSaidAtTheStartAndMarked) {
  fs::create_directories(save_path() / "inside");
  launch();
  eng::Json st = h().state();
  EXPECT_EQ(st["hud"]["notice"], story::UNWRITABLE_NOTICE);
  EXPECT_EQ(st["saving"]["writable"], false);
  EXPECT_EQ(st["hud"]["save_mark"], false);  // nothing to keep yet
  new_game_and_settle();
  h().seconds(26);  // past an autosave
  st = h().state();
  EXPECT_EQ(st["hud"]["notice"], story::UNWRITABLE_NOTICE);
  EXPECT_EQ(st["hud"]["save_mark"], true);
  EXPECT_EQ(st["saving"]["failing"], true);
  EXPECT_TRUE(toasts(h()).empty() || toasts(h()).back() != story::SAVE_FAILED_TOAST);
  EXPECT_TRUE(fs::is_directory(save_path() / "inside"));
}

// Saves that begin to fail mid-game (the disk full) show one toast, not one every autosave, and
// the mark until a save succeeds again.
TEST_F(SaveKeeping, SavesThatBeginToFailAreToldOnceAndMarkedUntilOneSucceeds) {
  launch();
  new_game_and_settle();
  EXPECT_TRUE(h().state()["hud"]["notice"].is_null());
  eng::platform::testing::fail_writes_after(0);
  int told = 0;  // each toast shows for over 3 s: a look every second sees each one come
  bool shown_before = false;
  for (int second = 0; second < 3 * 26; ++second) {  // three autosaves
    h().frames(60);
    const Strings t = toasts(h());
    const bool shown = std::find(t.begin(), t.end(), story::SAVE_FAILED_TOAST) != t.end();
    told += shown && !shown_before;
    shown_before = shown;
  }
  EXPECT_EQ(told, 1);
  EXPECT_EQ(h().state()["hud"]["save_mark"], true);
  game::Game& g = state();
  g.solve("plates", "the plates");  // the solve's save fails as well, without another toast
  const Strings after_solve = toasts(h());
  EXPECT_EQ(std::count(after_solve.begin(), after_solve.end(), story::SAVE_FAILED_TOAST), 0);
  eng::platform::testing::fail_writes_after(-1);
  h().seconds(26);
  EXPECT_EQ(h().state()["hud"]["save_mark"], false);
  EXPECT_EQ(h().state()["saving"]["failing"], false);
  EXPECT_TRUE(saved()["solved"].contains("plates"));
}

// Where the folder's lock cannot be had (here: its .lock is a folder, and another copy is busy
// putting it right for longer than this one waits), the game plays, says in the lasting line
// that it keeps nothing, and writes nothing.
TEST_F(SaveKeeping, WithoutTheFoldersLockTheGameSaysSoAndWritesNothing) {
  write_700_xp_save();
  const std::string before = read_text(save_path());
  fs::create_directory(data_dir_ / std::string(eng::platform::LOCK_FILE_NAME));
  const int folder = ::open(data_dir_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(folder, LOCK_EX | LOCK_NB), 0);
  launch();
  ::close(folder);
  EXPECT_EQ(h().state()["hud"]["notice"], story::UNWRITABLE_NOTICE);
  ASSERT_TRUE(h().press(CONTINUE));
  EXPECT_EQ(state().xp, 700);
  EXPECT_FALSE(s().save_now());
  EXPECT_EQ(h().state()["hud"]["save_mark"], true);
  EXPECT_EQ(read_text(save_path()), before);
  EXPECT_EQ(names_in(data_dir_), (Strings{".lock", "save_game.json"}));
}

// Without a data folder the game plays, says it keeps nothing, and writes nowhere else instead.
TEST_F(SaveKeeping, WithoutADataFolderTheGamePlaysAndKeepsNothing) {
  write_text(root_ / "file", "in the way");
  data_dir_ = root_ / "file" / "data";
  launch();
  EXPECT_EQ(h().state()["hud"]["notice"], story::NO_DATA_DIR_NOTICE);
  EXPECT_EQ(menu_buttons(), (Strings{NEW_GAME, ABOUT}));
  new_game_and_settle();
  EXPECT_FALSE(s().save_now());
  ASSERT_TRUE(h().walk_to(-3.0f, 15.0f, false));
  for (const char* name : {"userdata", "save_game.json", "settings.json", "data"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::current_path() / name))) << name;
  EXPECT_EQ(read_text(root_ / "file"), "in the way");
}

}  // namespace
}  // namespace session_test
