#include "game/puzzles/levers_puzzle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "game/puzzles/puzzle_use_fixture.h"
#include "game/state/game.h"

namespace {

using game::LeversPuzzle;
using puzzle_use_test::PuzzleUseFixture;
using puzzle_use_test::Strings;

const glm::vec3 ANCHOR{-13.0f, 0.0f, 8.0f};

class LeversPuzzleTest : public PuzzleUseFixture {
 protected:
  void SetUp() override {
    PuzzleUseFixture::SetUp();
    levers = spawn<LeversPuzzle>(ANCHOR);
    take_sounds();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  LeversPuzzle* levers = nullptr;
};

TEST_F(LeversPuzzleTest, AHandleSwingsUpOverAQuarterSecondAndBackDown) {
  // The handle turns at its knob, jutting out toward the player: its grip stands below the knob
  // when the lever is down and above it when up, seen from the front.
  const auto grip_rise = [&](int i) {
    return levers->handle_tip(i).y - levers->handles[std::size_t(i)]->global_position().y;
  };
  const glm::vec3 knob = levers->handles[0]->global_position();
  EXPECT_TRUE(puzzle_use_test::Near(knob, ANCHOR + glm::vec3(-2.2f, 1.2f, -0.45f)));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(levers->handle_deg(i), -35.0f, 1e-4f);
    EXPECT_NEAR(grip_rise(i), -LeversPuzzle::HANDLE_LENGTH * std::sin(glm::radians(35.0f)), 1e-4f);
    EXPECT_LT(levers->handle_tip(i).z, knob.z - 0.5f) << "out in front of the wall";
  }
  levers->toggle_lever(0);
  EXPECT_TRUE(levers->states[0]);
  EXPECT_EQ(take_sounds(), (Strings{"click 1.00 -6.0"}));
  frames(7);  // 7/15 of the swing, linearly
  EXPECT_NEAR(levers->handle_deg(0), -35.0f + 70.0f * 7.0f / 15.0f, 0.05f);
  frames(9);
  EXPECT_NEAR(levers->handle_deg(0), 35.0f, 1e-4f);
  EXPECT_NEAR(levers->handle_deg(1), -35.0f, 1e-4f);
  EXPECT_NEAR(grip_rise(0), LeversPuzzle::HANDLE_LENGTH * std::sin(glm::radians(35.0f)), 1e-4f);
  EXPECT_LT(grip_rise(1), -0.5f);

  levers->toggle_lever(0);
  EXPECT_FALSE(levers->states[0]);
  frames(16);
  EXPECT_NEAR(levers->handle_deg(0), -35.0f, 1e-4f);
  EXPECT_LT(grip_rise(0), -0.5f);
}

TEST_F(LeversPuzzleTest, PullsWithinTheSwingEndInThePoseOfTheState) {
  // Frames between pulls of lever 1; the handle must end where its last state puts it and,
  // after each new pull, move from where it was toward the new pose.
  const std::vector<std::vector<int>> cases = {{0}, {6}, {6, 3}, {1, 1, 1}, {14}};
  for (const auto& gaps : cases) {
    SCOPED_TRACE(testing::Message() << gaps.size() + 1 << " pulls");
    levers->queue_free();
    frame();
    levers = spawn<LeversPuzzle>(ANCHOR);
    levers->toggle_lever(1);
    for (int gap : gaps) {
      frames(gap);
      const float before = levers->handle_deg(1);
      levers->toggle_lever(1);
      frame();
      const float after = levers->handle_deg(1);
      if (levers->states[1])
        EXPECT_GE(after, before);
      else
        EXPECT_LE(after, before);
    }
    frames(30);
    EXPECT_NEAR(levers->handle_deg(1), levers->states[1] ? 35.0f : -35.0f, 1e-4f);
    EXPECT_FALSE(levers->handles[1]->has_running_tweens());
  }
}

TEST_F(LeversPuzzleTest, ThePlayerPullsTheFirstAndThirdLevers) {
  const auto pulls = points(*levers, "اسحب الرافعة");
  ASSERT_EQ(pulls.size(), 3u);
  // North of the wall, the camera turned to look south at the levers.
  for (int i : {0, 2}) {
    SCOPED_TRACE(i);
    const glm::vec3 front = ANCHOR + glm::vec3(-2.2f + 2.2f * float(i), 0.0f, -1.6f);
    EXPECT_EQ(use_from(front, glm::pi<float>()), pulls[std::size_t(i)]);
  }
  EXPECT_TRUE(levers->done);
  EXPECT_EQ(puzzle_sounds(), (Strings{"click 1.00 -6.0", "click 1.00 -6.0", "correct 1.00 0.0"}));
  EXPECT_EQ(game_->xp, 70);
  frames(16);
  // The solving pull still swings its handle home; later pulls do nothing at all.
  EXPECT_NEAR(levers->handle_deg(2), 35.0f, 1e-4f);
  levers->toggle_lever(1);
  frames(16);
  EXPECT_FALSE(levers->states[1]);
  EXPECT_NEAR(levers->handle_deg(1), -35.0f, 1e-4f);
  EXPECT_TRUE(puzzle_sounds().empty());
  EXPECT_EQ(levers->describe(), (eng::Json{{"done", true}, {"states", {true, false, true}}}));
}

}  // namespace
