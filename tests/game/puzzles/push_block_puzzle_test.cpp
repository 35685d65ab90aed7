#include <cmath>
#include <string>
#include <vector>

#include "game/puzzles/push_block_puzzle.h"
#include "game/puzzles/puzzle_fixture.h"
#include "game/world/util.h"

namespace {

using namespace puzzle_test;

constexpr float STEP_PUSH = game::PushBlockPuzzle::PUSH_SPEED / 60.0f;

class PushBlockTest : public PuzzleFixture {
 protected:
  void SetUp() override {
    PuzzleFixture::SetUp();
    push = dynamic_cast<game::PushBlockPuzzle*>(puzzles_.at("push"));
    ASSERT_NE(push, nullptr);
    start = push->global_position();
  }

  // Stands `gap` metres south of the block's centre, facing it.
  void stand_south(float gap) { stand_at(push->block->global_position() + glm::vec3(0, 0, gap)); }

  // Holds the stick north at `speed` m/s (a run at full stick when `run`) for n steps; returns the
  // block's northward travel in each step.
  std::vector<float> walk_north(float speed, bool run, int n) {
    player_->run_held = run;
    const float full = run ? game::Player::RUN : game::Player::WALK;
    std::vector<float> moves;
    for (int i = 0; i < n; ++i) {
      player_->input_dir = stick_toward({0, 0, -1}) * (speed / full);
      const float z = push->block->global_position().z;
      step();
      moves.push_back(z - push->block->global_position().z);
    }
    player_->input_dir = glm::vec2(0.0f);
    player_->run_held = false;
    return moves;
  }

  glm::vec3 plate() const { return push->global_position() + push->plate_pos; }

  game::PushBlockPuzzle* push = nullptr;
  glm::vec3 start{0.0f};
};

TEST_F(PushBlockTest, OnlyAWalkIntoTheBlockFasterThanTheThresholdMovesIt) {
  struct Case {
    float speed;
    bool run;
    bool moves;
  };
  const Case cases[] = {{0.0f, false, false}, {1.0f, false, false}, {1.19f, false, false},
                        {1.21f, false, true}, {4.2f, false, true},  {7.2f, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.speed << " m/s");
    push->block->set_position(glm::vec3(0.0f));
    stand_south(1.1f);
    const std::vector<float> moves = walk_north(c.speed, c.run, 40);
    float total = 0.0f;
    for (float m : moves) {
      total += m;
      // Every push is one step at the block's own pace, whatever the player's speed.
      EXPECT_TRUE(std::abs(m) < 1e-5f || std::abs(m - STEP_PUSH) < 1e-4f) << m;
    }
    const glm::vec3 at = push->block->global_position();
    EXPECT_NEAR(at.x, start.x, 1e-4f);  // straight away from the player
    EXPECT_NEAR(at.y, 0.0f, 1e-4f);     // on the ground, which never holds it back
    if (!c.moves) {
      EXPECT_LT(total, 1e-4f);
    } else if (c.speed > game::PushBlockPuzzle::PUSH_SPEED) {
      // Faster than the block: the player stays on it and it slides at 2.6 m/s throughout.
      int pushed = 0;
      for (float m : moves) pushed += m > 1e-5f;
      EXPECT_GE(pushed, 30);
    } else {
      EXPECT_GT(total, STEP_PUSH * 0.5f);
    }
  }
}

TEST_F(PushBlockTest, TheBlockSolvesOnceItsOriginIsWithinTheRadiusOfThePlate) {
  stand_south(1.1f);
  sounds();
  float distance_at_solve = -1.0f;
  for (int i = 0; i < 240 && !push->done; ++i) {
    walk_north(4.2f, false, 1);
    if (push->done) distance_at_solve = glm::distance(push->block->global_position(), plate());
  }
  ASSERT_TRUE(push->done);
  // Solved in the first step that brings it inside 1.1 m: it need not cover the plate.
  EXPECT_LT(distance_at_solve, game::PushBlockPuzzle::SOLVE_RADIUS);
  EXPECT_GT(distance_at_solve, game::PushBlockPuzzle::SOLVE_RADIUS - STEP_PUSH - 1e-3f);
  EXPECT_TRUE(game_->is_solved("push"));
  EXPECT_EQ(game_->xp, 60);
  EXPECT_EQ(sounds(), (Strings{"correct 1.00 0.0"}));
  const eng::MaterialRef& gold = push->plate_mesh->material;
  EXPECT_TRUE(gold->emission_enabled);
  EXPECT_EQ(gold->emission, game::PuzzleKit::GOLD);
  EXPECT_EQ(gold->emission_energy, 1.6f);

  // Solved for good: it stays where it came to rest, and the stele no longer moves it.
  const glm::vec3 rest = push->block->global_position();
  walk_north(4.2f, false, 30);
  points("اقرأ", push)[0]->interact(player_);
  EXPECT_TRUE(Near(push->block->global_position(), rest));
}

TEST_F(PushBlockTest, AJammedBlockStopsAtASolidAndTheSteleReadingPutsItBack) {
  // A wall across the way 2 m north of the block's centre.
  game::Util::solid(world_, start + glm::vec3(0, 1.0f, -2.0f), {3.0f, 2.0f, 0.2f},
                    game::Util::mat(glm::vec3(0.5f)));
  stand_south(1.1f);
  walk_north(4.2f, false, 90);
  const float north_face = push->block->global_position().z - 0.65f;
  EXPECT_NEAR(north_face, start.z - 1.9f, 0.01f);  // against the wall's south face
  EXPECT_FALSE(push->done);

  // Read from beside the stele, clear of the block's start.
  stand_at(start + glm::vec3(2.4f, 0.0f, -1.0f));
  auto reads = points("اقرأ", push);
  ASSERT_EQ(reads.size(), 1u);
  ASSERT_EQ(player_->interact_target.get(), reads[0]);
  EXPECT_TRUE(player_->try_interact());
  EXPECT_TRUE(Near(push->block->global_position(), start));
  EXPECT_TRUE(game_->has_note("لغز المكعب"));
  EXPECT_EQ(hud_->modal_title(), "المكعب الحجري");

  // Not onto the player: standing where the block started keeps it where it is.
  stand_south(1.1f);
  walk_north(4.2f, false, 60);
  const glm::vec3 jammed = push->block->global_position();
  stand_at(start + glm::vec3(0.3f, 0.0f, 0.5f));
  reads[0]->interact(player_);
  EXPECT_TRUE(Near(push->block->global_position(), jammed));
}

}  // namespace
