// The sky's share baked over the ground plan from boxes: open ground sees the whole sky, a room
// under a roof almost none of it, and the places between (the mouth of a cave, under an awning,
// the foot of a hedge) something between.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/internal/sky_field.h"

namespace {

using eng::SkyBlocker;

SkyBlocker box(const glm::vec3& centre, const glm::vec3& size) {
  return {centre - 0.5f * size, centre + 0.5f * size};
}

// A ground 400 m across; a cave 10 m wide and 20 m deep under a slab at 5 m, open at its south
// end (z = 0) and shut at z = -20; an awning 0.08 thick on two thin posts; a hedge 1 x 2 x 6.
std::vector<SkyBlocker> small_world() {
  return {box({0, -0.5f, 0}, {400, 1, 400}),
          box({-5.5f, 2.5f, -10}, {1, 5, 20}),
          box({5.5f, 2.5f, -10}, {1, 5, 20}),
          box({0, 5.4f, -10}, {12, 0.8f, 20}),
          box({0, 2.5f, -20.5f}, {12, 5, 1}),
          box({20, 2.5f, 0}, {3, 0.08f, 3}),
          box({18.6f, 1.25f, -1.4f}, {0.1f, 2.5f, 0.1f}),
          box({-20, 1.0f, 0}, {1, 2, 6})};
}

TEST(RenderSkyField, OpenGroundCoversAndHiddenPlacesSeeLess) {
  const eng::SkyField f = eng::bake_sky_field(small_world());
  ASSERT_FALSE(f.empty());
  // The ground's 400 m do not widen the field: only the buildings and a margin around them.
  EXPECT_LT(float(f.width) * f.cell, 60.0f);
  EXPECT_LT(float(f.depth) * f.cell, 40.0f);

  const float open = f.sample({0, 0.4f, 12});
  const float deep = f.sample({0, 0.4f, -16});
  const float mouth = f.sample({0, 0.4f, -1.5f});
  const float awning = f.sample({20, 0.4f, 0});
  const float foot = f.sample({-19.0f, 0.4f, 0});  // beside the hedge's long side
  const float above = f.sample({-20, 4.9f, 0});
  EXPECT_GT(open, 0.95f);
  EXPECT_LT(deep, 0.1f);
  EXPECT_GT(mouth, deep + 0.2f) << "light comes in at the cave's mouth";
  EXPECT_LT(mouth, open - 0.2f);
  // A slab thinner than a voxel still shades what is under it.
  EXPECT_LT(awning, open - 0.2f);
  EXPECT_GT(awning, deep + 0.2f);
  EXPECT_LT(foot, open - 0.15f);
  EXPECT_GT(foot, deep + 0.2f);
  EXPECT_GT(above, 0.95f) << "above the hedge the sky is open";
}

TEST(RenderSkyField, AWallsFaceReadsItsOpenSideNotItsInside) {
  // The texel inside a 2 m wall takes its open neighbours' share, so that filtering toward it
  // does not blacken the wall's face.
  const eng::SkyField f = eng::bake_sky_field({box({0, 3, 0}, {2, 6, 20})});
  ASSERT_FALSE(f.empty());
  const float face = f.sample({1.5f, 1.9f, 0});
  const float away = f.sample({6.0f, 1.9f, 0});
  EXPECT_GT(face, 0.3f);
  EXPECT_LE(face, away + 0.01f);
}

TEST(RenderSkyField, NothingToBlockLeavesNoField) {
  EXPECT_TRUE(eng::bake_sky_field({}).empty());
  // Only a ground: nothing is a building, the whole sky is open everywhere.
  const eng::SkyField ground = eng::bake_sky_field({box({0, -0.5f, 0}, {400, 1, 400})});
  EXPECT_TRUE(ground.empty());
  EXPECT_FLOAT_EQ(ground.sample({3, 0.4f, 3}), 1.0f);
}

// Baked a few rows at a time (a frame loop without threads), the field is the one baked whole.
TEST(RenderSkyField, ABakeInStepsGivesTheWholeBakesField) {
  const eng::SkyField whole = eng::bake_sky_field(small_world());
  eng::SkyBake bake(small_world());
  ASSERT_EQ(bake.rows(), whole.depth);
  int steps = 0;
  while (!bake.step(3)) ++steps;
  EXPECT_EQ(steps, (whole.depth + 2) / 3 - 1);
  EXPECT_TRUE(bake.done());
  const eng::SkyField stepped = bake.take();
  EXPECT_EQ(stepped.width, whole.width);
  EXPECT_EQ(stepped.x0, whole.x0);
  EXPECT_EQ(stepped.texels, whole.texels);
}

}  // namespace
