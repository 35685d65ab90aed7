#include "game/puzzles/symbol_dials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "game/puzzles/puzzle_use_fixture.h"
#include "game/state/game.h"

namespace {

using game::SymbolDials;
using puzzle_use_test::PuzzleUseFixture;
using puzzle_use_test::Strings;

const glm::vec3 ANCHOR{2.0f, 0.0f, 11.0f};

class SymbolDialsTest : public PuzzleUseFixture {
 protected:
  void SetUp() override {
    PuzzleUseFixture::SetUp();
    dials = spawn<SymbolDials>(ANCHOR);
    take_sounds();
  }
  // The dial's turn about the vertical axis, in quarter turns within one round.
  int quarter_turns(int i) const {
    const float r = dials->discs[std::size_t(i)]->rotation().y / (0.5f * glm::pi<float>());
    return int(std::lround(r)) % 4;
  }
  SymbolDials* dials = nullptr;
};

TEST_F(SymbolDialsTest, EachUseShowsTheNextSymbolAndTurnsAQuarter) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dials->labels[std::size_t(i)]->text(), "شمس");
  dials->cycle_dial(0);
  EXPECT_EQ(dials->labels[0]->text(), "قمر");
  EXPECT_EQ(quarter_turns(0), 1);
  EXPECT_EQ(take_sounds(), (Strings{"click 1.00 -8.0"}));

  const char* after[] = {"نجم", "ماء", "شمس"};
  for (const char* want : after) {
    dials->cycle_dial(0);
    EXPECT_EQ(dials->labels[0]->text(), want);
  }
  EXPECT_EQ(dials->values[0], 0);
  EXPECT_EQ(quarter_turns(0), 0);  // a full turn
  EXPECT_NEAR(std::sin(dials->discs[0]->rotation().y), 0.0f, 1e-5f);
}

TEST_F(SymbolDialsTest, TheWordStandsUprightBeforeItsDialFacingThePlayerAtEveryTurn) {
  const float wall_face = ANCHOR.z - 0.4f;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const eng::Node3D& dial = *dials->discs[std::size_t(i)];
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      const glm::mat4 m = dials->labels[std::size_t(i)]->global_transform();
      const glm::vec3 at(m[3]), right = glm::normalize(glm::vec3(m[0])),
                                up = glm::normalize(glm::vec3(m[1]));
      // Over its own dial, above the plate's top face and well out from the wall.
      EXPECT_NEAR(at.x, dial.global_position().x, 1e-4f);
      EXPECT_GT(at.y, dial.global_position().y + 0.11f + 0.12f);
      EXPECT_LT(at.z, wall_face - 0.3f);
      // Upright and reading left to right for a player at -z, whatever the dial's turn.
      EXPECT_GT(up.y, 0.9999f);
      EXPECT_NEAR(right.x, -1.0f, 1e-4f);
      dials->cycle_dial(i);
    }
  }
}

TEST_F(SymbolDialsTest, SolvingRewardsOnceAndFreezesTheDials) {
  toasts_.clear();
  dials->cycle_dial(0);
  dials->cycle_dial(2);
  dials->cycle_dial(2);
  EXPECT_TRUE(dials->done);
  EXPECT_EQ(take_sounds(),
            (Strings{"click 1.00 -8.0", "click 1.00 -8.0", "click 1.00 -8.0", "correct 1.00 0.0"}));
  EXPECT_EQ(game_->xp, 70);
  EXPECT_TRUE(game_->is_solved("dials"));
  const Strings toasts = take_toasts();
  ASSERT_FALSE(toasts.empty());
  EXPECT_NE(toasts.back().find("الأقراص الدوارة"), std::string::npos);

  dials->cycle_dial(1);
  EXPECT_TRUE(take_sounds().empty());
  EXPECT_EQ(dials->labels[1]->text(), "شمس");
  EXPECT_EQ(game_->xp, 70);
  EXPECT_EQ(dials->describe(), (eng::Json{{"done", true}, {"values", {1, 0, 2}}}));
}

TEST_F(SymbolDialsTest, ThePlayerTurnsTheDialBeforeIt) {
  const auto turns = points(*dials, "أدر القرص");
  ASSERT_EQ(turns.size(), 3u);
  // North of the wall, the camera turned to look south at the dials.
  for (int i : {0, 2, 2}) {
    SCOPED_TRACE(i);
    const glm::vec3 front = ANCHOR + glm::vec3(-2.8f + 2.8f * float(i), 0.0f, -2.0f);
    EXPECT_EQ(use_from(front, glm::pi<float>()), turns[std::size_t(i)]);
  }
  EXPECT_TRUE(dials->done);
  // The stele names the order: it is filed under its own note title.
  const auto reads = points(*dials, "اقرأ");
  ASSERT_EQ(reads.size(), 1u);
  reads[0]->interact(player_);
  EXPECT_TRUE(game_->has_note("رموز الأقراص"));
}

}  // namespace
