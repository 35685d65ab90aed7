#include "game/puzzles/light_disc.h"

#include <glm/geometric.hpp>

#include "game/player/player.h"
#include "game/puzzles/puzzle_world_fixture.h"
#include "game/state/game.h"

namespace puzzle_world_test {
namespace {

const glm::vec3 DISC{2.0f, 0.0f, -8.5f};

class LightDiscTest : public PuzzleFixture {
 protected:
  void SetUp() override {
    PuzzleFixture::SetUp();
    disc = spawn<game::LightDisc>(DISC, player_);
    take_sounds();
  }
  glm::vec3 stone() const {
    return glm::vec3(disc->global_transform() * glm::vec4(disc->target, 1.0f));
  }
  game::LightDisc* disc = nullptr;
};

TEST_F(LightDiscTest, SolvesOnTheThirdTurnWithinOneStep) {
  // Where the anchor puts the light and the stone it must reach.
  EXPECT_TRUE(Near(disc->spot->global_position(), {2.0f, 3.1f, -8.5f}));
  EXPECT_TRUE(Near(stone(), {9.8f, 1.2f, -0.7f}));
  step(3);
  EXPECT_FALSE(disc->done) << "the starting pose points south, away from the stone";

  for (int turn = 1; turn <= 2; ++turn) {
    disc->turn_statue();
    step();
    EXPECT_FALSE(disc->done) << "turn " << turn;
    EXPECT_EQ(take_sounds(), Strings{"click 0.90 -8.0"});
  }
  disc->turn_statue();
  EXPECT_FALSE(disc->done) << "the light is checked in the physics step, not by the turn";
  step();
  EXPECT_TRUE(disc->done);
  EXPECT_EQ(disc->statue_deg(), 225);
  EXPECT_EQ(take_sounds(), (Strings{"click 0.90 -8.0", "correct 1.00 0.0"}));
  EXPECT_TRUE(game_->is_solved("disc"));
  EXPECT_EQ(game_->xp, 80);
  EXPECT_EQ(take_toasts(), Strings{"لغز محلول: قرص الشمس"});

  // Solved for good: the statue stays at its solving pose and turns make no sound.
  disc->turn_statue();
  step();
  EXPECT_EQ(disc->statue_deg(), 225);
  EXPECT_TRUE(take_sounds().empty());
}

TEST_F(LightDiscTest, OnlyTheSolvingPoseSolvesWhateverTheRoundsBefore) {
  // Turns made without a physics step between them, so only the pose they end in is checked.
  const struct {
    int turns;
    int deg;
    bool solves;
  } cases[] = {
      {1, 195, false}, {2, 210, false}, {4, 240, false}, {26, 210, false}, {27, 225, true}};
  for (const auto& c : cases) {
    auto* d = spawn<game::LightDisc>(DISC);
    for (int i = 0; i < c.turns; ++i) d->turn_statue();
    step();
    EXPECT_EQ(d->statue_deg(), c.deg) << c.turns << " turns";
    EXPECT_EQ(d->done, c.solves) << c.turns << " turns";
    world_->remove_child(d);
  }
}

TEST_F(LightDiscTest, ThePlayerTurnsTheStatueByItsPoint) {
  // South of the base, the camera looking north over the statue.
  stand_at(DISC + glm::vec3(0.0f, 0.0f, 1.8f), glm::pi<float>());
  step();
  ASSERT_EQ(player_->interact_target.get(), disc->point);
  take_sounds();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(player_->try_interact());
    step();
  }
  EXPECT_TRUE(disc->done);
  EXPECT_TRUE(game_->is_solved("disc"));
}

}  // namespace
}  // namespace puzzle_world_test
