/*
 * Exercises the cave key from its take to what the take leaves behind. The fixture spawns a fresh
 * key for each test; a test then takes it, through its interaction point or by calling take_key()
 * directly, and reads the result back from the game state, the toasts, the recorded sounds, the
 * dialog, the east gate and the save file. Toasts and sounds pile up until they are drained, so a
 * test drains them just before the step whose exact output it compares.
 */
#include "game/puzzles/cave_key.h"

#include <cmath>
#include <optional>

#include <glm/gtc/constants.hpp>

#include "engine/core/json.h"
#include "engine/platform/files.h"
#include "game/player/interactable.h"
#include "game/player/player.h"
#include "game/puzzles/puzzle_world_fixture.h"
#include "game/state/files.h"
#include "game/state/game.h"
#include "game/world/door.h"

namespace puzzle_world_test {
namespace {

const glm::vec3 KEY{0.0f, 0.0f, -52.0f};
const char* TITLE = "المفتاح الأثري";

class CaveKeyTest : public PuzzleFixture {
 protected:
  void SetUp() override {
    PuzzleFixture::SetUp();
    key = spawn<game::CaveKey>(KEY);
    take_sounds();
  }
  // The saved game as it is on disk now.
  std::optional<eng::Json> saved() const {
    const auto text = eng::platform::read_file(game::save_path());
    if (!text) return std::nullopt;
    return eng::parse_json(*text);
  }
  game::Door* east_gate() const {
    // Null when the child is missing or is not a Door, so callers assert on it before use.
    return dynamic_cast<game::Door*>(world_->find_child("EastGateDoor"));
  }
  game::CaveKey* key = nullptr;
};

TEST_F(CaveKeyTest, TakingTheKeyGivesSolvesNotesAndTellsTheStoryInOrder) {
  // 100 points from 150 cross into level 2: the level toast comes between the item and the solve.
  game_->add_xp(150);
  // Drops what add_xp(150) itself produced, so that the lists below hold only what the take
  // causes.
  take_toasts();
  take_sounds();

  key->point->interact(player_);
  EXPECT_TRUE(key->taken);
  EXPECT_FALSE(key->key->visible());
  EXPECT_TRUE(game_->has_item("bronze_key"));
  EXPECT_EQ(game_->item_name("bronze_key"), TITLE);
  EXPECT_TRUE(game_->is_solved("cave_key"));
  EXPECT_EQ(game_->xp, 250);
  EXPECT_EQ(game_->level, 2);
  EXPECT_EQ(take_toasts(),
            (Strings{"حصلت على: المفتاح الأثري", "مستوى جديد: 2", "لغز محلول: المفتاح الأثري",
                     "دليل جديد في الدفتر: المفتاح الأثري"}));
  ASSERT_TRUE(game_->has_note(TITLE));
  EXPECT_NE(game_->notes.back().body.find("«"), std::string::npos);

  // The key's sound, the level's, the east gate starting to sink, then the dialog's click.
  EXPECT_EQ(take_sounds(),
            (Strings{"key 1.00 0.0", "levelup 1.00 0.0", "door 0.85 -4.0", "click 1.00 -10.0"}));
  ASSERT_TRUE(dialog_open());
  EXPECT_EQ(dialog_title(), TITLE);
  EXPECT_NE(dialog_body().find("\n\n[color=#d9b45a]المهمة الجديدة:[/color] "), std::string::npos);
}

TEST_F(CaveKeyTest, TheTakeOpensTheEastGateAndTheSpentPointDoesNothing) {
  game::Door* gate = east_gate();
  ASSERT_NE(gate, nullptr) << "the world's east gate door";
  ASSERT_FALSE(gate->is_open);
  key->point->interact(player_);
  EXPECT_TRUE(gate->is_open);

  take_toasts();
  take_sounds();
  // The first take left its dialog open; with it closed, the last check can tell whether the
  // second use opens another.
  hud_->close_modal();
  key->point->interact(player_);
  EXPECT_TRUE(take_toasts().empty());
  EXPECT_TRUE(take_sounds().empty());
  EXPECT_EQ(game_->item_count("bronze_key"), 1);
  EXPECT_FALSE(dialog_open());
}

TEST_F(CaveKeyTest, TheNoteIsSavedAtOnce) {
  // As the session does: a save on every solve, which comes before the key's note.
  bool note_at_solve = true;
  // The flag starts true, so the test also fails if the solve signal never fires. The handler's
  // save is written while the note is still absent, so a title found under "notes" afterwards must
  // come from a later save.
  eng::Connection on_solved =
      game_->puzzle_solved.connect([&](const std::string&, const std::string&) {
        note_at_solve = game_->has_note(TITLE);
        EXPECT_TRUE(game_->save_game());
      });
  key->take_key();
  EXPECT_FALSE(note_at_solve);
  const std::optional<eng::Json> save = saved();
  ASSERT_TRUE(save);
  ASSERT_TRUE(save->contains("notes"));
  EXPECT_NE(save->at("notes").dump().find(TITLE), std::string::npos) << save->dump();
}

TEST_F(CaveKeyTest, TheKeyTurnsAndBobsUntilTaken) {
  const float yaw0 = key->key->rotation().y;
  frames_for(1.0);
  // 1.2 rad in a second of frames, and the bob at the clock's second.
  EXPECT_NEAR(key->key->rotation().y - yaw0, 1.2f, 1e-3f);
  // The height follows the tree's clock, not the frames counted here, so time that passed before
  // the test does not matter. It stays between 1.57 and 1.73, with a cycle of about 4.4 s (2 pi *
  // 700 ms).
  const double t = double(tree_.ticks_msec());
  EXPECT_NEAR(key->key->position().y, 1.65 + 0.08 * std::sin(t / 700.0), 1e-4);
  EXPECT_NEAR(key->key->position().x, 0.0f, 1e-6f);

  key->take_key();
  // Compared exactly below: at 1.2 rad/s, half a second of further turning would add 0.6 rad.
  const glm::vec3 rot = key->key->rotation(), at = key->key->position();
  frames_for(0.5);
  EXPECT_EQ(key->key->rotation(), rot);
  EXPECT_EQ(key->key->position(), at);
}

TEST_F(CaveKeyTest, WithoutNoticesTheKeyIsStillTakenAndNoted) {
  key->queue_free();
  // queue_free() is deferred; the frame lets the old key go before its replacement is built in the
  // same place.
  frame();
  key = world_->add<game::CaveKey>(*game_, *sfx_, nullptr);
  key->build(KEY);
  key->take_key();
  EXPECT_TRUE(game_->is_solved("cave_key"));
  EXPECT_TRUE(game_->has_note(TITLE));
  EXPECT_FALSE(dialog_open());
}

}  // namespace
}  // namespace puzzle_world_test
