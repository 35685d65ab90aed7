// The plate sequence, the push block and the first secret room, each unsolved and solved, in the
// built world at dusk: PNGs under the artifact dir, with the colour facts that tell the looks
// apart.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/trigonometric.hpp>

#include "engine/audio/recording_device.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/files.h"
#include "engine/render/nodes.h"
#include "engine/scene/scene_tree.h"
#include "game/audio/sfx.h"
#include "game/player/player.h"
#include "game/puzzles/plate_sequence.h"
#include "game/puzzles/push_block_puzzle.h"
#include "game/puzzles/puzzle_fixture.h"
#include "game/puzzles/secret_room.h"
#include "game/state/game.h"
#include "game/world/world.h"
#include "game/world/world_render_fixture.h"

namespace {

namespace fs = std::filesystem;

class PuzzleRender : public WorldRenderFixture {
 protected:
  void SetUp() override {
    WorldRenderFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const auto& [name, p] : puzzle_test::anchors()) world_->anchors[name] = p;
    // Far off, so that it stands in no view and pushes nothing.
    player_ = scene_->add<game::Player>(*sfx_);
    player_->teleport({0.0f, 0.0f, 30.0f});
    puzzles_ = game::PuzzleKit::spawn_all(world_, world_->anchors, player_, nullptr);
  }

  // The camera at `pos` looking at `target`.
  void look_at(const glm::vec3& pos, const glm::vec3& target) {
    const glm::vec3 d = glm::normalize(target - pos);
    camera_->set_position(pos);
    camera_->set_rotation({std::asin(d.y), std::atan2(-d.x, -d.z), 0.0f});
  }
  glm::vec3 pixel_at(const glm::vec3& world, int r = 3) { return at(project(*camera_, world), r); }

  // Frames of the whole tree, so tweens (the door's slide) play.
  void frames(double seconds) {
    for (int i = 0; i < int(seconds * 60.0); ++i) tree_.advance(1.0 / 60.0);
  }

  static bool goldish(const glm::vec3& c) { return c.r > c.g && c.g > c.b + 0.15f && c.r > 0.6f; }

  game::Player* player_ = nullptr;
  std::map<std::string, game::Puzzle*> puzzles_;
};

TEST_F(PuzzleRender, PlatesTurnFromStoneToGoldWhenSolved) {
  auto* plates = static_cast<game::PlateSequence*>(puzzles_.at("plates"));
  const glm::vec3 o = plates->global_position();
  look_at(o + glm::vec3(3.5f, 4.5f, 5.0f), o + glm::vec3(-0.5f, 0.0f, 0.3f));
  const auto plate_px = [&](int i) {
    return pixel_at(o + glm::vec3(-3.9f + 2.6f * float(i), 0.18f, -0.4f));
  };
  shoot(tree_.root(), "puzzle_plates_unsolved");
  glm::vec3 stone[4];
  for (int i = 0; i < 4; ++i) stone[i] = plate_px(i);

  for (int i : {1, 3, 0, 2}) plates->plate_entered(i);
  ASSERT_TRUE(plates->done);
  shoot(tree_.root(), "puzzle_plates_solved");
  for (int i = 0; i < 4; ++i) {
    // Sunlit sandstone is warm too: the glow is what sets the gold apart.
    const glm::vec3 c = plate_px(i);
    EXPECT_TRUE(goldish(c)) << i << ": " << c.r << " " << c.g << " " << c.b;
    EXPECT_GT(luma(c), luma(stone[i]) + 0.12f) << i;
  }

  // The numbers on the plates' south side, as a player walking up to the row sees them.
  look_at(o + glm::vec3(-2.6f, 1.9f, 3.0f), o + glm::vec3(-2.6f, 0.2f, 0.9f));
  shoot(tree_.root(), "puzzle_plates_numbers");

  // The stele's face, from where the player reads it, for the carved digits.
  look_at(o + glm::vec3(0.6f, 1.5f, 1.2f), o + glm::vec3(0.0f, 1.2f, 3.4f));
  shoot(tree_.root(), "puzzle_plates_stele");
}

