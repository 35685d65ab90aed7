// The mirror beam, the symbol dials, the number lock and the levers in the built world, each in
// its unsolved and solved look, written as PNG and checked for facts that hold whatever the
// jitter.
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/audio/recording_device.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/files.h"
#include "game/audio/sfx.h"
#include "game/puzzles/levers_puzzle.h"
#include "game/puzzles/mirror_beam.h"
#include "game/puzzles/number_lock.h"
#include "game/puzzles/symbol_dials.h"
#include "game/state/game.h"
#include "game/world/world.h"
#include "game/world/world_render_fixture.h"

namespace {

namespace fs = std::filesystem;

class PuzzleRenderBeamAndLocks : public WorldRenderFixture {
 protected:
  void SetUp() override {
    WorldRenderFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // At their anchors, each attached before it builds.
    mirror_ = world_->add<game::MirrorBeam>(*game_, *sfx_, nullptr);
    mirror_->build({-11.0f, 0.0f, 1.0f}, nullptr);
    dials_ = world_->add<game::SymbolDials>(*game_, *sfx_, nullptr);
    dials_->build({2.0f, 0.0f, 11.0f});
    lock_ = world_->add<game::NumberLock>(*game_, *sfx_, nullptr);
    lock_->build({13.0f, 0.0f, 4.0f});
    levers_ = world_->add<game::LeversPuzzle>(*game_, *sfx_, nullptr);
    levers_->build({-13.0f, 0.0f, 8.0f});
    tree_.step_physics();  // the beam's first trace
  }

  // Pixels within r of the projection of `p` brighter than `level`: how much carved text or
  // glowing beam shows there.
  int bright_near(const glm::vec3& p, int r, float level) const {
    const glm::vec2 c = project(*camera_, p);
    int n = 0;
    for (int y = int(c.y) - r; y <= int(c.y) + r; ++y)
      for (int x = int(c.x) - r; x <= int(c.x) + r; ++x)
        if (x >= 0 && y >= 0 && x < width() && y < height() && luma(at(x, y, 0)) > level) ++n;
    return n;
  }

  game::MirrorBeam* mirror_ = nullptr;
  game::SymbolDials* dials_ = nullptr;
  game::NumberLock* lock_ = nullptr;
  game::LeversPuzzle* levers_ = nullptr;
};

TEST_F(PuzzleRenderBeamAndLocks, TheBeamReachesTheRedEyeOnlyWhenSolved) {
  // From the south, high: the stone on the left, the mirrors on the right, the eye at the back.
  look({-7.0f, 10.5f, 6.0f}, -55.0f, 0.0f);
  mirror_->fit_to_eye();  // as the frame update does: the ray's width for this eye
  const glm::vec3 first = world_of(*mirror_, {4.6f, 1.4f, 0.0f});   // the first leg
  const glm::vec3 last = world_of(*mirror_, {4.4f, 1.4f, -10.0f});  // the leg into the eye
  shoot(tree_.root(), "puzzle_mirror_unsolved", 960, 540);
  const glm::vec3 first_before = at(project(*camera_, first), 1);
  const glm::vec3 last_before = at(project(*camera_, last), 1);

  mirror_->turn_mirror(0);
  mirror_->turn_mirror(1);
  tree_.step_physics();
  ASSERT_TRUE(mirror_->done);
  shoot(tree_.root(), "puzzle_mirror_solved", 960, 540);
  const glm::vec3 last_after = at(project(*camera_, last), 1);
  const glm::vec3 first_after = at(project(*camera_, first), 1);

  // The glowing beam is brighter and bluer than the sand it crosses.
  // It glows in its own cyan, not bleached to white.
  EXPECT_GT(luma(first_before), 0.8f)
      << first_before.r << "," << first_before.g << "," << first_before.b;
  EXPECT_GT(first_before.b, first_before.r + 0.1f) << first_before.r << "," << first_before.b;
  EXPECT_LT(glm::distance(first_before, first_after), 0.05f);
  EXPECT_GT(luma(last_after), luma(last_before) + 0.08f)
      << "before " << luma(last_before) << " after " << luma(last_after);
  EXPECT_GE(last_after.b + 0.02f, last_after.r)
      << last_after.r << "," << last_after.g << "," << last_after.b;
}

TEST_F(PuzzleRenderBeamAndLocks, TheDialsStandBeforeTheirWallWithTheirWordsInSight) {
  look({2.0f, 3.6f, 7.0f}, -24.0f, 180.0f);
  auto plate_apart = [&](int i) {
    const eng::Node3D& dial = *dials_->discs[std::size_t(i)];
    const glm::vec3 plate = at(
        project(*camera_, world_of(*dials_, dial.position() + glm::vec3(0.0f, 0.11f, -0.6f))), 1);
    const glm::vec3 wall = at(
        project(*camera_, world_of(*dials_, dial.position() + glm::vec3(0.0f, -0.7f, -0.4f))), 1);
    return glm::distance(plate, wall);
  };
  shoot(tree_.root(), "puzzle_dials_unsolved", 960, 540);
  for (int i = 0; i < 3; ++i) EXPECT_GT(plate_apart(i), 0.08f) << "dial " << i;
  // The words lie on the plates' tops, in sight, at every turn: a hidden one leaves no bright ink.
  auto words_show = [&] {
    for (int i = 0; i < 3; ++i)
      EXPECT_GT(bright_near(dials_->labels[std::size_t(i)]->global_position(), 14, 0.6f), 60)
          << "dial " << i;
  };
  words_show();
  dials_->cycle_dial(0);
  dials_->cycle_dial(2);
  dials_->cycle_dial(2);
  ASSERT_TRUE(dials_->done);
  shoot(tree_.root(), "puzzle_dials_solved", 960, 540);
  for (int i = 0; i < 3; ++i) EXPECT_GT(plate_apart(i), 0.08f) << "dial " << i;
  words_show();
}

TEST_F(PuzzleRenderBeamAndLocks, TheLockWheelsStandBeforeTheirWallWithTheirDigitsInSight) {
  look({13.0f, 3.6f, 0.5f}, -24.0f, 180.0f);
  auto plate_apart = [&](int i) {
    const glm::vec3 wheel{-2.4f + 1.6f * float(i), 1.9f, -0.55f};
    const glm::vec3 plate =
        at(project(*camera_, world_of(*lock_, wheel + glm::vec3(0.0f, 0.1f, -0.4f))), 1);
    const glm::vec3 wall =
        at(project(*camera_, world_of(*lock_, wheel + glm::vec3(0.0f, -0.6f, -0.4f))), 1);
    return glm::distance(plate, wall);
  };
  shoot(tree_.root(), "puzzle_numbers_unsolved", 960, 540);
  for (int i = 0; i < 4; ++i) EXPECT_GT(plate_apart(i), 0.08f) << "wheel " << i;
  // The digits stand on the wheels' fronts, in sight.
  auto digits_show = [&] {
    for (int i = 0; i < 4; ++i)
      EXPECT_GT(bright_near(lock_->labels[std::size_t(i)]->global_position(), 8, 0.6f), 20)
          << "wheel " << i;
  };
  digits_show();
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < game::NumberLock::CODE[std::size_t(i)]; ++k) lock_->cycle_wheel(i);
  ASSERT_TRUE(lock_->done);
  shoot(tree_.root(), "puzzle_numbers_solved", 960, 540);
  for (int i = 0; i < 4; ++i) EXPECT_GT(plate_apart(i), 0.08f) << "wheel " << i;
  digits_show();
}

