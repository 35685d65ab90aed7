#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/render/nodes.h"
#include "engine/scene/scene_tree.h"
#include "game/player/player.h"
#include "game/player/player_figure.h"
#include "game/sandbox.h"

namespace {

using game::PlayerFigure;

constexpr double DT = eng::SceneTree::PHYSICS_DT;

class PlayerFigureTest : public ::testing::Test, protected GameSandbox {
 protected:
  PlayerFigureTest() : GameSandbox("figure") {}

  void SetUp() override {
    tree_.random().seed(3);
    fig_ = tree_.set_scene(std::make_unique<eng::Node3D>("Main"))->add<PlayerFigure>(*sfx_);
  }
  void TearDown() override { tree_.set_scene(nullptr); }

  // The steps (1-based) of `n` gait updates at speed s in which a footstep played.
  std::vector<int> footsteps(int n, float s) {
    std::vector<int> at;
    for (int i = 1; i <= n; ++i) {
      const std::size_t before = device_.plays.size();
      fig_->_update_anim(DT, s);
      if (device_.plays.size() > before) at.push_back(i);
    }
    return at;
  }

  // The leg's swing divided by sin(phase): the amplitude of the last update.
  float amplitude() const { return fig_->leg_l->rotation().x / std::sin(fig_->anim_time); }

