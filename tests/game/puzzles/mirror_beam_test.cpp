#include "game/puzzles/mirror_beam.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/files.h"
#include "game/player/interactable.h"
#include "game/puzzles/puzzle_use_fixture.h"
#include "game/state/files.h"
#include "game/state/game.h"

namespace {

using game::MirrorBeam;
using puzzle_use_test::Near;
using puzzle_use_test::PuzzleUseFixture;
using puzzle_use_test::Strings;

const glm::vec3 ANCHOR{-11.0f, 0.0f, 1.0f};

class MirrorBeamTest : public PuzzleUseFixture {
 protected:
  MirrorBeam* spawn_at(const glm::vec3& at = ANCHOR) { return spawn<MirrorBeam>(at, player_); }

  // Leg i of the beam, in the puzzle's frame.
  static glm::vec3 from(const MirrorBeam& b, int i) { return b.leg_start(i) - b.global_position(); }
  static glm::vec3 to(const MirrorBeam& b, int i) { return b.leg_end(i) - b.global_position(); }
  static bool shown(const MirrorBeam& b, int i) { return b.segments[std::size_t(i)]->visible(); }

  static std::string save_text() {
    std::ifstream in(game::save_path());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(MirrorBeamTest, AtTheStartTheBeamPassesTheEdgeOnMirror) {
  // At its anchor in the village and alone high above it, the beam passes the edge-on mirror
  // unchanged; alone, the second leg runs its full 40 m.
  MirrorBeam* alone = spawn_at({0.0f, 300.0f, 0.0f});
  MirrorBeam* placed = spawn_at();
  step();
  for (MirrorBeam* b : {alone, placed}) {
    SCOPED_TRACE(b == alone ? "alone" : "in the village");
    EXPECT_TRUE(Near(from(*b, 0), {1.3f, 1.4f, 0.0f}));
    EXPECT_TRUE(Near(to(*b, 0), {8.0f, 1.4f, 0.0f}));
    ASSERT_TRUE(shown(*b, 1));
    EXPECT_TRUE(Near(from(*b, 1), {8.06f, 1.4f, 0.0f}));
    const glm::vec3 end = to(*b, 1);
    EXPECT_NEAR(end.y, 1.4f, 1e-4f);
    EXPECT_NEAR(end.z, 0.0f, 1e-4f);
    EXPECT_FALSE(shown(*b, 2));
    EXPECT_FALSE(shown(*b, 3));
    EXPECT_EQ(b->visible_legs(), 2);
    EXPECT_FALSE(b->done);
  }
  EXPECT_TRUE(Near(to(*alone, 1), {48.06f, 1.4f, 0.0f}));
}

TEST_F(MirrorBeamTest, OneTurnOfEachMirrorSolvesWithinOneStep) {
  MirrorBeam* b = spawn_at();
  step();
  take_sounds();
  b->turn_mirror(0);
  b->turn_mirror(1);
  EXPECT_EQ(take_sounds(), (Strings{"click 1.10 -8.0", "click 1.10 -8.0"}));
  EXPECT_FLOAT_EQ(b->disc_deg(0), -45.0f);
  EXPECT_FLOAT_EQ(b->disc_deg(1), 45.0f);
  EXPECT_TRUE(Near(b->mirror_normal(0), {0.70710678f, 0.0f, 0.70710678f}));
  EXPECT_TRUE(Near(b->mirror_normal(1), {0.70710678f, 0.0f, -0.70710678f}));
  step();

  EXPECT_TRUE(b->done);
  EXPECT_EQ(take_sounds(), (Strings{"correct 1.00 0.0"}));
  ASSERT_EQ(b->visible_legs(), 3);
  EXPECT_TRUE(Near(from(*b, 0), {1.3f, 1.4f, 0.0f}));
  EXPECT_TRUE(Near(to(*b, 0), {8.0f, 1.4f, 0.0f}));
  EXPECT_TRUE(Near(from(*b, 1), {8.0f, 1.4f, -0.06f}));
  EXPECT_TRUE(Near(to(*b, 1), {8.0f, 1.4f, -10.0f}));
  EXPECT_TRUE(Near(from(*b, 2), {7.94f, 1.4f, -10.0f}));
  EXPECT_TRUE(Near(to(*b, 2), {0.9f, 1.4f, -10.0f}));  // the receiver's east face
  EXPECT_FALSE(shown(*b, 3));

  EXPECT_TRUE(game_->is_solved("mirror"));
  EXPECT_EQ(game_->xp, 80);
  ASSERT_TRUE(game_->has_note("لغز الأشعة"));
  EXPECT_EQ(game_->notes.back().body, "الشعاع وصل إلى العين الحمراء.");
  // The note came after the solve; it is on disk without waiting for the next autosave.
  EXPECT_NE(save_text().find("الشعاع وصل إلى العين الحمراء."), std::string::npos);

  // Solved for good: the mirrors no longer turn and the legs stay as they were.
  const glm::vec3 last_end = b->leg_end(2);
  b->turn_mirror(0);
  step(3);
  EXPECT_TRUE(take_sounds().empty());
  EXPECT_FLOAT_EQ(b->disc_deg(0), -45.0f);
  EXPECT_TRUE(Near(b->leg_end(2), last_end));
  EXPECT_EQ(b->describe(), (eng::Json{{"done", true}, {"turns", {1, 1}}, {"legs", 3}}));
}

TEST_F(MirrorBeamTest, ReadingTheSteleFirstKeepsItsNote) {
  MirrorBeam* b = spawn_at();
  const auto reads = points(*b, "اقرأ");
  ASSERT_EQ(reads.size(), 1u);
  reads[0]->interact(player_);
  ASSERT_TRUE(game_->has_note("لغز الأشعة"));
  const std::string stele_body = game_->notes.back().body;
  const std::size_t notes = game_->notes.size();
  b->turn_mirror(0);
  b->turn_mirror(1);
  step();
  ASSERT_TRUE(b->done);
  EXPECT_EQ(game_->notes.size(), notes);
  EXPECT_EQ(game_->notes.back().body, stele_body);
  EXPECT_NE(stele_body, "الشعاع وصل إلى العين الحمراء.");
}

TEST_F(MirrorBeamTest, TwoTurnsOfTheFirstMirrorSendTheBeamBackWest) {
  MirrorBeam* b = spawn_at();
  b->turn_mirror(0);
  step();
  // North past the mirror that stands square to the east: three legs.
  ASSERT_EQ(b->visible_legs(), 3);
  EXPECT_TRUE(Near(from(*b, 2), {8.0f, 1.4f, -10.06f}));
  EXPECT_FALSE(b->done);

  b->turn_mirror(0);
  EXPECT_FLOAT_EQ(b->disc_deg(0), 0.0f);
  EXPECT_TRUE(Near(b->mirror_normal(0), {1.0f, 0.0f, 0.0f}));
  step();
  // The shorter path hides the third leg in the same step.
  EXPECT_EQ(b->visible_legs(), 2);
  EXPECT_TRUE(Near(from(*b, 1), {7.94f, 1.4f, 0.0f}));
  EXPECT_TRUE(Near(to(*b, 1), {0.5f, 1.4f, 0.0f}));  // the emitter pillar's east face
  EXPECT_FALSE(shown(*b, 2));
  EXPECT_FALSE(shown(*b, 3));
  EXPECT_FALSE(b->done);
}

TEST_F(MirrorBeamTest, OnlyTurnsThatLeaveOneInFourReachTheEye) {
  struct Case {
    int turns0, turns1;
    bool solves;
  };
  const Case cases[] = {{1, 1, true},  {5, 1, true},  {1, 5, true},  {5, 5, true},
                        {0, 0, false}, {1, 0, false}, {2, 1, false}, {3, 1, false},
                        {1, 3, false}, {8, 8, false}, {9, 9, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.turns0 << " and " << c.turns1 << " turns");
    MirrorBeam* b = spawn_at();
    for (int i = 0; i < c.turns0; ++i) b->turn_mirror(0);
    for (int i = 0; i < c.turns1; ++i) b->turn_mirror(1);
    step(2);
    EXPECT_EQ(b->done, c.solves);
    EXPECT_EQ(game_->is_solved("mirror"), c.solves);
    b->queue_free();
    frame();
    game_->solved.clear();
  }
}

TEST_F(MirrorBeamTest, TheBeamPassesThroughThePlayerAndInteractionPoints) {
  MirrorBeam* b = spawn_at();
  // A point with a shape of its own, findable by volumes, squarely in the first leg.
  auto* stray = b->add<game::Interactable>("Stray");
  stray->set_position({4.0f, 1.4f, 0.0f});
  stray->monitorable = true;
  stray->add<eng::CollisionShape3D>()->shape = eng::Shape::box(glm::vec3(1.0f));

  const auto turns = points(*b, "أدر المرآة");
  ASSERT_EQ(turns.size(), 2u);
  // South of each mirror, the camera looking north: the player uses them as in the game. Before
  // the second mirror it stands in the second leg.
  EXPECT_EQ(use_from(ANCHOR + glm::vec3(8.0f, 0.0f, 1.6f)), turns[0]);
  EXPECT_EQ(b->mirrors[0].turns, 1);
  EXPECT_EQ(use_from(ANCHOR + glm::vec3(8.0f, 0.0f, -8.4f)), turns[1]);
  EXPECT_EQ(b->mirrors[1].turns, 1);
  step();

  ASSERT_TRUE(b->done);
  EXPECT_TRUE(Near(to(*b, 0), {8.0f, 1.4f, 0.0f}));
  EXPECT_TRUE(Near(to(*b, 1), {8.0f, 1.4f, -10.0f}));
  EXPECT_TRUE(Near(to(*b, 2), {0.9f, 1.4f, -10.0f}));
}

TEST_F(MirrorBeamTest, AtTheGamesPlacementNothingElseStandsInTheBeam) {
  auto* b = static_cast<MirrorBeam*>(place_all().at("mirror"));
  const auto turns = points(*b, "أدر المرآة");
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_EQ(use_from(ANCHOR + glm::vec3(8.0f, 0.0f, 1.6f)), turns[0]);
  EXPECT_EQ(use_from(ANCHOR + glm::vec3(8.0f, 0.0f, -8.4f)), turns[1]);
  step();
  ASSERT_TRUE(b->done);
  EXPECT_EQ(b->visible_legs(), 3);
  EXPECT_TRUE(Near(to(*b, 0), {8.0f, 1.4f, 0.0f}));
  EXPECT_TRUE(Near(to(*b, 1), {8.0f, 1.4f, -10.0f}));
  EXPECT_TRUE(Near(to(*b, 2), {0.9f, 1.4f, -10.0f}));
}

}  // namespace
