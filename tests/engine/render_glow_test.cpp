#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "engine/render/internal/glow_pass.h"
#include "engine/render/nodes.h"
#include "render_fixture.h"

namespace {

using eng::Node;

eng::MaterialRef glowing(const glm::vec3& color, float energy) {
  auto m = std::make_shared<eng::Material>();
  m->albedo = glm::vec4(color, 1.0f);
  m->emission_enabled = true;
  m->emission = color;
  m->emission_energy = energy;
  m->roughness = 0.4f;
  return m;
}

eng::MeshInstance3D* add_ball(Node& parent, const glm::vec3& pos, float radius,
                              eng::MaterialRef material) {
  auto* b = parent.add<eng::MeshInstance3D>();
  b->mesh = eng::PrimitiveMesh::sphere(radius, 2.0f * radius, 12, 6);
  b->material = std::move(material);
  b->set_position(pos);
  return b;
}

class RenderGlow : public RenderFixture {};

// A dusk yard with a dark wall: a flame hangs before it, a lit window sits on it, and a second
// flame hides behind a pillar in front of the wall.
struct GlowYard {
  eng::SceneTree tree;
  Node& root = tree.root();
  eng::Camera3D* camera = nullptr;
  const glm::vec3 flame{-1.5f, 1.6f, 0.6f};
  const glm::vec3 window{1.5f, 1.6f, 0.06f};  // its middle, 0.06 out from the wall
  const glm::vec3 hidden{0.0f, 1.0f, 0.5f};

