#include "game/puzzles/hedge_maze.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "game/player/interactable.h"
#include "game/player/player.h"
#include "game/puzzles/puzzle_world_fixture.h"
#include "game/state/game.h"

namespace puzzle_world_test {
namespace {

const glm::vec3 MAZE{16.0f, 0.0f, -13.0f};
const glm::vec3 BACK_AT_ENTRANCE{11.2f, 0.6f, -17.8f};  // 0.6 m above the entrance cell
const char* TRAP_TOAST = "فخ! عُدت إلى بداية المتاهة";

class HedgeMazeTest : public PuzzleFixture {
 protected:
  void SetUp() override {
    PuzzleFixture::SetUp();
    maze = spawn<game::HedgeMaze>(MAZE, player_);
    take_sounds();
  }
  // The world centre of cell (x, y) on the ground.
  static glm::vec3 cell(int x, int y) { return MAZE + game::HedgeMaze::cell_center(x, y); }

  // Steers along `path` frame by frame until a toast shows or the path ends; true on a toast.
  bool walk_until_toast(const std::vector<glm::vec3>& path, int max_frames = 900) {
    std::size_t leg = 0;
    for (int i = 0; i < max_frames && leg < path.size(); ++i) {
      glm::vec3 to = path[leg] - pos();
      to.y = 0.0f;
      if (glm::length(to) < 0.3f) {
        ++leg;
        continue;
      }
      player_->input_dir = stick_toward(glm::normalize(to));
      frame();
      if (!toasts_.empty()) {
        player_->input_dir = glm::vec2(0.0f);
        return true;
      }
    }
    player_->input_dir = glm::vec2(0.0f);
    return false;
  }
  // Puts the player on the ground at `at` and lets one frame report what it is inside.
  void drop_at(const glm::vec3& at) {
    player_->teleport(at + glm::vec3(0.0f, 0.05f, 0.0f));
    frame();
  }

  game::HedgeMaze* maze = nullptr;
};

TEST_F(HedgeMazeTest, TheShortestWayWalksIntoTheTrapWhichSendsThePlayerBack) {
  EXPECT_TRUE(Near(maze->entrance, {11.2f, 0.3f, -17.8f}));
  stand_at(cell(1, 1));
  take_sounds();
  // Down column 1, then east along row 5 toward the trap at (2, 5).
  ASSERT_TRUE(walk_until_toast({cell(1, 5), cell(3, 5)}));
  EXPECT_EQ(take_toasts(), Strings{TRAP_TOAST});
  EXPECT_TRUE(Near(pos(), BACK_AT_ENTRANCE, 1e-3f));
  Strings names = take_sounds();
  EXPECT_NE(std::find(names.begin(), names.end(), "wrong 0.70 -4.0"), names.end());
  EXPECT_NEAR(maze->trap_cooldown, 2.0f - 1.0f / 60.0f, 1e-5f) << "2 s, less the frame it fired in";
  EXPECT_FALSE(maze->done);
}

TEST_F(HedgeMazeTest, TheTrapRestsForTwoSecondsOfFrames) {
  const glm::vec3 trap = cell(2, 5);
  drop_at(trap);
  ASSERT_EQ(take_toasts(), Strings{TRAP_TOAST});
  ASSERT_TRUE(Near(pos(), BACK_AT_ENTRANCE, 1e-3f));
  take_sounds();

  // Back into it 1.9 s later: nothing, and the player stays on the plate.
  frames_for(1.9 - 1.0 / 60.0);
  drop_at(trap);
  EXPECT_TRUE(take_toasts().empty());
  EXPECT_LT(glm::distance(glm::vec2(pos().x, pos().z), glm::vec2(trap.x, trap.z)), 0.2f);
  // Physics steps alone do not run the cooldown down: it counts frame time.
  const float left = maze->trap_cooldown;
  step(120);
  EXPECT_FLOAT_EQ(maze->trap_cooldown, left);

  // Out and in again once the 2 s have passed: it fires.
  drop_at(cell(1, 5));
  frames_for(0.2);
  take_sounds();
  drop_at(trap);
  EXPECT_EQ(take_toasts(), Strings{TRAP_TOAST});
  EXPECT_TRUE(Near(pos(), BACK_AT_ENTRANCE, 1e-3f));
  EXPECT_EQ(take_sounds(), Strings{"wrong 0.70 -4.0"});
}

TEST_F(HedgeMazeTest, ComingInFromTheSouthSolvesAtTheExitAndSilencesTheTrap) {
  // The south opening (4, 6) leads straight into the exit cell.
  stand_at(cell(4, 6) + glm::vec3(0.0f, 0.0f, 2.4f));
  take_sounds();
  ASSERT_TRUE(walk_until_toast({cell(4, 5) + glm::vec3(-0.9f, 0.0f, 0.0f)}));
  EXPECT_TRUE(maze->done);
  EXPECT_TRUE(game_->is_solved("maze"));
  EXPECT_EQ(game_->xp, 80);
  EXPECT_EQ(take_toasts(), Strings{"لغز محلول: متاهة الشجيرات"});
  Strings names = take_sounds();
  EXPECT_NE(std::find(names.begin(), names.end(), "correct 1.00 0.0"), names.end());

  // Once solved the trap neither sounds, nor speaks, nor moves the player.
  const glm::vec3 trap = cell(2, 5);
  drop_at(trap);
  frame();
  EXPECT_TRUE(take_toasts().empty());
  EXPECT_TRUE(take_sounds().empty());
  EXPECT_LT(glm::distance(glm::vec2(pos().x, pos().z), glm::vec2(trap.x, trap.z)), 0.2f);
  EXPECT_FLOAT_EQ(maze->trap_cooldown, 0.0f);
}

TEST_F(HedgeMazeTest, TheExitChestGivesTheRingOnce) {
  auto* point = dynamic_cast<game::Interactable*>(maze->chest->find_child("OpenPoint"));
  ASSERT_NE(point, nullptr);
  for (int use = 0; use < 2; ++use) point->interact(player_);
  EXPECT_EQ(game_->item_count("maze_relic"), 1);
  EXPECT_EQ(game_->item_name("maze_relic"), "خاتم قديم");
  EXPECT_EQ(take_sounds(), (Strings{"unlock 1.00 0.0", "click 1.00 -10.0"}));
  EXPECT_EQ(take_toasts(), Strings{"حصلت على: خاتم قديم"});
  EXPECT_TRUE(dialog_open());
  EXPECT_EQ(dialog_title(), "متاهة الشجيرات");
  EXPECT_FALSE(maze->done) << "the chest alone does not solve the maze";
}

TEST_F(HedgeMazeTest, HedgesStandAsWallsAlongTheGrid) {
  // A walk west from the open cell (3, 3) is stopped by the hedge at (2, 3) before the cell edge.
  stand_at(cell(3, 3));
  walk_until_toast({cell(0, 3)}, 120);
  EXPECT_GT(pos().x, cell(3, 3).x - 1.2f - 0.34f - 0.02f);
  EXPECT_LT(pos().x, cell(3, 3).x - 1.2f + 0.34f + 0.02f) << "it walked up to the hedge";
}

}  // namespace
}  // namespace puzzle_world_test
