/*
 * Checks a four-wheel number lock both by calling its wheels directly and by having the player use
 * them from in front of the wall. Every test starts from a fresh lock with its wheels at zero and
 * an emptied sound record. Uses of a wheel change its value, its label and the recorded clicks,
 * and the code 7, 3, 1, 9 marks the puzzle solved in the game state. The clue steles are read
 * through their interaction points, which file notes and open dialogs.
 */
#include "game/puzzles/number_lock.h"

#include <gtest/gtest.h>

#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/render/nodes.h"
#include "game/puzzles/puzzle_use_fixture.h"
#include "game/state/game.h"

namespace {

using game::NumberLock;
using puzzle_use_test::Near;
using puzzle_use_test::PuzzleUseFixture;
using puzzle_use_test::Strings;

const glm::vec3 ANCHOR{13.0f, 0.0f, 4.0f};

class NumberLockTest : public PuzzleUseFixture {
 protected:
  void SetUp() override {
    PuzzleUseFixture::SetUp();
    // The base fixture must be set up before anything can be spawned; sounds recorded up to here
    // are then dropped so that tests compare only their own.
    lock = spawn<NumberLock>(ANCHOR);
    take_sounds();
  }
  void use(int wheel, int times) {
    for (int i = 0; i < times; ++i) lock->cycle_wheel(wheel);
  }
  NumberLock* lock = nullptr;
};

TEST_F(NumberLockTest, WheelsCountInArabicIndicDigitsAndComeRound) {
  for (const auto* label : lock->labels) EXPECT_EQ(label->text(), "٠");
  // Starts at one because the label already shows zero; the tenth use wraps from nine back to
  // zero.
  const char* digits[] = {"١", "٢", "٣", "٤", "٥", "٦", "٧", "٨", "٩", "٠"};
  for (const char* want : digits) {
    lock->cycle_wheel(1);
    EXPECT_EQ(lock->labels[1]->text(), want);
  }
  EXPECT_EQ(lock->values[1], 0);
  // Wheels do not turn; each one's click is a little higher than its western neighbour's.
  EXPECT_EQ(static_cast<eng::Node3D*>(lock->labels[1]->parent())->rotation(), glm::vec3(0.0f));
  take_sounds();
  // Wheel 1 is back at zero, so this leaves 1, 1, 1, 1, which is not the code, and only clicks are
  // heard.
  for (int i = 0; i < 4; ++i) lock->cycle_wheel(i);
  EXPECT_EQ(take_sounds(),
            (Strings{"click 1.00 -8.0", "click 1.05 -8.0", "click 1.10 -8.0", "click 1.15 -8.0"}));
}

TEST_F(NumberLockTest, EachDigitStandsOnTheFrontOfItsWheelFacingThePlayer) {
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto* wheel = static_cast<const eng::Node3D*>(lock->labels[std::size_t(i)]->parent());
    const glm::mat4 m = lock->labels[std::size_t(i)]->global_transform();
    // Column 3 of the transform is the label's world position; column 2, used below, is its local
    // z axis, normalised so that scale cannot affect the facing check.
    const glm::vec3 at(m[3]), w = wheel->global_position();
    EXPECT_NEAR(at.y, w.y, 1e-4f) << "level with the rim";
    EXPECT_LT(at.z, w.z - 0.55f) << "out of the wheel's plate";
    EXPECT_GT(at.z, w.z - 0.7f) << "but just off it";
    EXPECT_LT(glm::normalize(glm::vec3(m[2])).z, -0.999f) << "reading from the -z side";
  }
}

TEST_F(NumberLockTest, TheNinthUseOfTheLastWheelOpensTheLock) {
  use(0, 7);
  use(1, 3);
  use(2, 1);
  use(3, 8);
  EXPECT_FALSE(lock->done);
  // Drops the 19 clicks of the set-up (7 + 3 + 1 + 8), leaving only what the solving use plays.
  take_sounds();
  lock->cycle_wheel(3);
  EXPECT_TRUE(lock->done);
  EXPECT_EQ(take_sounds(), (Strings{"click 1.15 -8.0", "correct 1.00 0.0"}));
  EXPECT_TRUE(game_->is_solved("numbers"));
  EXPECT_EQ(game_->xp, 90);
  EXPECT_EQ(lock->describe(), (eng::Json{{"done", true}, {"values", {7, 3, 1, 9}}}));

  // Solved: the wheels no longer move.
  lock->cycle_wheel(0);
  EXPECT_TRUE(take_sounds().empty());
  EXPECT_EQ(lock->labels[0]->text(), "٧");
}

TEST_F(NumberLockTest, FourClueStelesStandAroundTheVillage) {
  struct Clue {
    glm::vec3 world;
    const char* carved;
    const char* title;
  };
  const Clue clues[] = {
      {{-3.5f, 0.0f, -12.4f}, "النقش الأول: ٧", "النقش الأول"},
      {{29.0f, 0.0f, 17.0f}, "النقش الثاني: ٣", "النقش الثاني"},
      {{-4.0f, 0.0f, 17.5f}, "النقش الثالث: ١", "النقش الثالث"},
      {{30.5f, 0.0f, -9.5f}, "النقش الرابع: ٩", "النقش الرابع"},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(clues[i].title);
    eng::Node3D* group = lock->clues[i];
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->parent(), lock);
    // The group adds no offset of its own, so the stele inside it has to carry the whole way from
    // the lock to its world position.
    EXPECT_EQ(group->position(), glm::vec3(0.0f));
    ASSERT_EQ(group->child_count(), 1u);
    auto* stele = static_cast<eng::Node3D*>(group->child(0));
    EXPECT_TRUE(Near(stele->global_position(), clues[i].world));
    bool carved = false;
    for (const auto& c : stele->children())
      if (auto* l = dynamic_cast<eng::Label3D*>(c.get()))
        carved = carved || l->text() == clues[i].carved;
    EXPECT_TRUE(carved);
    // Each reading files the clue under its own title.
    const auto reads = points(*group, "اقرأ");
    ASSERT_EQ(reads.size(), 1u);
    reads[0]->interact(player_);
    EXPECT_TRUE(game_->has_note(clues[i].title));
    EXPECT_EQ(hud_->modal_title(), clues[i].title);
  }
  // And the lock's own stele.
  const auto reads = points(*lock, "اقرأ");
  // The clue groups are children of the lock, so their four points are found along with its own,
  // which comes first.
  ASSERT_EQ(reads.size(), 5u);
  reads[0]->interact(player_);
  EXPECT_TRUE(game_->has_note("قفل الأرقام"));
  EXPECT_EQ(game_->notes.size(), 5u);
}

TEST_F(NumberLockTest, ThePlayerSetsTheCodeAtTheWall) {
  const auto turns = points(*lock, "أدر الرقم");
  ASSERT_EQ(turns.size(), 4u);
  // North of the wall, the camera turned to look south at the wheels.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const glm::vec3 front = ANCHOR + glm::vec3(-2.4f + 1.6f * float(i), 0.0f, -1.6f);
    // Uses per wheel equal its digit since it starts at zero; the last wheel reaches nine only on
    // the final use, so the lock cannot open earlier.
    for (int k = 0; k < NumberLock::CODE[std::size_t(i)]; ++k)
      ASSERT_EQ(use_from(front, glm::pi<float>()), turns[std::size_t(i)]);
  }
  EXPECT_TRUE(lock->done);
}

}  // namespace