  GlowYard() {
    desert_dusk(root.add<eng::WorldEnvironment>()->environment);
    add_box(root, {0, -0.5f, 0}, {40, 1, 40}, flat({0.3f, 0.25f, 0.2f}, 0.95f));
    add_box(root, {0, 2, -0.5f}, {8, 4, 1}, flat({0.25f, 0.2f, 0.16f}, 0.95f));
    add_ball(root, flame, 0.25f, glowing({1.0f, 0.62f, 0.2f}, 3.0f));
    add_box(root, window, {0.9f, 1.0f, 0.08f}, glowing({1.0f, 0.75f, 0.35f}, 1.1f));
    add_ball(root, hidden, 0.25f, glowing({1.0f, 0.62f, 0.2f}, 3.0f));
    add_box(root, {0, 1.0f, 1.5f}, {1.2f, 2.0f, 0.3f}, flat({0.25f, 0.2f, 0.16f}, 0.95f));
    camera = add_camera(root, {0, 1.6f, 6.0f}, 0.0f);
  }
};

TEST_F(RenderGlow, GlowingThingsLightTheirSurroundingsOnlyWhenTheSettingIsOn) {
  GlowYard yard;
  renderer().settings.glow = false;
  shoot(yard.root, "render_glow_off");
  EXPECT_EQ(renderer().stats().glows, 0);
  const auto point = [&](const glm::vec3& p) { return project(*yard.camera, p); };
  struct Spot {
    const char* what;
    glm::vec3 where;
  };
  // Just outside the flame and the window; their middles, far from both, and the pillar in
  // front of the hidden flame.
  const Spot spots[] = {{"beside the flame", yard.flame + glm::vec3(0.4f, 0, 0)},
                        {"above the flame", yard.flame + glm::vec3(0, 0.4f, 0)},
                        {"beside the window", yard.window + glm::vec3(0.55f, 0, -0.05f)},
                        {"the flame", yard.flame},
                        {"the window", yard.window + glm::vec3(0, 0, 0.04f)},
                        {"far off", {3.5f, 3.2f, 0.0f}},
                        {"on the pillar", {0.0f, 1.3f, 1.65f}}};
  glm::vec3 off[std::size(spots)];
  for (std::size_t i = 0; i < std::size(spots); ++i) off[i] = at(point(spots[i].where), 1);

  renderer().settings.glow = true;
  shoot(yard.root, "render_glow_on");
  // The flame, the window and the hidden flame each throw one; the frame is one draw more.
  EXPECT_EQ(renderer().stats().glows, 3);
  for (std::size_t i = 0; i < std::size(spots); ++i) {
    SCOPED_TRACE(spots[i].what);
    const glm::vec3 on = at(point(spots[i].where), 1);
    const float gain = luma(on) - luma(off[i]);
    if (i < 3) {
      EXPECT_GT(gain, 0.04f);
      EXPECT_GT(on.r - off[i].r, on.b - off[i].b) << "a warm glow";
      EXPECT_LT(luma(on), 0.97f) << "not white";
    } else {
      // Over the glowing surface itself, far away, and where something stands in front of the
      // glowing thing, nothing changes.
      EXPECT_NEAR(gain, 0.0f, 2.5f / 255.0f);
    }
  }
}

TEST_F(RenderGlow, GlowFollowsTheRenderScale) {
  GlowYard yard;
  renderer().settings.render_scale = 0.5f;
  renderer().settings.glow = false;
  shoot(yard.root, "render_glow_half_off");
  const glm::vec2 beside = project(*yard.camera, yard.flame + glm::vec3(0.4f, 0, 0));
  const glm::vec3 off = at(beside, 1);
  renderer().settings.glow = true;
  shoot(yard.root, "render_glow_half_on");
  EXPECT_EQ(renderer().stats().scene_width, 320);
  EXPECT_GT(luma(at(beside, 1)) - luma(off), 0.04f);
}

// The halos' shapes from the surfaces' boxes, without GL.
TEST(RenderGlowShapes, RoundLongAndFlatThingsTakeTheirOwnHalo) {
  eng::SceneTree tree;
  Node& root = tree.root();
  eng::Camera3D* camera = add_camera(root, {0, 1.5f, 8.0f}, 0.0f);
  const auto fire = glowing({1.0f, 0.62f, 0.2f}, 3.0f);
  add_ball(root, {-2, 1.5f, 0}, 0.2f, fire);
  // A beam's rod: a thin cylinder stretched to 4 m and laid along x.
  auto* rod = root.add<eng::MeshInstance3D>();
  rod->mesh = eng::PrimitiveMesh::cylinder(0.1f, 0.1f, 1.0f, 6, 1);
  rod->material = glowing({0.6f, 0.9f, 1.0f}, 2.5f);
  rod->set_position({0, 0.5f, 0});
  rod->set_rotation({0, 0, glm::radians(90.0f)});
  rod->set_scale({1, 4, 1});
  add_box(root, {2, 1.5f, 0}, {0.9f, 1.0f, 0.08f}, glowing({1.0f, 0.75f, 0.35f}, 1.1f));
  // Not glowing, glowing with no energy, and glowing behind the camera: no halo.
  add_box(root, {0, 3, 0}, {1, 1, 1}, flat({1, 1, 1}));
  add_ball(root, {0, 3, 0}, 0.2f, glowing({1, 1, 1}, 0.0f));
  add_ball(root, {0, 1.5f, 20}, 0.2f, fire);

  eng::SceneCollector collector;
  eng::FrameScene scene;
  collector.collect(root, scene);
  const auto m = eng::camera_matrices(*camera, 16.0f / 9.0f);
  eng::GlowFrame frame;
  eng::ColorGrade grade;
  grade.filmic = true;
  frame.gather(scene, collector.meshes(), collector.materials(), m.view_proj, m.eye, grade, 0.0f);
  ASSERT_EQ(frame.halos.size(), 3u);

  const eng::GlowHalo& ball = frame.halos[0];
  EXPECT_FALSE(ball.flat);
  EXPECT_NEAR(ball.width, 0.2f, 1e-4f);
  EXPECT_NEAR(ball.along, 0.0f, 1e-4f);
  EXPECT_GT(ball.color.r, ball.color.g);
  EXPECT_GT(ball.color.g, ball.color.b);
  EXPECT_LT(ball.color.r, 0.6f) << "a soft glow, far from white";

  const eng::GlowHalo& beam = frame.halos[1];
  EXPECT_FALSE(beam.flat);
  EXPECT_NEAR(std::abs(beam.axis.x), 1.0f, 1e-4f);
  EXPECT_NEAR(beam.along, 2.0f - 0.1f, 1e-3f);
  EXPECT_NEAR(beam.width, 0.1f, 1e-3f);
  EXPECT_GT(beam.color.b, beam.color.r);

  const eng::GlowHalo& pane = frame.halos[2];
  EXPECT_TRUE(pane.flat);
  EXPECT_NEAR(pane.along, 0.5f, 1e-4f);
  EXPECT_NEAR(pane.width, 0.45f, 1e-4f);
  EXPECT_NEAR(std::abs(glm::dot(pane.axis, pane.across)), 0.0f, 1e-4f);
  EXPECT_NEAR(std::abs(glm::dot(glm::cross(pane.axis, pane.across), {0, 0, 1})), 1.0f, 1e-4f)
      << "in the window's own plane";
  for (const eng::GlowHalo& h : frame.halos) EXPECT_GT(h.reach, 0.25f);
}

}  // namespace