TEST_F(PuzzleRender, PushPlateGlowsBlueUntilTheBlockRestsOnItThenGold) {
  auto* push = static_cast<game::PushBlockPuzzle*>(puzzles_.at("push"));
  const glm::vec3 o = push->global_position();
  const glm::vec3 plate = o + push->plate_pos;
  look_at(o + glm::vec3(5.0f, 5.0f, 2.5f), o + glm::vec3(0.0f, 0.0f, -3.0f));
  shoot(tree_.root(), "puzzle_push_unsolved");
  const glm::vec3 blue = pixel_at(plate + glm::vec3(0.0f, 0.16f, 0.0f));
  EXPECT_GT(blue.b, blue.r + 0.1f) << blue.r << " " << blue.g << " " << blue.b;

  push->block->set_position(push->plate_pos + glm::vec3(0.0f, 0.0f, 0.5f));
  tree_.step_physics();
  ASSERT_TRUE(push->done);
  shoot(tree_.root(), "puzzle_push_solved");
  // The plate's south rim shows beside the block, gold now.
  const glm::vec3 gold = pixel_at(plate + glm::vec3(0.85f, 0.16f, 0.85f), 1);
  EXPECT_TRUE(goldish(gold)) << gold.r << " " << gold.g << " " << gold.b;
}

TEST_F(PuzzleRender, TheFirstSecretRoomsDoorSinksAndShowsTheChestInside) {
  game::SecretRoom* room = nullptr;
  for (const auto& c : world_->children())
    if ((room = dynamic_cast<game::SecretRoom*>(c.get()))) break;
  ASSERT_NE(room, nullptr);
  const auto local = [&](const glm::vec3& p) {
    return glm::vec3(room->global_transform() * glm::vec4(p, 1.0f));
  };
  look_at(local({0.8f, 1.9f, -6.2f}), local({0.0f, 0.9f, 0.0f}));
  shoot(tree_.root(), "puzzle_room_shut");
  const glm::vec3 shut = pixel_at(local({0.0f, 0.9f, -3.65f}));

  game_->solve("plates", "ألواح الترتيب", 70);
  frames(2.0);
  shoot(tree_.root(), "puzzle_room_open");
  // Where the door stood, the chest's gold lock plate glows in the lamplit room.
  const glm::vec3 lock = pixel_at(local({0.0f, 0.45f, 0.0f}), 1);
  EXPECT_TRUE(goldish(lock)) << lock.r << " " << lock.g << " " << lock.b;
  EXPECT_GT(glm::distance(lock, shut), 0.15f);
}

// The dusk as the player sees it: the spawn view, the plaza under the light disc's spot, the
// mirror beam, the cave, the key's chamber and a hedge in shade. Each is drawn twice as it stands:
// the second frame keeps the shadow map and writes nothing. The disc, the torch flames and the
// beam glow in their own colours rather than bleached to white.
TEST_F(PuzzleRender, DuskViewsKeepTheirShadowMapAndGlowInColour) {
  struct View {
    const char* name;
    glm::vec3 pos;
    float pitch, yaw;
  };
  const View views[] = {
      {"spawn", {0.0f, 1.6f, 17.0f}, -4.0f, 0.0f}, {"disc", {2.0f, 2.5f, 0.0f}, -12.0f, 0.0f},
      {"beam", {-2.0f, 2.2f, 6.0f}, -8.0f, 60.0f}, {"cave", {0.0f, 2.4f, -47.0f}, -4.0f, 0.0f},
      {"key", {0.0f, 1.8f, -49.5f}, -15.0f, 0.0f}, {"hedge", {10.0f, 1.8f, -6.0f}, -8.0f, -40.0f}};
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    camera_->set_position(v.pos);
    camera_->set_rotation({glm::radians(v.pitch), glm::radians(v.yaw), 0.0f});
    shoot(tree_.root(), std::string("dusk_") + v.name, 960, 540);
    const std::vector<std::uint8_t> first = pixels();
    shoot(tree_.root(), std::string("dusk_") + v.name + "_again", 960, 540);
    const eng::RenderStats& s = renderer().stats();
    EXPECT_TRUE(s.shadow_kept);
    EXPECT_EQ(s.shadow_draw_calls, 0);
    EXPECT_EQ(s.uploads, 0);
    EXPECT_EQ(pixels(), first) << "the kept map draws the same picture";
  }

  // The disc's sphere: yellow, not white.
  auto* disc = puzzles_.at("disc");
  look_at(disc->global_position() + glm::vec3(0.0f, 3.0f, 8.0f),
          disc->global_position() + glm::vec3(0.0f, 2.5f, 0.0f));
  shoot(tree_.root(), "dusk_disc_glow", 960, 540);
  glm::vec3 brightest(0.0f);
  for (int y = 0; y < height(); y += 2)
    for (int x = 0; x < width(); x += 2)
      if (const glm::vec3 c = at(x, y, 0); luma(c) > luma(brightest)) brightest = c;
  EXPECT_GT(brightest.r, brightest.b + 0.25f)
      << brightest.r << "," << brightest.g << "," << brightest.b;
}

}  // namespace
