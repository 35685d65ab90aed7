// How lamps and the sun light a surface: the lamps' colours as the shader reads them, the pool a
// lamp makes, the sun's shadow edge, and the light the sunlit ground throws into the shade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <memory>

#include "engine/render/internal/frame_uniforms.h"
#include "engine/render/nodes.h"
#include "render_fixture.h"

namespace {

using eng::LightColors;

TEST(RenderLightColors, APackedColourKeepsItsHueWithinAStepOfItsBrightest) {
  struct Case {
    glm::vec3 color;
  };
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f}},     {{8.0f, 6.8f, 3.6f}}, {{1.6f, 0.96f, 0.32f}},
      {{0.01f, 0.02f, 0.003f}}, {{1.0f, 1.0f, 1.0f}}, {{255.5f, 0.0f, 0.7f}},
      {{3e-5f, 1e-5f, 0.0f}},   {{1e5f, 2e4f, 1e3f}},
  };
  for (const Case& c : cases) {
    const glm::vec3 back = LightColors::unpack(LightColors::pack(c.color));
    const float top = std::max({c.color.r, c.color.g, c.color.b});
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(back[i], c.color[i], top / 256.0f + 1e-12f)
          << c.color.r << "," << c.color.g << "," << c.color.b << " channel " << i;
  }
  // What is no light at all packs to black.
  EXPECT_EQ(LightColors::unpack(LightColors::pack({-1.0f, -2.0f, 0.0f})), glm::vec3(0.0f));
  EXPECT_EQ(LightColors::unpack(LightColors::pack(glm::vec3(std::nanf("")))), glm::vec3(0.0f));
}

class RenderLight : public RenderFixture {};

// A grey floor in the dark, lit by one lamp 1.5 m above it.
TEST_F(RenderLight, ALampMakesAPoolThatFallsOffFromItsFoot) {
  eng::SceneTree tree;
  eng::Node& root = tree.root();
  eng::Environment& env = root.add<eng::WorldEnvironment>()->environment;
  env.sky_top_color = env.sky_horizon_color = glm::vec3(0.0f);
  env.ground_bottom_color = env.ground_horizon_color = glm::vec3(0.0f);
  env.ambient_energy = 0.0f;
  env.tonemap_filmic = true;
  add_box(root, {0, -0.5f, 0}, {60, 1, 60}, flat({0.7f, 0.7f, 0.7f}, 0.95f));
  auto* lamp = root.add<eng::OmniLight3D>();
  lamp->set_position({0, 1.5f, 0});
  lamp->color = {1.0f, 0.8f, 0.5f};
  lamp->energy = 3.0f;
  lamp->range = 8.0f;
  auto* cam = add_camera(root, {0, 14, 0}, -90.0f, 0.0f, 60.0f);
  shoot(root, "render_lamp_pool");
  // Outward from the lamp's foot the ground darkens step by step, to nothing past the reach; no
  // flat clipped disc at the middle.
  const float out[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.5f, 6.0f, 7.0f};
  float last = 2.0f;
  for (float d : out) {
    const float l = luma(at(project(*cam, {d, 0, 0}), 1));
    EXPECT_LT(l, last - 0.015f) << "at " << d << " m";
    last = l;
  }
  const glm::vec3 foot = at(project(*cam, {0, 0, 0}), 1);
  EXPECT_LT(std::max({foot.r, foot.g, foot.b}), 0.97f);
  EXPECT_GT(luma(foot), 0.3f);
  EXPECT_LT(luma(at(project(*cam, {8.5f, 0, 0}), 1)), 0.01f);
}

// Sand seen from straight above with the shadow of a tall box, which stands outside the view,
// across it.
struct ShadowedSand {
  eng::SceneTree tree;
  eng::Node& root = tree.root();
  eng::DirectionalLight3D* sun = nullptr;
  ShadowedSand() {
    desert_dusk(root.add<eng::WorldEnvironment>()->environment);
    sun = desert_sun(root);
    add_box(root, {0, -0.5f, 0}, {80, 1, 80}, flat({0.75f, 0.62f, 0.45f}, 0.95f));
    add_box(root, {7, 5, 7}, {2, 10, 2}, flat({0.6f, 0.45f, 0.32f}));
    add_camera(root, {0, 20, 0}, -90.0f, 0.0f, 30.0f);
  }
};

TEST_F(RenderLight, TheSunsShadowEdgeIsSoftWithoutAPixelPattern) {
  ShadowedSand sand;
  shoot(sand.root, "render_shadow_edge", 320, 320);
  float lo = 1.0f, hi = 0.0f, pattern = 0.0f;
  for (int y = 0; y + 1 < height(); y += 2) {
    for (int x = 0; x + 1 < width(); x += 2) {
      const float a = luma(at(x, y, 0)), b = luma(at(x + 1, y, 0));
      const float c = luma(at(x, y + 1, 0)), d = luma(at(x + 1, y + 1, 0));
      lo = std::min(lo, a);
      hi = std::max(hi, a);
      // A 2 x 2 block's chequer: what alternates from pixel to pixel in both directions.
      pattern = std::max(pattern, std::abs(a - b - c + d) * 0.25f);
    }
  }
  EXPECT_LT(lo, 0.75f * hi) << "the shadow lies across the view";
  EXPECT_LT(pattern, 0.012f) << "shade " << lo << " sun " << hi;
}

TEST_F(RenderLight, TheSunlitGroundLightsFacesInTheShade) {
  // The box's west face looks away from the sun; with the sun out, the sand before it throws
  // light onto it.
  auto shaded_face = [this](float sun_energy, const char* name) {
    eng::SceneTree tree;
    eng::Node& root = tree.root();
    desert_dusk(root.add<eng::WorldEnvironment>()->environment);
    desert_sun(root)->energy = sun_energy;
    add_box(root, {0, -0.5f, 0}, {80, 1, 80}, flat({0.75f, 0.62f, 0.45f}, 0.95f));
    add_box(root, {0, 1.5f, 0}, {2, 3, 2}, flat({0.2f, 0.38f, 0.18f}, 0.95f));
    auto* cam = add_camera(root, {-8, 1.5f, 0}, 0.0f, -90.0f);
    shoot(root, name);
    return at(project(*cam, {-1.0f, 1.5f, 0.0f}), 3);
  };
  const glm::vec3 without = shaded_face(0.0f, "render_bounce_no_sun");
  const glm::vec3 with = shaded_face(1.45f, "render_bounce");
  EXPECT_GT(luma(with), luma(without) + 0.02f)
      << "with the sun " << luma(with) << " without " << luma(without);
  EXPECT_GT(with.g, with.b);  // still the face's own green, warmed
}

}  // namespace
