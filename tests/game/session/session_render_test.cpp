// The game as the player first sees it: after New game, with the intro closed, from the camera
// behind the player at the spawn; the figure, the village and the HUD in one frame.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/render/camera_math.h"
#include "engine/render/gl_window.h"
#include "game/session/frame.h"
#include "game/session/session_fixture.h"

namespace session_test {
namespace {

float luma(const glm::vec3& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

TEST_F(SessionFixture, TheSpawnAfterNewGameShowsTheFigureTheVillageAndTheHud) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  launch(W, H);
  if (!h().ok()) GTEST_SKIP() << h().error();
  new_game_and_settle();

  Frame f;
  ASSERT_TRUE(h().render_frame(f.rgba));
  const fs::path dir = QARM_ARTIFACT_DIR;
  fs::create_directories(dir);
  EXPECT_TRUE(eng::write_png(dir / "session_spawn.png", W, H, f.rgba));

  // The figure stands where its chest projects, and is not the colour of the sand beside it.
  const auto m = eng::camera_matrices(*s().camera().get_camera(), float(W) / float(H));
  glm::vec2 chest, beside;
  ASSERT_TRUE(eng::project_to_pixel(m, player().global_position() + glm::vec3(0.0f, 1.2f, 0.0f), W,
                                    H, chest));
  ASSERT_TRUE(eng::project_to_pixel(m, player().global_position() + glm::vec3(1.6f, 0.05f, 0.0f), W,
                                    H, beside));
  EXPECT_NEAR(chest.x, W / 2.0f, 40.0f);
  EXPECT_GT(glm::distance(f.at(chest), f.at(beside)), 0.08f);

  // The sky above the village is brighter than the dark HUD panels at the top corners.
  const glm::vec3 sky = f.at({W / 2.0f, 40.0f});
  EXPECT_GT(luma(sky), 0.3f);
  EXPECT_LT(luma(f.at({W - 60.0f, 30.0f})), luma(sky) - 0.15f);  // area and objective panel
  EXPECT_LT(luma(f.at({40.0f, 30.0f})), luma(sky) - 0.15f);      // level panel
  // The Interact button's amber disc at the bottom right.
  const glm::vec3 interact = f.at({W - 106.0f + 40.0f, H - 106.0f});
  EXPECT_GT(interact.r, interact.b + 0.1f);
}

}  // namespace
}  // namespace session_test
