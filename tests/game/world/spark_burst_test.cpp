// The sparks of a solve and of the seals' gate: a burst starts where the solve lights up, its
// sparks leap up and out and fall, and within its life it is gone with everything it made. Nothing
// of it reaches a save, and a Continue, which only restores, throws none.
#include "game/world/spark_burst.h"

#include <algorithm>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/platform/files.h"
#include "game/player/player.h"
#include "game/puzzles/light_disc.h"
#include "game/puzzles/puzzle_world_fixture.h"
#include "game/state/files.h"
#include "game/state/game.h"
#include "game/world/door.h"

namespace puzzle_world_test {
namespace {

const glm::vec3 DISC{2.0f, 0.0f, -8.5f};

// Every burst under `n`, in scene order.
void bursts_under(eng::Node& n, std::vector<game::SparkBurst*>& out) {
  if (auto* b = dynamic_cast<game::SparkBurst*>(&n)) out.push_back(b);
  for (const auto& c : n.children()) bursts_under(*c, out);
}
std::vector<game::SparkBurst*> bursts_under(eng::Node& n) {
  std::vector<game::SparkBurst*> out;
  bursts_under(n, out);
  return out;
}
std::size_t nodes_under(const eng::Node& n) {
  std::size_t k = 1;
  for (const auto& c : n.children()) k += nodes_under(*c);
  return k;
}

class SparkBurstTest : public PuzzleFixture {
 protected:
  void SetUp() override {
    PuzzleFixture::SetUp();
    disc = spawn<game::LightDisc>(DISC, player_);
  }
  // The disc's three turns onto its stone, and the physics step that sees the light arrive.
  void solve_disc() {
    for (int i = 0; i < 3; ++i) disc->turn_statue();
    step();
  }
  game::LightDisc* disc = nullptr;
};

TEST_F(SparkBurstTest, ASolveThrowsABurstAtItsLampThatFallsAndThenFreesAllItMade) {
  const std::size_t before = nodes_under(*world_);
  ASSERT_TRUE(bursts_under(*world_).empty());
  solve_disc();
  ASSERT_TRUE(disc->done);
  const std::vector<game::SparkBurst*> made = bursts_under(*world_);
  ASSERT_EQ(made.size(), 1u);
  game::SparkBurst& burst = *made.front();
  ASSERT_NE(disc->lamp, nullptr);
  EXPECT_LT(glm::distance(burst.global_position(), disc->lamp->global_position()), 1e-3f)
      << "the burst leaves the lamp that the solve lit";
  const int count = game::SparkBurst::Style{}.count;
  EXPECT_EQ(burst.live(), count);
  // The solve added the lamp's light, the burst and its sparks.
  ASSERT_EQ(nodes_under(*world_), before + 1 + 1 + std::size_t(count));

  // A fifth of a second on: spread up and out round the lamp, none left at its centre.
  std::vector<glm::vec3> early;
  frames_for(0.2);
  for (const auto& c : burst.children())
    if (auto* m = dynamic_cast<eng::MeshInstance3D*>(c.get()); m && m->visible())
      early.push_back(m->position());
  ASSERT_EQ(int(early.size()), count);
  float lowest = 1e9f, highest = -1e9f, widest = 0.0f;
  for (const glm::vec3& p : early) {
    lowest = std::min(lowest, p.y);
    highest = std::max(highest, p.y);
    widest = std::max(widest, glm::length(glm::vec2(p.x, p.z)));
  }
  EXPECT_GT(lowest, 0.0f) << "every spark leaps up first";
  EXPECT_GT(highest, 0.3f);
  EXPECT_GT(widest, 0.2f) << "they fan out, not a column";

  // Later they have fallen below where they rose to, and fewer are left.
  frames_for(0.6);
  ASSERT_EQ(bursts_under(*world_).size(), 1u);
  EXPECT_LT(burst.live(), count);

  // Past its life the burst is gone with its sparks; only the lamp's light stays of the solve.
  frames_for(game::SparkBurst::LIFE);
  EXPECT_TRUE(bursts_under(*world_).empty());
  EXPECT_EQ(nodes_under(*world_), before + 1);
  EXPECT_TRUE(disc->lamp_lit()) << "the lamp stays lit; only the sparks go";
}

TEST_F(SparkBurstTest, NoSaveSeesTheSparksAndAContinueThrowsNone) {
  solve_disc();
  ASSERT_EQ(bursts_under(*world_).size(), 1u);
  ASSERT_TRUE(game_->save_game());
  const std::string while_flying = eng::platform::read_file(game::save_path()).value_or("");
  frames_for(game::SparkBurst::LIFE + 0.1);
  ASSERT_TRUE(bursts_under(*world_).empty());
  ASSERT_TRUE(game_->save_game());
  EXPECT_EQ(eng::platform::read_file(game::save_path()).value_or("?"), while_flying)
      << "a save in the middle of a burst is the save after it";

  // The solved disc of a Continue lights its lamp again, silently and without sparks.
  world_->remove_child(disc);
  ASSERT_TRUE(game_->load_game());
  disc = spawn<game::LightDisc>(DISC, player_);
  disc->restore(*game_);
  frame();
  EXPECT_TRUE(disc->done);
  EXPECT_TRUE(disc->lamp_lit());
  EXPECT_TRUE(bursts_under(*world_).empty());
}

TEST_F(SparkBurstTest, TheSealsGateThrowsSparksAlongItsTopAsItOpensAndNoOtherGateDoes) {
  auto* west = dynamic_cast<game::Door*>(world_->find_child("WestGateDoor"));
  auto* east = dynamic_cast<game::Door*>(world_->find_child("EastGateDoor"));
  ASSERT_NE(west, nullptr);
  ASSERT_NE(east, nullptr);
  game_->solve("cave_key", "المفتاح الأثري", 100);
  EXPECT_TRUE(east->is_open);
  EXPECT_TRUE(bursts_under(*east).empty()) << "the east gate opens without a cheer";

  game_->solve("seals", "بوابة الأختام", 120);
  ASSERT_TRUE(west->is_open);
  const std::vector<game::SparkBurst*> made = bursts_under(*west);
  ASSERT_EQ(made.size(), 1u);
  // Over the shut door's top, the length of the door along the wall.
  const glm::vec3 top = west->global_position() + glm::vec3(0.0f, 2.2f, 0.0f);
  EXPECT_LT(glm::distance(made.front()->global_position(), top), 1e-3f);
  float from = 1e9f, to = -1e9f;
  for (const auto& c : made.front()->children()) {
    from = std::min(from, dynamic_cast<eng::Node3D&>(*c).position().z);
    to = std::max(to, dynamic_cast<eng::Node3D&>(*c).position().z);
  }
  EXPECT_GT(to - from, 4.0f) << "sparks from along the 8 m door, not one point";
  EXPECT_EQ(made.front()->live(), game::SparkBurst::MOST);
  frames_for(game::SparkBurst::LIFE + 0.1);
  EXPECT_TRUE(bursts_under(*world_).empty());
}

}  // namespace
}  // namespace puzzle_world_test
