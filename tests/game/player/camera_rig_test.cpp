#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/gtc/constants.hpp>
#include <glm/mat4x4.hpp>

#include "engine/render/nodes.h"
#include "engine/scene/scene_tree.h"
#include "game/player/camera_rig.h"
#include "game/player/player_world_fixture.h"

namespace {

using game::CameraRig;
using namespace player_world_test;

constexpr float DT = float(eng::SceneTree::PHYSICS_DT);

TEST(CameraRig, BuildsBoomAndCameraAndIsTheActiveView) {
  CameraRig rig;
  EXPECT_EQ(rig.name(), "CameraRig");
  auto* cam = rig.find_as<eng::Camera3D>("Boom/Camera");
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(rig.get_camera(), cam);
  EXPECT_EQ(rig.spring, rig.find("Boom"));
  EXPECT_TRUE(cam->current);
  EXPECT_FLOAT_EQ(cam->fov_deg, 70.0f);
  EXPECT_FLOAT_EQ(cam->near_plane, 0.08f);
  EXPECT_FLOAT_EQ(cam->far_plane, 260.0f);
  EXPECT_EQ(cam->position(), glm::vec3(0.0f, 0.0f, 4.4f));
  EXPECT_FLOAT_EQ(rig.pitch, -0.16f);
  EXPECT_FLOAT_EQ(rig.yaw, 0.0f);
}

TEST(CameraRig, LookDragTurnsAndTiltsWithinTheLimits) {
  struct Case {
    const char* what;
    float sensitivity;
    bool invert;
    glm::vec2 drag;
    float yaw, pitch;
  };
  const Case cases[] = {
      {"100 px right", 1.0f, false, {100.0f, 0.0f}, -0.42f, -0.16f},
      {"100 px down", 1.0f, false, {0.0f, 100.0f}, 0.0f, -0.48f},
      {"inverted, 100 px down", 1.0f, true, {0.0f, 100.0f}, 0.0f, 0.16f},
      {"sensitivity 2", 2.0f, false, {50.0f, -50.0f}, -0.42f, 0.16f},
      {"far down", 1.0f, false, {0.0f, 5000.0f}, 0.0f, CameraRig::PITCH_MIN},
      {"far up", 1.0f, false, {0.0f, -5000.0f}, 0.0f, CameraRig::PITCH_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CameraRig rig;
    rig.sensitivity = c.sensitivity;
    rig.invert_y = c.invert;
    rig.apply_look(c.drag);
    EXPECT_NEAR(rig.yaw, c.yaw, 1e-6f);
    EXPECT_NEAR(rig.pitch, c.pitch, 1e-6f);
  }
  EXPECT_NEAR(double(CameraRig::PITCH_MIN), -62.0 * glm::pi<double>() / 180.0, 1e-6);
  EXPECT_NEAR(double(CameraRig::PITCH_MAX), 48.0 * glm::pi<double>() / 180.0, 1e-6);

  // At the limit more drag changes nothing, and dragging back leaves it at once.
  CameraRig rig;
  rig.apply_look({0.0f, 5000.0f});
  rig.apply_look({0.0f, 300.0f});
  EXPECT_FLOAT_EQ(rig.pitch, CameraRig::PITCH_MIN);
  rig.apply_look({0.0f, -10.0f});
  EXPECT_NEAR(rig.pitch, CameraRig::PITCH_MIN + 0.032f, 1e-6f);
  // Yaw is neither clamped nor wrapped within a thousand radians; set_yaw leaves the pitch alone.
  rig.apply_look({-3000.0f, 0.0f});
  EXPECT_NEAR(rig.yaw, 12.6f, 1e-4f);
  // A drag that is no number turns nothing; a huge one leaves the same view a few turns nearer.
  for (float bad : {NAN, INFINITY, -INFINITY}) {
    rig.apply_look({bad, 0.0f});
    rig.apply_look({0.0f, bad});
    EXPECT_NEAR(rig.yaw, 12.6f, 1e-4f) << bad;
    EXPECT_NEAR(rig.pitch, CameraRig::PITCH_MIN + 0.032f, 1e-6f) << bad;
  }
  rig.apply_look({-1e6f, 0.0f});
  EXPECT_LE(std::abs(rig.yaw), glm::pi<float>());
  EXPECT_NEAR(std::remainder(rig.yaw - (12.6f + 4200.0f), glm::two_pi<float>()), 0.0f, 2e-2f);
  rig.set_yaw(-7.0f);
  EXPECT_FLOAT_EQ(rig.yaw, -7.0f);
  EXPECT_NEAR(rig.pitch, CameraRig::PITCH_MIN + 0.032f, 1e-6f);
}

// A rig following a bare marker in a tree without physics: the boom stays at full length.
class LoneRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.random().seed(5);
    auto* scene = tree_.set_scene(std::make_unique<eng::Node3D>("Main"));
    target_ = scene->add<eng::Node3D>("Target");
    target_->set_position({3.0f, 0.0f, -2.0f});
    rig_ = scene->add<CameraRig>();
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) tree_.step_physics();
  }
  eng::SceneTree tree_;
  eng::Node3D* target_ = nullptr;
  CameraRig* rig_ = nullptr;
};

