#include <string>
#include <vector>

#include "game/puzzles/plate_sequence.h"
#include "game/puzzles/puzzle_fixture.h"

namespace {

using namespace puzzle_test;

class PlateSequenceTest : public PuzzleFixture {
 protected:
  void SetUp() override {
    PuzzleFixture::SetUp();
    plates = dynamic_cast<game::PlateSequence*>(puzzles_.at("plates"));
    ASSERT_NE(plates, nullptr);
    // South of the row, in front of the first plate.
    stand_at(front(0));
    sounds();
  }

  // In front of plate i (index from 0, west to east), clear of every volume.
  glm::vec3 front(int i) const { return world_of(*plates, {-3.9f + 2.6f * float(i), 0.0f, 2.2f}); }
  glm::vec3 centre(int i) const { return world_of(*plates, {-3.9f + 2.6f * float(i), 0.0f, 0.0f}); }

  // Walks along the front row to plate i, onto its middle and back off it.
  void visit(int i) {
    ASSERT_TRUE(walk_to(front(i), 600));
    ASSERT_TRUE(walk_to(centre(i), 300));
    step(3);
    ASSERT_TRUE(walk_to(front(i), 300));
    step(3);
  }

  // The colour every plate glows in now (they all share it), or black when unlit.
  glm::vec3 glow() const {
    const auto& m = plates->plates[0].slab->material;
    for (const auto& p : plates->plates) EXPECT_EQ(p.slab->material, m);
    return m && m->emission_enabled ? m->emission : glm::vec3(0.0f);
  }

  std::vector<std::string> names(const std::vector<std::string>& sounds) {
    std::vector<std::string> out;
    for (const std::string& s : sounds) out.push_back(s.substr(0, s.find(' ')));
    return out;
  }

  game::PlateSequence* plates = nullptr;
};

TEST_F(PlateSequenceTest, TheCarvedOrderSolvesWithBlueFlashesThenGold) {
  const int answer[] = {1, 3, 0, 2};  // plates 2, 4, 1, 3
  for (int k = 0; k < 4; ++k) {
    visit(answer[k]);
    ASSERT_EQ(plates->progress.size(), std::size_t(k + 1));
    const std::vector<std::string> heard = sounds();
    if (k < 3) {
      EXPECT_EQ(glow(), game::PlateSequence::BLUE) << "press " << k;
      EXPECT_EQ(heard, (Strings{"click 1.20 -6.0"})) << "press " << k;
    } else {
      EXPECT_EQ(glow(), game::PlateSequence::GOLD_FLASH);
      EXPECT_EQ(plates->plates[0].slab->material->emission_energy, 1.4f);
      // The last press clicks and then rings the solve; the first room's door sinks with it.
      EXPECT_EQ(heard, (Strings{"click 1.20 -6.0", "correct 1.00 0.0", "door 0.85 -4.0"}));
    }
  }
  EXPECT_TRUE(plates->done);
  EXPECT_TRUE(game_->is_solved("plates"));
  EXPECT_EQ(game_->xp, 70);
  EXPECT_EQ(plates->describe()["done"], true);

  // Solved for good: the plates answer nothing more.
  visit(1);
  visit(0);
  EXPECT_TRUE(sounds().empty());
  EXPECT_EQ(glow(), game::PlateSequence::GOLD_FLASH);
}

TEST_F(PlateSequenceTest, AWrongPlateTurnsAllRedClearsTheRunAndTheOrderStillSolvesAfter) {
  visit(1);
  sounds();
  visit(0);  // plate 1 where plate 4 was due
  EXPECT_TRUE(plates->progress.empty());
  EXPECT_EQ(glow(), game::PlateSequence::RED);
  EXPECT_EQ(sounds(), (Strings{"wrong 0.90 -6.0"}));
  EXPECT_EQ(take_toasts(), (Strings{"الترتيب خطأ — أعد المحاولة"}));
  EXPECT_FALSE(plates->done);

  for (int i : {1, 3, 0, 2}) visit(i);
  EXPECT_TRUE(plates->done);
  EXPECT_EQ(game_->xp, 70);
}

TEST_F(PlateSequenceTest, APlateCountsOncePerStepOntoItAndAWrongSecondPlateIsNoNewStart) {
  // Shuffling about on plate 2 presses it once.
  ASSERT_TRUE(walk_to(front(1), 600));
  ASSERT_TRUE(walk_to(centre(1), 300));
  for (const glm::vec3 off : {glm::vec3(0.5f, 0, 0.4f), glm::vec3(-0.5f, 0, -0.4f), glm::vec3(0)})
    ASSERT_TRUE(walk_to(centre(1) + off, 200, 0.1f));
  EXPECT_EQ(plates->progress, (std::vector<int>{1}));
  EXPECT_EQ(names(sounds()), (Strings{"click"}));

  // Off and on again: plate 2 a second time is wrong, though plate 2 begins the order.
  ASSERT_TRUE(walk_to(front(1), 300));
  step(2);
  ASSERT_TRUE(walk_to(centre(1), 300));
  step(2);
  EXPECT_TRUE(plates->progress.empty());
  EXPECT_EQ(names(sounds()), (Strings{"wrong"}));
  // Standing on after the mistake starts nothing; stepping off and on again does.
  step(30);
  EXPECT_TRUE(plates->progress.empty());
  ASSERT_TRUE(walk_to(front(1), 300));
  step(2);
  ASSERT_TRUE(walk_to(centre(1), 300));
  step(2);
  EXPECT_EQ(plates->progress, (std::vector<int>{1}));
  EXPECT_EQ(glow(), game::PlateSequence::BLUE);
}

TEST_F(PlateSequenceTest, NumbersReadOneToFourWestToEastAndTheSteleCarvesTheOrder) {
  std::vector<std::string> numbers;
  std::vector<float> xs;
  for (const auto& c : plates->children())
    if (auto* l = dynamic_cast<eng::Label3D*>(c.get())) {
      numbers.push_back(l->text());
      xs.push_back(l->global_position().x);
    }
  EXPECT_EQ(numbers, (Strings{"1", "2", "3", "4"}));
  for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GT(xs[i], xs[i - 1]);

  // The stele's Arabic-Indic digits, its note filed as "ترتيب الألواح", its dialog titled as the
  // puzzle.
  auto reads = points("اقرأ", plates);
  ASSERT_EQ(reads.size(), 1u);
  reads[0]->interact(player_);
  EXPECT_TRUE(game_->has_note("ترتيب الألواح"));
  EXPECT_FALSE(game_->has_note("ألواح الترتيب"));
  EXPECT_EQ(hud_->modal_title(), "ألواح الترتيب");
  bool carved = false;
  for (const auto& c : reads[0]->parent()->children())
    if (auto* l = dynamic_cast<eng::Label3D*>(c.get())) carved = l->text() == "٢ ← ٤ ← ١ ← ٣";
  EXPECT_TRUE(carved);
}

}  // namespace