TEST_F(PuzzleRenderBeamAndLocks, TheLeversStandUpDownUpWhenSolved) {
  // From the front, where the player pulls them: each grip below its knob, then levers 1 and 3
  // with their grips above.
  look({-13.0f, 2.4f, 3.2f}, -8.0f, 180.0f);
  const float rise = game::LeversPuzzle::HANDLE_LENGTH * std::sin(glm::radians(35.0f));
  const float out = game::LeversPuzzle::HANDLE_LENGTH * std::cos(glm::radians(35.0f));
  auto grip = [&](int i, bool up) {
    const glm::vec3 knob{-2.2f + 2.2f * float(i), 1.2f, -0.45f};
    return world_of(*levers_, knob + glm::vec3(0.0f, up ? rise : -rise, -out));
  };
  // The brass grip shows brighter than the shaded wall: where it is, the lever points.
  auto grip_up = [&](int i) {
    return luma(at(project(*camera_, grip(i, true)), 1)) -
           luma(at(project(*camera_, grip(i, false)), 1));
  };
  shoot(tree_.root(), "puzzle_levers_unsolved", 960, 540);
  for (int i = 0; i < 3; ++i) {
    EXPECT_LT(grip_up(i), -0.1f) << "lever " << i << " reads down";
    // On screen the grip hangs below its knob.
    const glm::vec3 knob = world_of(*levers_, {-2.2f + 2.2f * float(i), 1.2f, -0.45f});
    EXPECT_GT(project(*camera_, grip(i, false)).y, project(*camera_, knob).y + 20.0f);
  }
  levers_->toggle_lever(0);
  levers_->toggle_lever(2);
  ASSERT_TRUE(levers_->done);
  for (int i = 0; i < 20; ++i) tree_.advance(1.0 / 60.0);
  shoot(tree_.root(), "puzzle_levers_solved", 960, 540);
  EXPECT_GT(grip_up(0), 0.1f) << "lever 1 reads up";
  EXPECT_LT(grip_up(1), -0.1f) << "lever 2 still reads down";
  EXPECT_GT(grip_up(2), 0.1f) << "lever 3 reads up";
}

}  // namespace