TEST_F(LoneRigTest, WithoutATargetTheRigRests) {
  rig_->set_yaw(1.0f);
  rig_->shake(1.0f);
  step(10);
  EXPECT_EQ(rig_->position(), glm::vec3(0.0f));
  EXPECT_FLOAT_EQ(rig_->rotation().y, 0.0f);
  EXPECT_FLOAT_EQ(rig_->shake_level, 1.0f);
  EXPECT_FLOAT_EQ(rig_->get_camera()->h_offset, 0.0f);
}

TEST_F(LoneRigTest, GlidesToThePointAboveTheTargetAndAppliesYawAndPitch) {
  rig_->set_target(target_);
  const glm::vec3 goal = target_->position() + glm::vec3(0.0f, 1.55f, 0.0f);
  step();
  EXPECT_TRUE(Near(rig_->position(), goal / 6.0f, 1e-5f));  // never snapped
  step(9);
  // Ten steps close 1 - (5/6)^10 of the gap.
  EXPECT_NEAR(glm::distance(rig_->position(), goal),
              std::pow(5.0f / 6.0f, 10.0f) * glm::length(goal), 1e-4f);
  step(200);

  const float yaw = 0.7f;
  rig_->set_yaw(yaw);
  rig_->apply_look({0.0f, 50.0f});
  const float p = rig_->pitch;
  step();
  const glm::mat4 cam = rig_->get_camera()->global_transform();
  const glm::vec3 dir(std::sin(yaw) * std::cos(p), -std::sin(p), std::cos(yaw) * std::cos(p));
  EXPECT_TRUE(Near(glm::vec3(cam[3]), goal + 4.4f * dir, 1e-4f));
  EXPECT_TRUE(Near(-glm::normalize(glm::vec3(cam[2])), -dir, 1e-5f));  // looks at the pivot
  // At the initial pitch the camera stands about 0.70 above the pivot and 4.34 behind it.
  rig_->set_yaw(0.0f);
  rig_->pitch = -0.16f;
  step();
  const glm::vec3 rel = rig_->get_camera()->global_position() - rig_->global_position();
  EXPECT_NEAR(rel.y, 0.70f, 0.005f);
  EXPECT_NEAR(rel.z, 4.34f, 0.005f);
}

TEST_F(LoneRigTest, ShakeJittersThePictureAndFadesInHalfASecond) {
  rig_->set_target(target_);
  rig_->shake();
  EXPECT_FLOAT_EQ(rig_->shake_level, 1.0f);
  float widest = 0.0f;
  for (int i = 1; i <= 30; ++i) {
    step();
    const float level = std::max(0.0f, 1.0f - 2.0f * DT * float(i));
    ASSERT_NEAR(rig_->shake_level, level, 1e-5f);
    const eng::Camera3D* cam = rig_->get_camera();
    ASSERT_LE(std::fabs(cam->h_offset), level * 0.06f + 1e-6f);
    ASSERT_LE(std::fabs(cam->v_offset), level * 0.06f + 1e-6f);
    if (i == 15) rig_->shake(0.3f);  // weaker than the 0.5 left: no change
    widest = std::max({widest, std::fabs(cam->h_offset), std::fabs(cam->v_offset)});
  }
  EXPECT_GT(widest, 0.02f);  // it really jitters
  EXPECT_NEAR(rig_->shake_level, 0.0f, 1e-5f);
  step();
  EXPECT_FLOAT_EQ(rig_->shake_level, 0.0f);
  EXPECT_FLOAT_EQ(rig_->get_camera()->h_offset, 0.0f);
  EXPECT_FLOAT_EQ(rig_->get_camera()->v_offset, 0.0f);
}