  eng::SceneTree tree_;
  PlayerFigure* fig_ = nullptr;
};

const eng::MeshInstance3D* mesh(const eng::Node* n, const char* name) {
  return dynamic_cast<const eng::MeshInstance3D*>(n->find_child(name));
}

TEST_F(PlayerFigureTest, LimbsHangFromTheirPivotsAndOnlyTheArmsWearSleeves) {
  EXPECT_EQ(fig_->name(), "Model");
  for (eng::Node3D* arm : {fig_->arm_l, fig_->arm_r}) {
    const auto* seg = mesh(arm, "Segment");
    const auto* sleeve = mesh(arm, "Sleeve");
    ASSERT_TRUE(seg && sleeve);
    EXPECT_EQ(seg->mesh, eng::PrimitiveMesh::capsule(0.075f, 0.58f, 12, 4));
    EXPECT_NEAR(seg->position().y, -0.29f, 1e-6f);
    // A tube over the upper 0.42 of the arm, wider than the arm, open where the arm leaves it.
    EXPECT_EQ(sleeve->mesh.kind, eng::PrimitiveMesh::Kind::Cylinder);
    EXPECT_NEAR(sleeve->mesh.height, 0.2436f, 1e-6f);
    EXPECT_GT(std::min(sleeve->mesh.top_radius, sleeve->mesh.bottom_radius), 0.075f);
    EXPECT_NEAR(sleeve->position().y, -0.1218f, 1e-6f);
    const eng::MeshInstance3D* shoulder = mesh(arm, "Shoulder");
    ASSERT_NE(shoulder, nullptr);
    EXPECT_GE(shoulder->mesh.radius, sleeve->mesh.top_radius);  // over the arm's rounded top
    EXPECT_EQ(shoulder->material, sleeve->material);
    EXPECT_EQ(sleeve->material, mesh(fig_->body_pivot, "Torso")->material);  // the shirt
    EXPECT_EQ(seg->material, mesh(fig_->body_pivot, "Head")->material);      // the skin
  }
  for (eng::Node3D* leg : {fig_->leg_l, fig_->leg_r}) {
    EXPECT_EQ(mesh(leg, "Sleeve"), nullptr);
    EXPECT_EQ(mesh(leg, "Segment")->mesh, eng::PrimitiveMesh::capsule(0.075f, 0.8f, 12, 4));
    const auto* shoe = mesh(leg, "Shoe");
    ASSERT_NE(shoe, nullptr);  // the shoes swing with the legs
    EXPECT_EQ(shoe->position(), glm::vec3(0.0f, -0.4f, -0.05f));
  }
  EXPECT_EQ(fig_->arm_l->position(), glm::vec3(-0.3f, 1.4f, 0.0f));
  EXPECT_EQ(fig_->leg_r->position(), glm::vec3(0.12f, 0.82f, 0.0f));
  EXPECT_EQ(mesh(fig_->leg_l, "Segment")->material, mesh(fig_->leg_r, "Segment")->material);

  // Each eye has a material of its own.
  std::vector<const eng::MeshInstance3D*> eyes;
  for (const auto& c : fig_->body_pivot->children())
    if (c->name() == "Eye") eyes.push_back(dynamic_cast<const eng::MeshInstance3D*>(c.get()));
  ASSERT_EQ(eyes.size(), 2u);
  EXPECT_NE(eyes[0]->material, eyes[1]->material);
  EXPECT_EQ(*eyes[0]->material, *eyes[1]->material);
}

TEST_F(PlayerFigureTest, SwingWidensWithSpeedFromItsFloor) {
  struct Case {
    float speed, amplitude, phase_rate;
  };
  for (const Case c :
       {Case{1.0f, 0.2125f, 3.55f}, Case{1.8f, 0.2125f, 4.63f},
        Case{2.8f, 0.85f * 2.8f / 7.2f, 5.98f}, Case{4.2f, 0.85f * 4.2f / 7.2f, 7.87f},
        Case{7.2f, 0.85f, 11.92f}, Case{10.0f, 0.85f, 15.7f}}) {
    SCOPED_TRACE(c.speed);
    fig_->anim_time = 0.0f;
    fig_->_update_anim(DT, c.speed);
    EXPECT_NEAR(fig_->anim_time, c.phase_rate * DT, 1e-5);
    EXPECT_NEAR(amplitude(), c.amplitude, 1e-4f);
    // Each arm moves with the opposite leg; the body bobs and rolls with the phase.
    const float swing = fig_->leg_l->rotation().x;
    EXPECT_FLOAT_EQ(fig_->leg_r->rotation().x, -swing);
    EXPECT_FLOAT_EQ(fig_->arm_l->rotation().x, -0.75f * swing);
    EXPECT_FLOAT_EQ(fig_->arm_r->rotation().x, 0.75f * swing);
    EXPECT_FLOAT_EQ(fig_->body_pivot->position().y, std::fabs(std::sin(fig_->anim_time)) * 0.045f);
    EXPECT_FLOAT_EQ(fig_->body_pivot->rotation().z, std::sin(fig_->anim_time) * 0.02f);
  }
}

TEST_F(PlayerFigureTest, AFootstepEveryTwoPointOneMetresStartingAtOnce) {
  // At 4 m/s a step covers 1/15 m: the timer of 2.1 runs out in the 32nd step after each reset.
  EXPECT_EQ(footsteps(70, 4.0f), (std::vector<int>{1, 33, 65}));
  for (const auto& p : device_.plays) {
    EXPECT_EQ(eng::RecordingAudioDevice::stem(p), "step");
    EXPECT_GE(p.pitch, 0.85f);
    EXPECT_LE(p.pitch, 1.15f);
    EXPECT_FLOAT_EQ(p.gain_db, -12.0f);
  }
  EXPECT_NE(device_.plays[0].pitch, device_.plays[1].pitch);  // a fresh pitch each time

  // Standing keeps the rest of the distance: the next footstep comes after it, not at once.
  const float left = fig_->step_timer;
  EXPECT_TRUE(footsteps(30, 0.0f).empty());
  EXPECT_FLOAT_EQ(fig_->step_timer, left);
  const int needed = int(std::ceil(left / (4.0f / 60.0f)));
  EXPECT_EQ(footsteps(needed, 4.0f), (std::vector<int>{needed}));
}

TEST_F(PlayerFigureTest, AtThreeTenthsOrLessTheFigureSettlesToRest) {
  for (int i = 0; i < 10; ++i) fig_->_update_anim(DT, 4.2f);
  const float phase = fig_->anim_time;
  const float timer = fig_->step_timer;
  const float leg = fig_->leg_l->rotation().x, arm = fig_->arm_r->rotation().x;
  const float bob = fig_->body_pivot->position().y, roll = fig_->body_pivot->rotation().z;
  const std::size_t sounds = device_.plays.size();

  fig_->_update_anim(DT, 0.3f);  // exactly 0.3 stands
  const float keep = 1.0f - float(DT) * 8.0f;
  EXPECT_FLOAT_EQ(fig_->leg_l->rotation().x, leg * keep);
  EXPECT_FLOAT_EQ(fig_->arm_r->rotation().x, arm * keep);
  EXPECT_FLOAT_EQ(fig_->body_pivot->position().y, bob * keep);
  EXPECT_FLOAT_EQ(fig_->body_pivot->rotation().z, roll * keep);
  EXPECT_FLOAT_EQ(fig_->anim_time, phase);
  EXPECT_FLOAT_EQ(fig_->step_timer, timer);
  for (int i = 0; i < 120; ++i) fig_->_update_anim(DT, 0.0f);
  EXPECT_NEAR(fig_->leg_l->rotation().x, 0.0f, 1e-6f);
  EXPECT_NEAR(fig_->body_pivot->position().y, 0.0f, 1e-6f);
  EXPECT_EQ(device_.plays.size(), sounds);
  // The gait never turns the figure itself.
  EXPECT_FLOAT_EQ(fig_->rotation().y, 0.0f);
}

// The poses over the gait, stepped as the controller steps them: gait first, then pose.
class PlayerPoseTest : public PlayerFigureTest {
 protected:
  void step(int n, bool on_floor, float s) {
    for (int i = 0; i < n; ++i) {
      fig_->_update_anim(DT, s);
      fig_->_update_pose(DT, on_floor, s);
    }
  }
  float chest() const {
    return static_cast<const eng::Node3D*>(fig_->body_pivot->find_child("Torso"))->scale().y;
  }
  float hips() const { return fig_->body_pivot->position().y; }
  float lean() const { return fig_->body_pivot->rotation().x; }
  float legs_apart() const { return fig_->leg_l->rotation().x - fig_->leg_r->rotation().x; }
};

TEST_F(PlayerPoseTest, StandingHeBreathesOnceEveryPeriodAndWalkingHeDoesNot) {
  step(240, true, 0.0f);  // the breath fades in
  float lo = 10.0f, hi = 0.0f;
  std::vector<float> chest_at;
  const int period = int(std::lround(PlayerFigure::BREATH_PERIOD / DT));
  for (int i = 0; i < period; ++i) {
    step(1, true, 0.0f);
    lo = std::min(lo, chest());
    hi = std::max(hi, chest());
    chest_at.push_back(chest());
  }
  EXPECT_GT(hi - lo, 0.012f) << "the chest rises and falls";
  EXPECT_LT(hi - lo, 0.04f) << "a breath, not a gasp";
  step(period, true, 0.0f);
  EXPECT_NEAR(chest(), chest_at.back(), 1e-4f) << "one breath a period";
  EXPECT_NEAR(hips(), 0.0f, 1e-6f) << "the soles stay on the ground";

  step(90, true, 4.2f);
  EXPECT_NEAR(chest(), 1.0f, 2e-4f) << "walking, the breath has faded";
  EXPECT_NEAR(fig_->idle, 0.0f, 1e-3f);
}

TEST_F(PlayerPoseTest, HeCrouchesIntoAJumpTucksInTheAirAndGivesOnLanding) {
  step(60, true, 0.0f);
  fig_->crouch_into_jump();
  step(1, false, 0.0f);
  // The crouch: legs apart fore and aft, hips down by as much as that shortens them, leaning in.
  const float split = legs_apart();
  EXPECT_GT(split, 0.5f);
  EXPECT_LT(hips(), -0.05f);
  EXPECT_LT(lean(), -0.1f) << "toward the face, which looks along the figure's local -z";
  EXPECT_LT(fig_->arm_l->rotation().x, -0.3f) << "arms swung back for the spring";

  step(24, false, 0.0f);  // near the top of the jump
  EXPECT_LT(fig_->crouch, 0.05f);
  EXPECT_GT(fig_->air, 0.8f);
  EXPECT_GT(fig_->leg_l->rotation().x, 0.25f) << "the leading leg tucked";
  EXPECT_GT(fig_->arm_r->rotation().z, 0.3f) << "arms out for balance";
  EXPECT_LT(fig_->arm_l->rotation().z, -0.3f);

  fig_->land(game::Player::JUMP);
  step(1, true, 0.0f);
  EXPECT_LT(hips(), -0.06f) << "the give at the knees";
  EXPECT_LT(lean(), -0.1f);
  EXPECT_NEAR(fig_->air, 0.0f, 1e-6f);
  const float deepest = hips();

  step(60, true, 0.0f);
  EXPECT_GT(hips(), deepest * 0.1f) << "up again within a second";
  EXPECT_NEAR(lean(), 0.0f, 0.02f);
}

TEST_F(PlayerPoseTest, ASmallDropGivesLessThanAFullFall) {
  fig_->land(1.0f);
  step(1, true, 0.0f);
  const float soft = hips();
  fig_->landing = 0.0f;
  step(120, true, 0.0f);
  fig_->land(12.0f);
  step(1, true, 0.0f);
  EXPECT_LT(soft, 0.0f);
  EXPECT_LT(hips(), soft);
}

}  // namespace
