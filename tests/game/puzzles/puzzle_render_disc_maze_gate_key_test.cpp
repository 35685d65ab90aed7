// The light disc, the hedge maze, the seal gate and the cave key in the built world, each in its
// unsolved and solved look, written as PNG and checked for facts that hold whatever the jitter.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/audio/recording_device.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/files.h"
#include "game/audio/sfx.h"
#include "game/puzzles/cave_key.h"
#include "game/puzzles/hedge_maze.h"
#include "game/puzzles/light_disc.h"
#include "game/puzzles/seal_gate.h"
#include "game/state/game.h"
#include "game/world/world.h"
#include "game/world/world_render_fixture.h"

namespace {

namespace fs = std::filesystem;

class PuzzleRenderDiscMazeGateKey : public WorldRenderFixture {
 protected:
  void SetUp() override {
    WorldRenderFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // At their anchors, each attached before it builds.
    disc_ = world_->add<game::LightDisc>(*game_, *sfx_, nullptr);
    disc_->build({2.0f, 0.0f, -8.5f});
    maze_ = world_->add<game::HedgeMaze>(*game_, *sfx_, nullptr);
    maze_->build({16.0f, 0.0f, -13.0f}, nullptr);
    gate_ = world_->add<game::SealGate>(*game_, *sfx_, nullptr);
    gate_->build({-30.0f, 0.0f, 0.0f});
    key_ = world_->add<game::CaveKey>(*game_, *sfx_, nullptr);
    key_->build({0.0f, 0.0f, -52.0f});
  }

  game::LightDisc* disc_ = nullptr;
  game::HedgeMaze* maze_ = nullptr;
  game::SealGate* gate_ = nullptr;
  game::CaveKey* key_ = nullptr;
};

TEST_F(PuzzleRenderDiscMazeGateKey, TheDiscsLightFallsOnTheStoneOnlyWhenSolved) {
  // From the west of the pair, the statue on the left and the stone on the right.
  look({-3.0f, 4.5f, 3.5f}, -16.0f, -40.0f);
  const glm::vec3 top = world_of(*disc_, {7.8f, 0.8f, 7.8f}) + glm::vec3(-0.45f, 0.0f, -0.45f);

  shoot(tree_.root(), "puzzle_disc_unsolved", 960, 540);
  const float before = luma(at(project(*camera_, top), 2));

  for (int i = 0; i < 3; ++i) disc_->turn_statue();
  tree_.step_physics();
  ASSERT_TRUE(disc_->done);
  shoot(tree_.root(), "puzzle_disc_solved", 960, 540);
  const float after = luma(at(project(*camera_, top), 2));
  EXPECT_GT(after, before * 1.15f + 0.03f) << "before " << before << " after " << after;
}

TEST_F(PuzzleRenderDiscMazeGateKey, TheMazeFromAboveShowsItsHedgesAndTheTrapPlateInside) {
  look({16.0f, 17.0f, -13.0f}, -89.9f, 0.0f);
  shoot(tree_.root(), "puzzle_maze_above", 900, 900);
  auto cell = [&](int x, int y, float h) {
    return at(project(*camera_,
                      world_of(*maze_, game::HedgeMaze::cell_center(x, y) + glm::vec3(0, h, 0))),
              4);
  };
  // Hedge tops are green, the open cells between them sand.
  for (const auto& [x, y] : {std::pair{0, 3}, std::pair{2, 3}, std::pair{4, 4}}) {
    const glm::vec3 c = cell(x, y, 2.2f);
    EXPECT_GT(c.g, c.r + 0.05f) << "hedge (" << x << ", " << y << "): " << c.r << "," << c.g << ","
                                << c.b;
  }
  for (const auto& [x, y] : {std::pair{1, 2}, std::pair{3, 3}, std::pair{5, 4}}) {
    const glm::vec3 c = cell(x, y, 0.0f);
    EXPECT_GT(c.r, c.g) << "open (" << x << ", " << y << "): " << c.r << "," << c.g << "," << c.b;
  }

  // Inside, from the cell west of the trap: its dark red plate on the sand. The maze looks the
  // same once solved.
  maze_->done = true;
  look(world_of(*maze_, game::HedgeMaze::cell_center(1, 5)) + glm::vec3(-0.6f, 1.6f, 0.0f), -38.0f,
       -90.0f);
  shoot(tree_.root(), "puzzle_maze_trap", 960, 540);
  const glm::vec3 plate = at(project(*camera_, world_of(*maze_, game::HedgeMaze::cell_center(2, 5) +
                                                                    glm::vec3(0, 0.12f, 0))),
                             3);
  const glm::vec3 sand =
      at(project(*camera_, world_of(*maze_, game::HedgeMaze::cell_center(1, 5))), 3);
  EXPECT_GT(plate.r, plate.g + 0.04f) << "plate " << plate.r << "," << plate.g << "," << plate.b;
  EXPECT_LT(luma(plate), luma(sand) * 0.8f) << "plate " << luma(plate) << " sand " << luma(sand);
}

TEST_F(PuzzleRenderDiscMazeGateKey, TheSealGateSlotsTurnGoldWhenFilled) {
  // From the south-west, clear of the house east of the seats.
  look({-36.0f, 5.0f, 6.0f}, -26.0f, -40.0f);
  auto slot = [&](int i) {
    return at(project(*camera_, world_of(*gate_, {-3.4f + 3.4f * float(i), 1.34f, 1.4f})), 2);
  };
  shoot(tree_.root(), "puzzle_seals_unsolved", 960, 540);
  glm::vec3 empty[3];
  for (int i = 0; i < 3; ++i) {
    empty[i] = slot(i);
    EXPECT_GT(empty[i].b + 0.02f, empty[i].r) << "slot " << i << " not gold while empty";
  }
  for (const char* id : {"seal_a", "seal_b", "seal_c"}) game_->add_item(id, id);
  for (int i = 0; i < 3; ++i) gate_->place_seal(i);
  ASSERT_TRUE(gate_->done);
  shoot(tree_.root(), "puzzle_seals_solved", 960, 540);
  for (int i = 0; i < 3; ++i) {
    const glm::vec3 c = slot(i);
    EXPECT_GT(c.r, c.b + 0.25f) << "slot " << i << ": " << c.r << "," << c.g << "," << c.b;
    EXPECT_GT(luma(c), luma(empty[i]));
  }
}

TEST_F(PuzzleRenderDiscMazeGateKey, TheKeyFloatsGoldInTheCaveUntilTaken) {
  look({0.0f, 2.3f, -48.5f}, -6.0f, 0.0f);
  // The near side of the flat ring, toward the camera in the south.
  const glm::vec3 ring = world_of(*key_, {0.0f, 1.65f, 0.22f});
  shoot(tree_.root(), "puzzle_key_waiting", 960, 540);
  const glm::vec3 gold = at(project(*camera_, ring), 1);
  EXPECT_GT(gold.r, gold.b + 0.2f) << gold.r << "," << gold.g << "," << gold.b;

  key_->take_key();
  shoot(tree_.root(), "puzzle_key_taken", 960, 540);
  const glm::vec3 behind = at(project(*camera_, ring), 1);
  EXPECT_GT(glm::distance(behind, gold), 0.08f) << "the key is hidden once taken";
}

}  // namespace
