/*
 * Checks how Game writes its save and settings files and what it accepts when it reads them back.
 * Writing is tested by comparing the exact text on disk, reading by placing hand-written JSON
 * there and looking at the fields and events that follow. Settings are read when Game is created,
 * so those tests write the file first and then call make_game, whereas a save is read only by
 * load_game. Disk failures are simulated with a byte budget that must be lifted again with -1.
 * Reader and writer share the same bounds, one mebibyte of text and 32 levels of nesting, and the
 * last test covers the exchange of save and backup files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/files.h"
#include "game/state/files.h"
#include "game/state/game.h"
#include "game/state/game_save_fixture.h"
#include "game/world/spawn.h"

namespace game_store_test {
namespace {

using SaveFile = GameStoreFixture;
using SettingsFile = GameStoreFixture;

// The complete map of a Game that found no usable settings file. Tests compare it whole, so a new
// default setting has to be added here too.
std::map<std::string, eng::Json> default_settings() {
  return {{"volume", 0.8},
          {"shadows", true},
          {"sensitivity", 1.0},
          {"invert_y", false},
          {"quality", 1}};
}

// `depth` levels in all: the top object, "flags", then arrays.
std::string nested_save(int depth) {
  // The two objects account for two levels, so a depth of 33 gives 31 nested arrays. The depth
  // must be at least 2, because a negative difference would turn into a huge unsigned length.
  return "{\"flags\":{\"deep\":" + std::string(std::size_t(depth - 2), '[') +
         std::string(std::size_t(depth - 2), ']') + "}}";
}

// --- writing ---------------------------------------------------------------------------------

TEST_F(SaveFile, AFreshGameWithTheFirstSealIsWrittenExactly) {
  state().add_item("seal_a", "ختم الشمس");
  ASSERT_TRUE(state().save_game());
  EXPECT_TRUE(state().has_save);
  // Pins the format byte for byte: keys in sorted order, no spaces, Arabic text as plain UTF-8,
  // whole reals with ".0", and the inventory as an object keyed by item id. Any change to the
  // layout shows up here first.
  EXPECT_EQ(read_text(save_path()),
            "{\"area_name\":\"القرية المنسية\",\"flags\":{},"
            "\"inventory\":{\"seal_a\":{\"count\":1,\"name\":\"ختم الشمس\"}},\"level\":1,"
            "\"notes\":[],\"player_pos\":[0.0,0.0,0.0],\"player_yaw\":0.0,\"playtime\":0.0,"
            "\"solved\":{},\"version\":1,\"xp\":0}");
}

TEST_F(SaveFile, PositionsAreWrittenAsTheirShortestDecimals) {
  // Widening 1.4f to a double and printing that would give 1.399999976158142, so the text has to
  // be made from the float itself.
  state().player_pos = {0.0f, 1.4f, 17.0f};
  state().player_yaw = 0.1f;
  ASSERT_TRUE(state().save_game());
  const std::string text = read_text(save_path());
  EXPECT_NE(text.find("\"player_pos\":[0.0,1.4,17.0],\"player_yaw\":0.1,"), std::string::npos)
      << text;
}

// The shortest form that reads back as the same float, as the save has always written it: whole
// numbers past the float's digits are written out where that is no longer than an exponent.
TEST_F(SaveFile, RealsKeepTheirShortestFormAcrossMagnitudes) {
  // At 240823472 neighbouring floats are 16 apart, so 240823470 would read back as the same value,
  // yet the exact number is expected. 1e20 is shorter with an exponent and then carries no ".0".
  const struct {
    float x;
    const char* written;
  } cases[] = {
      {-38.25f, "-38.25"},
      {1e-3f, "0.001"},
      {123456.7f, "123456.7"},
      {3.14159265f, "3.1415927"},
      {16777216.0f, "16777216.0"},
      {240823472.0f, "240823472.0"},
      {1e20f, "1e+20"},
      {-1.5e-7f, "-1.5e-07"},
  };
  for (const auto& c : cases) {
    state().player_pos = {c.x, 0.0f, 0.0f};
    ASSERT_TRUE(state().save_game());
    const std::string text = read_text(save_path());
    EXPECT_NE(text.find(std::string("\"player_pos\":[") + c.written + ",0.0,0.0]"),
              std::string::npos)
        << c.written << " in " << text;
  }
}

TEST_F(SaveFile, AFailedWriteKeepsThePreviousSave) {
  fill_state();
  ASSERT_TRUE(state().save_game());
  const std::string before = read_text(save_path());
  state().solve("numbers", "قفل الأرقام", 90);
  // The budgets fail the write at its first byte, part-way, and near its end. The last one still
  // falls short because the extra solved puzzle makes the new text longer than the old.
  for (long long budget : {0LL, 40LL, (long long)before.size()}) {
    SCOPED_TRACE(budget);
    eng::platform::testing::fail_writes_after(budget);  // the disk fills up mid-write
    EXPECT_FALSE(state().save_game());
    // Lifted at once, so that the limit cannot reach the writes of the next round or the next
    // test.
    eng::platform::testing::fail_writes_after(-1);
    EXPECT_EQ(read_text(save_path()), before);
    // A failed write does not clear has_save, since the earlier file is still there to load.
    EXPECT_TRUE(state().has_save);
  }
  int entries = 0;  // and no temporary file is left beside it
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(save_path().parent_path()))
    ++entries;
  EXPECT_EQ(entries, 1);
  ASSERT_TRUE(state().load_game());
  // Loading goes back to the file on disk, so the puzzle solved after the last good save is
  // unsolved again.
  EXPECT_FALSE(state().is_solved("numbers"));
}

TEST_F(SaveFile, AFailedFirstWriteLeavesNoSave) {
  // Ten bytes are fewer than even an empty game's text needs, so the write stops part-way with no
  // older file to fall back on.
  eng::platform::testing::fail_writes_after(10);
  EXPECT_FALSE(state().save_game());
  EXPECT_FALSE(state().has_save);
  EXPECT_FALSE(eng::platform::file_exists(save_path()));
}

// --- reading ---------------------------------------------------------------------------------

TEST_F(SaveFile, SaveThenLoadRestoresEveryField) {
  fill_state();
  ASSERT_TRUE(state().save_game());
  const std::string saved = read_text(save_path());
  game::Game& g = state();
  // Emptying the fields by hand ensures that what is checked after loading came from the file and
  // was not simply left in memory.
  g.inventory.clear();
  g.notes.clear();
  g.solved.clear();
  g.flags.clear();
  g.xp = 0;
  g.level = 1;
  g.player_pos = glm::vec3(0.0f);
  g.player_yaw = 0.0f;
  g.area_name = "الكهف";
  g.playtime = 0.0;
  take_log();

  ASSERT_TRUE(g.load_game());
  // 70 + 80 for the two puzzles and 75 added directly make 225 points, which is level 2. No
  // level-up sound or toast appears, because loading sets the level instead of earning it.
  EXPECT_EQ(take_log(), (Strings{"inventory", "notes", "xp:225:2"}));  // no area_changed
  EXPECT_EQ(g.solved_count(), 2);
  EXPECT_EQ(g.xp, 225);
  EXPECT_EQ(g.level, 2);
  EXPECT_EQ(g.player_pos, glm::vec3(-8.25f, 1.4f, 12.5f));
  EXPECT_EQ(g.player_yaw, 2.75f);
  EXPECT_EQ(g.area_name, "ساحة القرية");
  EXPECT_EQ(g.playtime, 1234.567890123456);  // to the last bit
  EXPECT_EQ(g.notes[0].body, "[b]اثنان[/b] ثم أربعة ثم واحد ثم ثلاثة.");
  EXPECT_EQ(g.get_flag("visits"),
            eng::Json::array({1, "two", eng::Json::object({{"three", 3.5}})}));
  // Added as seal_c then bronze_key; the file holds them by id, and so does the loaded inventory.
  ASSERT_EQ(g.inventory.size(), 2u);
  EXPECT_EQ(g.inventory[0].id, "bronze_key");
  EXPECT_EQ(g.inventory[0].count, 2);
  EXPECT_EQ(g.inventory[1].id, "seal_c");
  EXPECT_EQ(g.inventory[1].name, "ختم القمر");
  // Writing the loaded game again must give the same bytes, so nothing is lost or reshaped on the
  // way through the file.
  ASSERT_TRUE(g.save_game());
  EXPECT_EQ(read_text(save_path()), saved);
}

TEST_F(SaveFile, LoadWithoutASaveChangesNothing) {
  fill_state();
  // The snapshot covers has_save and the settings as well, so a failed load may not alter those
  // either.
  const std::string before = snapshot();
  EXPECT_FALSE(state().load_game());
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(take_log().empty());
}

TEST_F(SaveFile, ARejectedFileChangesNoField) {
  // The first group fails as a document: wrong top value, broken or empty text, one level too
  // deep, over a mebibyte, invalid UTF-8, a number beyond a double. The second group is valid JSON
  // with a wrong type or a missing part in a known key.
  const std::vector<std::string> bad = {
      "[1,2,3]",
      "not json",
      "",
      "\"text\"",
      "42",
      "null",
      "{\"xp\":1",
      nested_save(33),
      "{\"area_name\":\"" + std::string(std::size_t(1) << 20, 'a') + "\"}",
      "{\"area_name\":\"\xff\xfe\"}",
      "{\"xp\":1e400}",
      "{\"inventory\":[]}",
      "{\"inventory\":{\"seal_a\":1}}",
      "{\"inventory\":{\"seal_a\":{\"name\":\"ختم الشمس\"}}}",
      "{\"inventory\":{\"seal_a\":{\"count\":\"1\",\"name\":\"ختم الشمس\"}}}",
      "{\"inventory\":{\"seal_a\":{\"count\":1,\"name\":7}}}",
      "{\"inventory\":{\"seal_a\":{\"count\":1}}}",
      "{\"notes\":{}}",
      "{\"notes\":[\"just text\"]}",
      "{\"notes\":[{\"body\":\"بلا عنوان\"}]}",
      "{\"notes\":[{\"title\":\"عنوان\",\"body\":3}]}",
      "{\"solved\":[\"plates\"]}",
      "{\"flags\":[true]}",
      "{\"xp\":\"250\"}",
      "{\"level\":true}",
      "{\"player_pos\":[1,\"2\",3]}",
      "{\"player_yaw\":null}",
      "{\"playtime\":\"long\"}",
      "{\"area_name\":5}",
      // One bad key spoils the whole file, however good the rest.
      "{\"xp\":900,\"level\":5,\"solved\":{\"seals\":true},\"area_name\":[]}",
  };
  fill_state();
  ASSERT_TRUE(state().save_game());
  const std::string before = snapshot();
  // The same state serves every case, since a refused file must leave it as it was. A loader that
  // assigned fields while still checking would fail on the last text, which has good xp and level
  // values before or beside a bad area name.
  for (const std::string& text : bad) {
    SCOPED_TRACE(text.substr(0, 80));
    write_text(save_path(), text);
    EXPECT_FALSE(state().load_game());
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(take_log().empty());
  }
}

TEST_F(SaveFile, AbsentKeysTakeTheirDefaults) {
  fill_state();
  write_text(save_path(), "{}");  // written behind the game's back: has_save stays false
  // Loading looks for the file itself and does not depend on has_save, nor does success set that
  // flag.
  ASSERT_TRUE(state().load_game());
  game::Game& g = state();
  expect_no_progress();
  // This fallback for a missing position differs both from the origin of a new Game and from the
  // spawn point of new_game.
  EXPECT_EQ(g.player_pos, glm::vec3(0.0f, 1.2f, 0.0f));
  EXPECT_EQ(g.player_yaw, 0.0f);
  EXPECT_FALSE(g.has_save);
  EXPECT_EQ(take_log(), (Strings{"inventory", "notes", "xp:0:1"}));
}

TEST_F(SaveFile, OnlyAnArrayOfThreeMovesThePlayer) {
  const glm::vec3 kept(4.0f, 1.3f, -2.0f);
  // A position of another shape is ignored and the present one kept, while a missing key resets it
  // to the default height. An array of three that holds a non-number is a third case: it rejects
  // the whole file.
  const std::vector<std::string> other_shapes = {"[1,2]", "[]",        "[1,2,3,4]", "\"here\"",
                                                 "5",     "{\"x\":1}", "null"};
  for (const std::string& pos : other_shapes) {
    SCOPED_TRACE(pos);
    state().player_pos = kept;
    write_text(save_path(), "{\"xp\":10,\"player_pos\":" + pos + "}");
    ASSERT_TRUE(state().load_game());
    EXPECT_EQ(state().player_pos, kept);
    EXPECT_EQ(state().xp, 10);
  }
  write_text(save_path(), "{\"player_pos\":[1,-2.5,1e300]}");
  ASSERT_TRUE(state().load_game());
  // Coordinates are limited to a million before they are narrowed to float, so 1e300 becomes 1e6
  // while ordinary values pass unchanged.
  EXPECT_EQ(state().player_pos, glm::vec3(1.0f, -2.5f, 1e6f));  // a float cannot hold 1e300
}

// Limits are applied to the number as read and the fraction is dropped afterwards: -5.5 becomes 0,
// 2.9 becomes 2, and 1e12 stops at a billion. A level is kept between 1 and a million.
TEST_F(SaveFile, WholeNumbersAreClampedThenCut) {
  struct Case {
    const char* json;
    int xp, level;
  };
  const Case cases[] = {
      {"{\"xp\":250.7}", 250, 1},
      {"{\"xp\":0,\"level\":3}", 0, 3},
      {"{\"xp\":-5.5,\"level\":2.9}", 0, 2},
      {"{\"xp\":1e12,\"level\":1e9}", 1'000'000'000, 1'000'000},
      {"{\"level\":0}", 0, 1},
      {"{\"level\":-7.5}", 0, 1},
      {"{\"xp\":18446744073709551615}", 1'000'000'000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    write_text(save_path(), c.json);
    ASSERT_TRUE(state().load_game());
    EXPECT_EQ(state().xp, c.xp);
    EXPECT_EQ(state().level, c.level);
  }
  write_text(save_path(), "{\"playtime\":-3.0}");
  ASSERT_TRUE(state().load_game());
  EXPECT_EQ(state().playtime, 0.0);
}

// A count is cut to a whole number before the entry is judged, so 0.5 becomes 0 and is dropped,
// while 2.9 stays as 2. The second seal shows that dropping one entry leaves its neighbour alone.
TEST_F(SaveFile, ItemCountsAreClampedAndEmptyEntriesDropped) {
  struct Case {
    const char* count;
    int loaded;  // 0: the entry is dropped
  };
  for (const Case c : {Case{"2.9", 2}, Case{"1e9", 1'000'000}, Case{"1", 1}, Case{"0", 0},
                       Case{"-3", 0}, Case{"0.5", 0}}) {
    SCOPED_TRACE(c.count);
    // The count is inserted without quotes, so it reaches the reader as a JSON number; as a string
    // it would reject the whole file.
    write_text(save_path(),
               std::string("{\"inventory\":{\"seal_a\":{\"count\":") + c.count +
                   ",\"name\":\"ختم الشمس\"},\"seal_b\":{\"count\":1,\"name\":\"ختم النجمة\"}}}");
    ASSERT_TRUE(state().load_game());
    EXPECT_EQ(state().item_count("seal_a"), c.loaded);
    EXPECT_EQ(state().inventory.size(), c.loaded > 0 ? 2u : 1u);
    EXPECT_EQ(state().item_count("seal_b"), 1);
  }
  // A dropped entry stays gone: adding starts again from nothing.
  state().add_item("seal_a", "ختم الشمس");
  EXPECT_EQ(state().item_count("seal_a"), 1);
}

// Only the literal true counts as solved. Values such as 1 or "yes" are dropped without rejecting
// the file, unlike a wrong type for the "solved" key itself.
TEST_F(SaveFile, SolvedEntriesThatAreNotTrueAreDropped) {
  write_text(
      save_path(),
      "{\"solved\":{\"plates\":true,\"push\":false,\"mirror\":1,\"dials\":\"yes\",\"maze\":null}}");
  ASSERT_TRUE(state().load_game());
  EXPECT_EQ(state().solved_count(), 1);
  EXPECT_EQ(state().solved.size(), 1u);
  EXPECT_TRUE(state().is_solved("plates"));
  // So a later solve of one of them still counts.
  state().solve("push", "المكعب الحجري");
  // The file has no experience, so exactly 60 points prove that the false entry did not block the
  // reward.
  EXPECT_EQ(state().xp, 60);
}

TEST_F(SaveFile, ToleratedOddities) {
  // Unknown keys, any version, a repeated note title (the first wins), nesting at the limit.
  const std::string deep = nested_save(32);
  // Cutting off the final brace reopens the top object, so that more keys can follow the nested
  // flag.
  write_text(save_path(),
             deep.substr(0, deep.size() - 1) +
                 ",\"version\":\"x\",\"later\":[1],\"notes\":[{\"title\":\"أ\",\"body\":\"1\"},"
                 "{\"title\":\"أ\",\"body\":\"2\"},{\"title\":\"ب\",\"body\":\"3\",\"extra\":0}]}");
  ASSERT_TRUE(state().load_game());
  ASSERT_EQ(state().notes.size(), 2u);
  EXPECT_EQ(state().notes[0].body, "1");
  EXPECT_EQ(state().notes[1].title, "ب");
  EXPECT_TRUE(state().get_flag("deep").is_array());
}

// --- new game and delete ---------------------------------------------------------------------

TEST_F(SaveFile, NewGameResetsProgressAndDeletesTheSave) {
  fill_state();
  // Settings belong to the player and not to one playthrough, so this value must survive the reset
  // below.
  state().settings["volume"] = 0.3;
  ASSERT_TRUE(state().save_game());
  state().new_game();
  game::Game& g = state();
  expect_no_progress();
  EXPECT_EQ(g.player_pos, game::spawn::SAVED);
  EXPECT_EQ(g.player_yaw, game::spawn::YAW);
  EXPECT_FALSE(g.has_save);
  EXPECT_FALSE(eng::platform::file_exists(save_path()));
  EXPECT_EQ(g.settings.at("volume"), eng::Json(0.3));
  // The area goes back to the village without an area_changed event, so a listener has to read
  // area_name for itself after a new game.
  EXPECT_EQ(take_log(), (Strings{"inventory", "notes", "xp:0:1"}));  // no area_changed
}

TEST_F(SaveFile, NewGameWithoutASaveStillAnnounces) {
  state().new_game();
  EXPECT_FALSE(state().has_save);
  // The events come even when nothing had to be reset or deleted, so listeners can rely on them to
  // redraw.
  EXPECT_EQ(take_log(), (Strings{"inventory", "notes", "xp:0:1"}));
}

TEST_F(SaveFile, DeleteSaveRemovesTheFileQuietly) {
  fill_state();
  ASSERT_TRUE(state().save_game());
  state().delete_save();
  EXPECT_FALSE(state().has_save);
  EXPECT_FALSE(eng::platform::file_exists(save_path()));
  // Only the file goes; the progress in memory stays, and a later save_game could write it out
  // again.
  EXPECT_EQ(state().xp, 225);
  state().delete_save();  // again, with nothing to delete
  EXPECT_TRUE(take_log().empty());
}

// A file just under the reader's limit whose flags hold short numbers that the writer spells out
// (1e5 as 100000.0), so that writing what was read would more than double it.
std::string swelling_file(const std::string& before_flags) {
  // The argument is either empty or ends with a comma, because it is placed directly before the
  // "flags" key.
  std::string text = "{" + before_flags + "\"flags\":{";
  // Stopping 16 bytes early leaves room for one last entry and the closing braces. An entry like
  // "10000":1e5 takes 12 bytes with its comma but 17 once the number is written as 100000.0, which
  // carries the rewritten file over the limit.
  for (int i = 0; text.size() < (std::size_t(1) << 20) - 16; ++i)
    text += "\"" + std::to_string(i) + "\":1e5,";
  // Turns the comma after the last entry into the brace that closes the flags.
  text.back() = '}';
  return text + "}";
}

TEST_F(SaveFile, WhatTheReaderWouldRefuseIsNeverWritten) {
  // The writer's own text stays readable: refused, the old save kept whole, and it loads again.
  const std::string text = swelling_file("\"xp\":700,");
  ASSERT_LE(text.size(), std::size_t(1) << 20);
  write_text(save_path(), text);
  ASSERT_TRUE(state().load_game());
  EXPECT_EQ(state().xp, 700);
  // Reading was fine, but the text to be written would be too long to read again, so the save is
  // refused before the file is touched.
  EXPECT_FALSE(state().save_game());
  EXPECT_EQ(read_text(save_path()), text);
  make_game();
  EXPECT_TRUE(state().load_game());
  EXPECT_EQ(state().xp, 700);

  // Without the file, nothing is left behind; nor is a flag nested deeper than the reader goes
  // written; once the flags are sane again, it saves.
  state().delete_save();
  // Deleting the file did not empty the flags in memory, so the text is still too long.
  EXPECT_FALSE(state().save_game());
  EXPECT_FALSE(state().has_save);
  EXPECT_FALSE(eng::platform::file_exists(save_path()));
  state().flags.clear();
  eng::Json deep = eng::Json::array();
  // Forty wraps around an empty array make 41 levels, and the top object and "flags" bring it to
  // 43, well past 32.
  for (int i = 0; i < 40; ++i) deep = eng::Json::array({deep});
  state().set_flag("deep", deep);
  EXPECT_FALSE(state().save_game());
  EXPECT_FALSE(eng::platform::file_exists(save_path()));
  state().flags.clear();
  ASSERT_TRUE(state().save_game());
  make_game();
  ASSERT_TRUE(state().load_game());
  // Clearing the flags left the experience alone, so the 700 points from the first file reach the
  // new save.
  EXPECT_EQ(state().xp, 700);
}

TEST_F(SettingsFile, WhatTheReaderWouldRefuseIsNeverWritten) {
  const std::string text = swelling_file("\"volume\":0.3,");
  write_text(settings_path(), text);
  // Settings are read only on creation, so the file has to be in place before this call.
  make_game();
  ASSERT_EQ(state().settings.at("volume"), eng::Json(0.3));
  state().settings["volume"] = 0.5;
  state().save_settings();
  EXPECT_EQ(read_text(settings_path()), text);  // kept, not grown past what the next start reads
  // Half volume is 20 * log10(0.5) = -6.02 dB. A refused write does not stop the new volume from
  // being heard.
  EXPECT_NEAR(device_.master_gain_db, -6.0206f, 1e-3);  // applied all the same
  make_game();
  // The refused change lasts only for that run: the next start finds the old value in the file.
  EXPECT_EQ(state().settings.at("volume"), eng::Json(0.3));
}

// --- settings --------------------------------------------------------------------------------

TEST_F(SettingsFile, CreationMergesSettingsAndNotesTheSaveWithoutReadingIt) {
  write_text(settings_path(), "{\"volume\":0.3,\"hud_scale\":[1,2]}");
  write_text(save_path(), "{\"xp\":500,\"level\":3}");
  // A marker value: applying the volume of 0.3 would replace it with about -10.46 dB.
  device_.master_gain_db = 42.0f;
  make_game();
  std::map<std::string, eng::Json> expected = default_settings();
  // Values from the file win over the defaults, keys it lacks keep theirs, and unknown keys are
  // carried along.
  expected["volume"] = 0.3;
  expected["hud_scale"] = eng::Json::array({1, 2});
  EXPECT_EQ(state().settings, expected);
  EXPECT_TRUE(state().has_save);
  // The save on disk holds 500 points, but creation only notes that it exists.
  EXPECT_EQ(state().xp, 0);
  EXPECT_EQ(state().level, 1);
  EXPECT_EQ(device_.master_gain_db, 42.0f);  // loading does not apply
  EXPECT_FALSE(device_.master_muted);
}

TEST_F(SettingsFile, AnUnusableFileKeepsTheDefaults) {
  // Several of these hold a readable volume of 0.3 before the faulty part, so the comparison also
  // shows that nothing is taken from a file that fails. The nested one has 32 arrays inside the
  // object, which makes 33 levels.
  const std::vector<std::string> bad = {
      "[0.3]",
      "volume=0.3",
      "",
      "{\"volume\":0.3",
      "{\"volume\":\"\xc3\x28\"}",
      "{\"volume\":0.3,\"deep\":" + std::string(32, '[') + std::string(32, ']') + "}",
      "{\"volume\":0.3,\"pad\":\"" + std::string(std::size_t(1) << 20, ' ') + "\"}",
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text.substr(0, 60));
    write_text(settings_path(), text);
    make_game();
    EXPECT_EQ(state().settings, default_settings());
  }
}

// The gain is 20 * log10(volume), with volumes above 1 treated as 1 and zero or less as -80 dB.
// Mute sets in at 0.001 and below, so -60 dB is muted while 0.002, at about -54 dB, is still
// heard.
TEST_F(SettingsFile, VolumeSetsTheMasterGainAndMute) {
  struct Case {
    eng::Json volume;  // discarded: the key is absent
    float gain_db;
    bool muted;
  };
  const std::vector<Case> cases = {
      {0.8, -1.9382f, false},
      {1.0, 0.0f, false},
      {1.5, 0.0f, false},
      {0, -80.0f, true},
      {-2, -80.0f, true},
      {0.0005, -66.0206f, true},
      {0.001, -60.0f, true},
      {0.002, -53.9794f, false},
      // Anything but a number counts as the default.
      {"loud", -1.9382f, false},
      {nullptr, -1.9382f, false},
      {true, -1.9382f, false},
      {eng::Json(eng::Json::value_t::discarded), -1.9382f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume.dump());
    // Starts from the opposite state, so that a call which forgot to set the mute would be
    // noticed.
    device_.master_muted = !c.muted;
    if (c.volume.is_discarded())
      state().settings.erase("volume");
    else
      state().settings["volume"] = c.volume;
    state().apply_settings();
    EXPECT_NEAR(device_.master_gain_db, c.gain_db, 1e-3);
    EXPECT_EQ(device_.master_muted, c.muted);
  }
}

TEST_F(SettingsFile, WrongTypesLoadUncheckedAndApplyAsTheDefault) {
  write_text(settings_path(), "{\"volume\":\"loud\",\"shadows\":3}");
  make_game();
  EXPECT_EQ(state().settings.at("volume"), eng::Json("loud"));
  EXPECT_EQ(state().settings.at("shadows"), eng::Json(3));
  state().save_settings();
  EXPECT_NEAR(device_.master_gain_db, -1.9382f, 1e-3);
  EXPECT_FALSE(device_.master_muted);
}

TEST_F(SettingsFile, SaveSettingsWritesTheWholeMapThenApplies) {
  state().settings["volume"] = 0.5;
  state().settings["lang"] = "ar";
  state().save_settings();
  const std::string written = read_text(settings_path());
  // The defaults and the added "lang" key are all written, in sorted order, and not just what
  // changed.
  EXPECT_EQ(
      written,
      "{\"invert_y\":false,\"lang\":\"ar\",\"quality\":1,\"sensitivity\":1.0,\"shadows\":true,"
      "\"volume\":0.5}");
  EXPECT_NEAR(device_.master_gain_db, -6.0206f, 1e-3);

  // A full disk keeps the old file; the new volume still reaches the output.
  state().settings["volume"] = 0;
  eng::platform::testing::fail_writes_after(8);
  state().save_settings();
  eng::platform::testing::fail_writes_after(-1);
  EXPECT_EQ(read_text(settings_path()), written);
  // The zero volume mutes the output although the file still holds 0.5, which is what the next
  // start loads below.
  EXPECT_TRUE(device_.master_muted);

  make_game();
  EXPECT_EQ(state().settings.at("volume"), eng::Json(0.5));
  EXPECT_EQ(state().settings.at("lang"), eng::Json("ar"));
}

// A restore cut short (a page closed before its files were kept) leaves the swap behind in one
// of these states; bringing the backup back then still ends with both games whole, the backup's as
// the save, and a third copy kept aside rather than lost.
TEST_F(SaveFile, ARestoreCutShortLeavesNoGameBehind) {
  namespace p = eng::platform;
  const fs::path swap = save_path().parent_path() / game::SWAP_SAVE_FILE_NAME;
  // The letters A, B and C stand for three different games, so the table shows where each one ends
  // up. They are not valid saves, which shows that a restore moves files without reading them as
  // JSON.
  struct Case {
    const char* what;
    const char *save, *backup, *swap;  // null: no such file
    const char *save_after, *backup_after;
    bool kept_aside;
  };
  // In the second case the swap holds the only other game, so it takes the place of the missing
  // backup: A becomes the save and B the backup. In the third, both places are taken, so the old
  // swap C goes to the first bad-save name.
  const Case cases[] = {
      {"cut after the save moved to the swap", nullptr, "B", "A", "B", "A", false},
      {"cut after the backup became the save", "B", nullptr, "A", "A", "B", false},
      {"a stale swap beside both", "A", "B", "C", "B", "A", true},
      {"no swap, as a restore begins", "A", "B", nullptr, "B", "A", false},
  };
  for (const Case& c : cases) {
    // Each round leaves files behind, and the third also a bad save, so all four are removed
    // before the next arrangement is laid out.
    for (const fs::path& f : {save_path(), game::backup_save_path(), swap, game::bad_save_path(1)})
      fs::remove(f);
    auto put = [](const fs::path& f, const char* text) {
      if (text) ASSERT_TRUE(p::write_file_atomic(f, text));
    };
    put(save_path(), c.save);
    put(game::backup_save_path(), c.backup);
    put(swap, c.swap);
    // This must hold even with no backup file, as long as the swap is there to be brought back.
    ASSERT_TRUE(game::backup_to_restore()) << c.what;
    ASSERT_TRUE(game::restore_backup()) << c.what;
    // The dash stands for a missing file and cannot be confused with any of the three contents.
    EXPECT_EQ(p::read_file(save_path()).value_or("-"), c.save_after) << c.what;
    EXPECT_EQ(p::read_file(game::backup_save_path()).value_or("-"), c.backup_after) << c.what;
    EXPECT_FALSE(fs::exists(swap)) << c.what;
    EXPECT_EQ(p::read_file(game::bad_save_path(1)).value_or("-"), c.kept_aside ? "C" : "-")
        << c.what;
  }
}

}  // namespace
}  // namespace game_store_test