// --- in the world ---------------------------------------------------------------------------

class CameraRigWorldTest : public PlayerWorldFixture {};

TEST_F(CameraRigWorldTest, TheBoomShortensBeforeAHouseWallButNeverForThePlayer) {
  // Out on the plaza the sweep starts inside the player's own capsule and still runs free.
  stand_at({-2.0f, 0.5f, -2.0f});
  step(120);
  EXPECT_FLOAT_EQ(rig_->spring->free_length(), 4.4f);
  EXPECT_EQ(rig_->get_camera()->position(), glm::vec3(0.0f, 0.0f, 4.4f));

  // With its back to house 3 and the boom pointing at the wall, 1.5 m in front of it.
  auto* house = world_->find_as<eng::Node3D>("House3");
  ASSERT_NE(house, nullptr);
  const glm::mat4 g = house->global_transform();
  const glm::vec3 into = glm::normalize(glm::vec3(g[2]));
  const float gap = 1.5f;
  stand_at(glm::vec3(g * glm::vec4(0.0f, 0.5f, -2.7f - gap, 1.0f)));
  rig_->set_yaw(std::atan2(into.x, into.z));
  step(120);
  // Straight back at the user's pitch the sphere touches when its centre is 0.28 from the wall;
  // then the 0.12 margin comes off.
  const float touch = (gap - 0.28f) / std::cos(0.16f);
  EXPECT_NEAR(rig_->spring->free_length_for({rig_->pitch, 0.0f, 0.0f}, 0.0f), touch - 0.12f, 0.02f);
  // So little room lifts the camera and leans it round his shoulder, where the boom runs longer;
  // it stays on the boom's line, in front of the wall.
  const float free = rig_->spring->free_length();
  EXPECT_GT(free, touch);
  EXPECT_LT(rig_->frame_rise, -0.3f);
  EXPECT_GT(std::abs(rig_->frame_lean), 0.3f);
  const glm::vec3 line(rig_->spring->lean, 0.0f, rig_->spring->length);
  EXPECT_TRUE(Near(rig_->get_camera()->position(), line * (free / glm::length(line)), 1e-4f));
  const glm::vec3 cam_local =
      glm::vec3(glm::inverse(g) * glm::vec4(rig_->get_camera()->global_position(), 1.0f));
  EXPECT_LT(cam_local.z, -2.7f - 0.27f);  // in front of the wall by the sphere's radius
  EXPECT_GT(rig_->get_camera()->global_position().y, pos().y + 1.55f + 0.7f);  // above the pitch's

  // Turned away from the wall the framing eases back to the user's view, the boom whole.
  rig_->set_yaw(rig_->yaw + glm::pi<float>());
  step(120);
  EXPECT_NEAR(rig_->spring->free_length(), 4.4f, 0.01f);
  EXPECT_NEAR(rig_->frame_rise, 0.0f, 0.01f);
  EXPECT_NEAR(rig_->frame_lean, 0.0f, 0.01f);
}

TEST_F(CameraRigWorldTest, AfterATeleportTheCameraGlidesAfterThePlayer) {
  stand_at({0.0f, 0.5f, 0.0f});
  step(120);
  const glm::vec3 before = rig_->global_position();
  player_->teleport(pos() + glm::vec3(6.0f, 0.0f, -3.0f));
  step();
  const glm::vec3 goal = pos() + glm::vec3(0.0f, 1.55f, 0.0f);
  EXPECT_TRUE(Near(rig_->global_position(), before + (goal - before) / 6.0f, 1e-3f));
  step(9);
  EXPECT_NEAR(glm::distance(rig_->global_position(), goal),
              std::pow(5.0f / 6.0f, 10.0f) * glm::distance(before, goal), 2e-3f);
}

}  // namespace
