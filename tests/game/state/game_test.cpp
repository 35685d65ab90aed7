/*
 * Checks the rules of Game that live in memory: item counts, notes, rewards and levels, flags and
 * the area name. The fixture builds a fresh Game before each test and turns its events and the
 * sounds it plays into one ordered list of strings. Tests act on Game directly, then compare its
 * fields and that list, so both the result and the order of announcements are pinned down. Since
 * take_log empties the list, a call to it after the preparation keeps those events out of the
 * later comparison.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/state/game.h"
#include "game/state/game_save_fixture.h"

namespace game_store_test {
namespace {

using GameState = GameStoreFixture;

TEST_F(GameState, StartsEmptyAtLevelOneInTheForgottenVillage) {
  game::Game& g = state();
  expect_no_progress();
  // A Game just created stands at the origin; it is new_game that moves the player to the spawn
  // point.
  EXPECT_EQ(g.player_pos, glm::vec3(0.0f));
  EXPECT_EQ(g.player_yaw, 0.0f);
  EXPECT_FALSE(g.has_save);
  EXPECT_EQ(game::Game::XP_PER_LEVEL, 200);
}

// --- inventory -------------------------------------------------------------------------------

TEST_F(GameState, AddingAnItemTwiceKeepsOneEntryWithTheFirstName) {
  game::Game& g = state();
  g.add_item("seal_a", "ختم الشمس");
  g.add_item("seal_a", "ختم آخر");
  ASSERT_EQ(g.inventory.size(), 1u);
  EXPECT_EQ(g.item_count("seal_a"), 2);
  EXPECT_EQ(g.item_name("seal_a"), "ختم الشمس");
  // The toast names what was passed in each time.
  EXPECT_EQ(take_log(), (Strings{"inventory", "toast:حصلت على: ختم الشمس", "inventory",
                                 "toast:حصلت على: ختم آخر"}));
}

TEST_F(GameState, InventoryListsItemsInTheOrderFirstAdded) {
  game::Game& g = state();
  g.add_item("seal_c", "ختم القمر");
  g.add_item("bronze_key", "المفتاح البرونزي");
  g.add_item("seal_a", "ختم الشمس", 3);
  // Adding a held item again raises its count in place, 1 + 1 = 2, and does not move the entry to
  // the end.
  g.add_item("seal_c", "ختم القمر");
  ASSERT_EQ(g.inventory.size(), 3u);
  EXPECT_EQ(g.inventory[0].id, "seal_c");
  EXPECT_EQ(g.inventory[0].count, 2);
  EXPECT_EQ(g.inventory[1].id, "bronze_key");
  EXPECT_EQ(g.inventory[2].id, "seal_a");
  EXPECT_EQ(g.inventory[2].count, 3);
}

// The count never drops below zero: taking 5 from 1 leaves 0, and an entry that reaches 0 leaves
// the inventory altogether.
TEST_F(GameState, RemovingTakesTheCountAndDropsAnEmptyEntry) {
  struct Case {
    int held, removed, left;
  };
  for (const Case c : {Case{3, 1, 2}, Case{2, 2, 0}, Case{1, 5, 0}}) {
    SCOPED_TRACE(testing::Message() << c.held << " - " << c.removed);
    // Without a new Game the cases would add up: the first leaves 2, so the second would begin
    // with 4 instead of 2.
    make_game();
    game::Game& g = state();
    g.add_item("seal_b", "ختم النجمة", c.held);
    take_log();
    g.remove_item("seal_b", c.removed);
    EXPECT_EQ(g.item_count("seal_b"), c.left);
    EXPECT_EQ(g.has_item("seal_b"), c.left > 0);
    EXPECT_EQ(g.inventory.size(), c.left > 0 ? 1u : 0u);
    // Once the entry is gone its display name is gone too, and item_name falls back to the id.
    EXPECT_EQ(g.item_name("seal_b"), c.left > 0 ? "ختم النجمة" : "seal_b");
    EXPECT_EQ(take_log(), Strings{"inventory"});  // no toast
  }
}

TEST_F(GameState, UnknownIdsAndEmptyAmountsAreHarmless) {
  game::Game& g = state();
  g.add_item("seal_a", "ختم الشمس");
  take_log();
  EXPECT_FALSE(g.has_item("maze_relic"));
  EXPECT_EQ(g.item_count("maze_relic"), 0);
  EXPECT_EQ(g.item_name("maze_relic"), "maze_relic");
  EXPECT_FALSE(g.is_solved("plates"));
  EXPECT_EQ(g.get_flag("nothing"), eng::Json(false));
  g.remove_item("maze_relic");
  // Zero or negative amounts would leave an empty entry or add through remove_item.
  g.add_item("maze_relic", "خاتم قديم", 0);
  g.add_item("seal_a", "ختم الشمس", -4);
  // Taken literally this would give 1 - (-4) = 5, so amounts below one have to be turned away on
  // both paths.
  g.remove_item("seal_a", -4);
  g.remove_item("seal_a", 0);
  EXPECT_TRUE(take_log().empty());
  EXPECT_EQ(g.item_count("seal_a"), 1);
  EXPECT_EQ(g.inventory.size(), 1u);
}

TEST_F(GameState, ItemCountsStopAtAMillion) {
  game::Game& g = state();
  // Two gains of INT_MAX do not fit in an int when summed, so the cap has to hold without that sum
  // ever being formed in int.
  g.add_item("seal_a", "ختم الشمس", INT_MAX);
  g.add_item("seal_a", "ختم الشمس", INT_MAX);
  EXPECT_EQ(g.item_count("seal_a"), game::Game::MAX_COUNT);
  g.remove_item("seal_a", INT_MAX);
  EXPECT_FALSE(g.has_item("seal_a"));
}

// --- notebook --------------------------------------------------------------------------------

TEST_F(GameState, ANoteWithARecordedTitleChangesNothing) {
  game::Game& g = state();
  g.add_note("المفتاح الأثري", "الجسد الأول");
  g.add_note("لغز الأشعة", "الشعاع");
  // The first body stays, and this third call adds neither a "notes" event nor a toast to the log
  // below.
  g.add_note("المفتاح الأثري", "جسد مختلف");
  ASSERT_EQ(g.notes.size(), 2u);
  EXPECT_EQ(g.notes[0].title, "المفتاح الأثري");
  EXPECT_EQ(g.notes[0].body, "الجسد الأول");
  EXPECT_EQ(g.notes[1].title, "لغز الأشعة");
  EXPECT_TRUE(g.has_note("لغز الأشعة"));
  // Titles are matched whole: this text is the beginning of a recorded title, yet it does not
  // count as one.
  EXPECT_FALSE(g.has_note("لغز"));
  EXPECT_EQ(take_log(), (Strings{"notes", "toast:دليل جديد في الدفتر: المفتاح الأثري", "notes",
                                 "toast:دليل جديد في الدفتر: لغز الأشعة"}));
}

// --- solve and experience --------------------------------------------------------------------

TEST_F(GameState, SolveRewardsThenAnnouncesThenToasts) {
  game::Game& g = state();
  // Starts below the first threshold, so that the 70 points of the solve cross it: 150 + 70 = 220,
  // and 220 / 200 + 1 gives level 2.
  g.add_xp(150);
  take_log();
  bool checked = false;
  // A handler of puzzle_solved (the session's save) sees the solve and the new experience.
  eng::Connection c = g.puzzle_solved.connect([&](const std::string&, const std::string&) {
    EXPECT_TRUE(g.is_solved("plates"));
    EXPECT_EQ(g.xp, 220);
    EXPECT_EQ(g.level, 2);
    checked = true;
  });
  g.solve("plates", "ألواح الترتيب", 70);
  EXPECT_TRUE(checked);
  // The level-up comes first, then the new total, then the solve itself, and its toast last.
  // Moving the reward after puzzle_solved would let a save made in that handler miss the points.
  EXPECT_EQ(take_log(), (Strings{"sfx:levelup", "toast:مستوى جديد: 2", "xp:220:2",
                                 "solved:plates:ألواح الترتيب", "toast:لغز محلول: ألواح الترتيب"}));
  // take_log only moves a read position forward, so the device still holds the record of the
  // level-up sound.
  const auto& play = device_.plays.back();
  EXPECT_FLOAT_EQ(play.pitch, 1.0f);
  EXPECT_FLOAT_EQ(play.gain_db, 0.0f);

  // A second solve of the same id is nothing at all.
  g.solve("plates", "ألواح الترتيب", 70);
  EXPECT_TRUE(take_log().empty());
  EXPECT_EQ(g.xp, 220);
  EXPECT_EQ(g.solved_count(), 1);
}

TEST_F(GameState, SolveDefaultsToSixtyPoints) {
  state().solve("push", "المكعب الحجري");
  EXPECT_EQ(take_log(),
            (Strings{"xp:60:1", "solved:push:المكعب الحجري", "toast:لغز محلول: المكعب الحجري"}));
}

// The level is the larger of the present one and xp / 200 + 1 in whole numbers. At level 4, 799
// points give 3 + 1 = 4 and nothing happens, while 800 give 5 and raise a level-up. The xp event
// is raised in every case here, even when the total stays the same.
TEST_F(GameState, LevelFollowsEveryTwoHundredPointsAndNeverFalls) {
  struct Case {
    int xp, level, amount;
    Strings log;
  };
  const std::vector<Case> cases = {
      {0, 1, 199, {"xp:199:1"}},
      {0, 1, 200, {"sfx:levelup", "toast:مستوى جديد: 2", "xp:200:2"}},
      {199, 1, 1, {"sfx:levelup", "toast:مستوى جديد: 2", "xp:200:2"}},
      // Crossing two levels in one gain shows one toast with the level reached.
      {0, 1, 450, {"sfx:levelup", "toast:مستوى جديد: 3", "xp:450:3"}},
      // A loaded level above the rule's value holds until the rule exceeds it.
      {0, 4, 799, {"xp:799:4"}},
      {799, 4, 1, {"sfx:levelup", "toast:مستوى جديد: 5", "xp:800:5"}},
      // Experience never falls: a negative amount adds nothing, and the total stops at MAX_XP.
      {300, 2, -500, {"xp:300:2"}},
      {game::Game::MAX_XP - 10,
       5'000'000,
       INT_MAX,
       {"sfx:levelup", "toast:مستوى جديد: 5000001", "xp:1000000000:5000001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xp << " + " << c.amount << " at level " << c.level);
    make_game();
    // Setting the fields directly raises no events and allows pairs that add_xp would not produce,
    // such as level 4 with no experience.
    state().xp = c.xp;
    state().level = c.level;
    state().add_xp(c.amount);
    EXPECT_EQ(take_log(), c.log);
  }
}

// The running total passes 200 at "mirror" (210), 400 at "disc" (450), lands on 600 at "levers"
// and passes 800 at "cave_key" (820). Those are the four level-ups; a changed reward or order may
// move them.
TEST_F(GameState, TenPuzzlesEndAtLevelFiveWithFourLevelUps) {
  struct Puzzle {
    const char* id;
    const char* title;
    int reward;
  };
  const Puzzle puzzles[] = {
      {"plates", "ألواح الترتيب", 70}, {"push", "المكعب الحجري", 60},
      {"mirror", "أشعة الضوء", 80},    {"dials", "الأقراص الدوارة", 70},
      {"numbers", "قفل الأرقام", 90},  {"disc", "قرص الشمس", 80},
      {"maze", "متاهة الشجيرات", 80},  {"levers", "الرافعات الثلاث", 70},
      {"seals", "بوابة الأختام", 120}, {"cave_key", "المفتاح الأثري", 100},
  };
  game::Game& g = state();
  for (const Puzzle& p : puzzles) g.solve(p.id, p.title, p.reward);
  EXPECT_EQ(g.xp, 820);
  EXPECT_EQ(g.level, 5);
  EXPECT_EQ(g.solved_count(), 10);
  Strings level_ups;
  int sounds = 0;
  for (const std::string& e : take_log()) {
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix and leaves out the toasts of solved puzzles.
    if (e.rfind("toast:مستوى جديد: ", 0) == 0) level_ups.push_back(e);
    if (e == "sfx:levelup") ++sounds;
  }
  EXPECT_EQ(level_ups, (Strings{"toast:مستوى جديد: 2", "toast:مستوى جديد: 3", "toast:مستوى جديد: 4",
                                "toast:مستوى جديد: 5"}));
  EXPECT_EQ(sounds, 4);
}

// --- flags and area --------------------------------------------------------------------------

TEST_F(GameState, FlagsHoldAnyJsonValueQuietly) {
  game::Game& g = state();
  // An unset flag yields the caller's fallback; once the flag is set, as below, the same fallback
  // is ignored.
  EXPECT_EQ(g.get_flag("gate_hint", 7), eng::Json(7));
  g.set_flag("gate_hint", eng::Json::object({{"seen", 2}}));
  g.set_flag("intro_seen", true);
  // Setting a flag again replaces its value, and the new one may be of another type, here a string
  // in place of a boolean.
  g.set_flag("intro_seen", "نعم");
  EXPECT_EQ(g.get_flag("gate_hint", 7), eng::Json::object({{"seen", 2}}));
  EXPECT_EQ(g.get_flag("intro_seen"), eng::Json("نعم"));
  EXPECT_TRUE(take_log().empty());
}

TEST_F(GameState, AreaChangeIsRaisedOnlyWhenTheNameChanges) {
  game::Game& g = state();
  // A new Game is already in this area, so the first call is silent and the log starts with the
  // cave.
  g.set_area("القرية المنسية");
  g.set_area("الكهف");
  g.set_area("الكهف");
  g.set_area("القرية المنسية");
  EXPECT_EQ(g.area_name, "القرية المنسية");
  EXPECT_EQ(take_log(), (Strings{"area:الكهف", "area:القرية المنسية"}));
}

}  // namespace
}  // namespace game_store_test
