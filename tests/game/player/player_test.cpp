#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>

#include "game/player/player_figure.h"
#include "game/player/player_world_fixture.h"

namespace {

using namespace player_world_test;
using game::Player;

constexpr float DT = float(eng::SceneTree::PHYSICS_DT);

class PlayerTest : public PlayerWorldFixture {
 protected:
  float figure_yaw() const { return player_->model->rotation().y; }
};

// The shortest signed turn from a to b.
float arc(float a, float b) { return std::remainder(b - a, glm::two_pi<float>()); }

TEST_F(PlayerTest, IsAnUprightCapsuleOnLayerTwoMeetingLayerOne) {
  EXPECT_EQ(player_->name(), "Adam");
  EXPECT_EQ(player_->collision_layer, game::LAYER_PLAYER);
  EXPECT_EQ(player_->collision_mask, game::LAYER_WORLD);
  EXPECT_FLOAT_EQ(player_->floor_max_angle, 0.8726646259971648f);
  const auto& shapes = player_->shapes();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0]->shape, eng::Shape::capsule(0.34f, 1.72f));
  EXPECT_EQ(shapes[0]->position(), glm::vec3(0.0f, 0.86f, 0.0f));
  EXPECT_EQ(player_->find("Model"), player_->model);
  // A fresh body takes its place at creation as its spawn point.
  game::Player fresh(*sfx_);
  EXPECT_EQ(fresh.spawn_point, glm::vec3(0.0f));
}

TEST_F(PlayerTest, AfterNewGameTheBodyFallsToTheGroundAndLandsOnce) {
  // The fixture placed it as New game does: at the drop point above the spawn, facing north.
  EXPECT_EQ(player_->spawn_point, SPAWN);
  EXPECT_FLOAT_EQ(figure_yaw(), glm::pi<float>());
  step(10);
  EXPECT_LT(pos().y, SPAWN.y);
  EXPECT_GT(pos().y, 0.1f);  // still falling
  EXPECT_TRUE(take_sounds().empty());
  step(110);
  EXPECT_NEAR(pos().y, game::spawn::GROUND.y, 0.005f);
  EXPECT_FLOAT_EQ(pos().x, game::spawn::GROUND.x);  // straight down onto the spot
  EXPECT_FLOAT_EQ(pos().z, game::spawn::GROUND.z);
  EXPECT_TRUE(player_->is_on_floor());
  EXPECT_EQ(player_->velocity, glm::vec3(0.0f));
  ASSERT_EQ(plays().size(), 1u);
  EXPECT_EQ(eng::RecordingAudioDevice::stem(plays()[0]), "land");
  EXPECT_GE(plays()[0].pitch, 0.9f);
  EXPECT_LE(plays()[0].pitch, 1.05f);
  EXPECT_FLOAT_EQ(plays()[0].gain_db, -8.0f);
  // Standing still: heading and figure stay where the teleport put them.
  EXPECT_FLOAT_EQ(player_->facing_yaw, glm::pi<float>());
  EXPECT_FLOAT_EQ(figure_yaw(), glm::pi<float>());
}

TEST_F(PlayerTest, StandingOnThePlazaRestsOnTheGroundNotOnThePaint) {
  stand_at({-2.0f, 1.0f, -1.0f});
  EXPECT_NEAR(pos().y, 0.0f, 0.005f);  // the plaza's face, 0.09 up, has no collider
  const glm::vec3 rest = pos();
  step(60);
  EXPECT_EQ(pos(), rest);
  EXPECT_FLOAT_EQ(player_->speed_now, 0.0f);
}

TEST_F(PlayerTest, SpeedFollowsTheStickUpToTheTargetSpeed) {
  struct Case {
    const char* what;
    glm::vec2 stick;
    bool run, water;
    float speed;
  };
  const Case cases[] = {
      {"straight ahead", {0.0f, -1.0f}, false, false, 4.2f},
      {"full diagonal", {1.0f, -1.0f}, false, false, 4.2f},
      {"over-long", {3.0f, 0.0f}, false, false, 4.2f},
      {"half", {-0.5f, 0.0f}, false, false, 2.1f},
      {"a touch", {0.0f, 0.04f}, false, false, 0.168f},
      {"running", {0.0f, -1.0f}, true, false, 7.2f},
      {"running diagonal", {-1.0f, -1.0f}, true, false, 7.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stand_at({0.0f, 0.5f, 0.0f});
    player_->input_dir = c.stick;
    player_->run_held = c.run;
    step(2);  // on its way
    const glm::vec3 from = pos();
    step(30);
    glm::vec3 moved = pos() - from;
    EXPECT_NEAR(moved.y, 0.0f, 1e-3f);
    moved.y = 0.0f;
    EXPECT_NEAR(glm::length(moved), c.speed * 30.0f * DT, 1e-3f);
    EXPECT_NEAR(player_->speed_now, c.speed, 1e-4f);
    player_->input_dir = glm::vec2(0.0f);
    player_->run_held = false;
  }
}

TEST_F(PlayerTest, TheStickSteersByTheYawTheRigAppliedInThePreviousStep) {
  stand_at({0.0f, 0.5f, 0.0f});
  const float yaw = 0.9f;
  rig_->set_yaw(yaw);
  player_->input_dir = {0.0f, -1.0f};
  step();  // the player moves by the old yaw 0, then the rig turns
  EXPECT_FLOAT_EQ(player_->facing_yaw, glm::pi<float>());
  const glm::vec3 from = pos();
  step(20);
  glm::vec3 moved = pos() - from;
  moved.y = 0.0f;
  // Stick up runs along the camera's horizontal view, which is (-sin yaw, -cos yaw).
  EXPECT_TRUE(Near(glm::normalize(moved), {-std::sin(yaw), 0.0f, -std::cos(yaw)}, 1e-4f));
  EXPECT_NEAR(arc(player_->facing_yaw, yaw + glm::pi<float>()), 0.0f, 1e-5f);

  // Stick right runs toward the camera's right.
  player_->input_dir = {1.0f, 0.0f};
  step();
  const glm::vec3 from_right = pos();
  step(20);
  moved = pos() - from_right;
  moved.y = 0.0f;
  EXPECT_TRUE(Near(glm::normalize(moved), {std::cos(yaw), 0.0f, -std::sin(yaw)}, 1e-4f));
}

TEST_F(PlayerTest, HeadingTurnsWithTheStickAndTheFigureEasesAlongTheShorterArc) {
  stand_at({0.0f, 0.5f, 0.0f}, 3.0f);
  EXPECT_FLOAT_EQ(figure_yaw(), 3.0f);
  // A heading of -3.0 lies 0.28 away across the back, not 6 the long way round.
  player_->input_dir = {std::sin(-3.0f), std::cos(-3.0f)};
  step();
  EXPECT_NEAR(player_->facing_yaw, -3.0f, 1e-5f);
  const float gap = glm::two_pi<float>() - 6.0f;
  EXPECT_NEAR(arc(3.0f, figure_yaw()), 0.2f * gap, 1e-5f);
  step(60);
  EXPECT_NEAR(arc(figure_yaw(), -3.0f), 0.0f, 1e-4f);

  // A deflection of 0.05 or less moves the body but keeps the heading.
  player_->input_dir = {0.05f, 0.0f};
  const glm::vec3 from = pos();
  step(30);
  EXPECT_GT(glm::distance(pos(), from), 0.05f * 4.2f * 30.0f * DT * 0.99f);
  EXPECT_NEAR(player_->facing_yaw, -3.0f, 1e-5f);
  player_->input_dir = {};
  step(30);
  EXPECT_NEAR(player_->facing_yaw, -3.0f, 1e-5f);

  // teleport without a yaw turns the figure to 0 at once.
  player_->teleport(pos());
  EXPECT_FLOAT_EQ(player_->facing_yaw, 0.0f);
  EXPECT_FLOAT_EQ(figure_yaw(), 0.0f);
}

TEST_F(PlayerTest, WalkingIntoAHouseSlidesAlongItsFront) {
  // House 3 at 105 degrees stands alone on the ring; its front is its local -z side.
  auto* house = world_->find_as<eng::Node3D>("House3");
  ASSERT_NE(house, nullptr);
  const glm::mat4 g = house->global_transform();
  const glm::mat4 inv = glm::inverse(g);
  auto local = [&](const glm::vec3& p) { return glm::vec3(inv * glm::vec4(p, 1.0f)); };
  const glm::vec3 along = glm::normalize(glm::vec3(g[0]));
  const glm::vec3 into = glm::normalize(glm::vec3(g[2]));  // toward the house's back

  stand_at(glm::vec3(g * glm::vec4(-1.5f, 0.5f, -2.7f - 1.0f, 1.0f)));
  const glm::vec3 start = local(pos());
  player_->input_dir = stick_toward(glm::normalize(into + along));
  for (int i = 0; i < 60; ++i) {
    step();
    // The capsule never enters the wall.
    ASSERT_LE(local(pos()).z, -2.7f - 0.34f + 0.01f) << "step " << i;
    // The velocity is what was asked for, not what the wall let through.
    ASSERT_NEAR(glm::length(glm::vec2(player_->velocity.x, player_->velocity.z)), 4.2f, 1e-4f);
  }
  const glm::vec3 end = local(pos());
  EXPECT_NEAR(end.z, -2.7f - 0.34f, 0.02f);  // against the front
  // Along the wall it keeps the share of the walk that runs parallel to it.
  EXPECT_NEAR(end.x - start.x, 4.2f * std::sqrt(0.5f), 0.3f);
}

TEST_F(PlayerTest, JumpFromTheFloorPlaysTheJumpSound) {
  stand_at({0.0f, 0.5f, 0.0f});
  take_sounds();
  const std::size_t before = plays().size();
  player_->jump_pressed = true;
  step();
  EXPECT_FALSE(player_->jump_pressed);
  EXPECT_FLOAT_EQ(player_->velocity.y, Player::JUMP);
  ASSERT_EQ(plays().size(), before + 1);
  const auto& jump = plays().back();
  EXPECT_EQ(eng::RecordingAudioDevice::stem(jump), "jump");
  EXPECT_GE(jump.pitch, 0.95f);
  EXPECT_LE(jump.pitch, 1.05f);
  EXPECT_FLOAT_EQ(jump.gain_db, -6.0f);
  EXPECT_GT(player_->model->crouch, 0.5f) << "the figure springs into the jump";
  float top = 0.0f, most_air = 0.0f, deepest_landing = 0.0f;
  for (int i = 0; i < 60; ++i) {
    step();
    top = std::max(top, pos().y);
    most_air = std::max(most_air, player_->model->air);
    deepest_landing = std::max(deepest_landing, player_->model->landing);
  }
  EXPECT_GT(most_air, 0.8f);
  EXPECT_GT(deepest_landing, 0.7f) << "a full jump's fall lands with a full give";
  // 6.4 m/s against 18 m/s² rises about 1.14 m.
  EXPECT_NEAR(top, 6.4f * 6.4f / 36.0f, 0.06f);
  EXPECT_TRUE(player_->is_on_floor());
  EXPECT_EQ(take_sound_names(), (Strings{"jump", "land"}));
}

TEST_F(PlayerTest, AJumpAskedForInTheAirIsDropped) {
  player_->teleport({0.0f, 2.0f, 0.0f});
  step(3);
  ASSERT_FALSE(player_->is_on_floor());
  player_->jump_pressed = true;
  step();
  EXPECT_FALSE(player_->jump_pressed);
  EXPECT_LT(player_->velocity.y, 0.0f);
  step(60);
  EXPECT_NEAR(pos().y, 0.0f, 0.005f);
  EXPECT_EQ(take_sound_names(), (Strings{"land"}));
}

TEST_F(PlayerTest, FrozenInMidAirHangsThenFallsFromRest) {
  player_->teleport({0.0f, 3.0f, 0.0f});
  step(5);
  const glm::vec3 hang = pos();
  player_->frozen = true;
  player_->input_dir = {1.0f, 0.0f};
  step(60);
  EXPECT_EQ(pos(), hang);
  EXPECT_EQ(player_->velocity, glm::vec3(0.0f));
  EXPECT_FLOAT_EQ(player_->facing_yaw, 0.0f);
  EXPECT_FLOAT_EQ(player_->speed_now, 0.0f);

  player_->frozen = false;
  player_->input_dir = {};
  step();
  EXPECT_FLOAT_EQ(player_->velocity.y, -Player::GRAV * DT);
  EXPECT_NEAR(pos().y, hang.y - Player::GRAV * DT * DT, 1e-5f);
}

TEST_F(PlayerTest, AJumpPressedWhileFrozenWaitsForTheThaw) {
  stand_at({0.0f, 0.5f, 0.0f});
  take_sounds();
  player_->frozen = true;
  player_->jump_pressed = true;
  step(30);
  EXPECT_TRUE(player_->jump_pressed);
  EXPECT_TRUE(take_sounds().empty());
  player_->frozen = false;
  step();
  EXPECT_FLOAT_EQ(player_->velocity.y, Player::JUMP);
  EXPECT_EQ(take_sound_names(), (Strings{"jump"}));
}

TEST_F(PlayerTest, FrozenFigureSettlesWithoutFootsteps) {
  stand_at({0.0f, 0.5f, 0.0f});
  step(90);  // the landing's give is over: what moves now is the gait alone
  player_->input_dir = {0.0f, -1.0f};
  step(20);
  take_sounds();
  game::PlayerFigure& fig = *player_->model;
  const float leg = fig.leg_l->rotation().x;
  ASSERT_NE(leg, 0.0f);
  player_->frozen = true;
  step();
  EXPECT_FLOAT_EQ(fig.leg_l->rotation().x, leg * (1.0f - 8.0f * DT));
  step(120);
  EXPECT_NEAR(fig.leg_l->rotation().x, 0.0f, 1e-6f);
  EXPECT_NEAR(fig.body_pivot->position().y, 0.0f, 1e-6f);
  EXPECT_TRUE(take_sounds().empty());
}

TEST_F(PlayerTest, FallingOutOfTheWorldReturnsToTheSpawnPointStillFalling) {
  // The maze trap's teleport makes its entrance the spawn point.
  const glm::vec3 entrance{16.0f, 0.3f, -13.0f + 6.0f};
  stand_at(entrance);
  rig_->set_yaw(0.4f);
  step();
  take_sounds();
  player_->set_global_position({200.0f, 0.0f, 0.0f});  // beyond the ground's edge
  bool reset = false;
  for (int i = 0; i < 200 && !reset; ++i) {
    step();
    if (glm::distance(pos(), entrance) < 1e-4f) reset = true;
  }
  ASSERT_TRUE(reset);
  EXPECT_LT(player_->velocity.y, -18.0f);  // the fall speed is kept
  EXPECT_FLOAT_EQ(player_->facing_yaw, 0.0f);
  EXPECT_FLOAT_EQ(rig_->yaw, 0.4f);
  step(30);
  EXPECT_NEAR(pos().x, entrance.x, 1e-4f);
  EXPECT_NEAR(pos().z, entrance.z, 1e-4f);
  EXPECT_NEAR(pos().y, 0.0f, 0.005f);
  EXPECT_EQ(take_sound_names(), (Strings{"land"}));
  EXPECT_FLOAT_EQ(rig_->rotation().y, 0.4f);
}

TEST_F(PlayerTest, WaterModeSwimsFloatsAndDives) {
  player_->set_in_water(true, 12.0f);
  player_->set_in_water(true, 12.0f);  // also when already in
  player_->set_in_water(false);
  EXPECT_EQ(take_sounds(), (Strings{"water 1.00 -14.0", "water 1.00 -14.0"}));
  EXPECT_FALSE(player_->in_water);
  EXPECT_FLOAT_EQ(player_->water_level, 0.0f);

  // Floating: the vertical speed eases toward three times the gap to 0.55 under the surface.
  player_->teleport({0.0f, 5.0f, 0.0f});
  player_->set_in_water(true, 6.0f);
  step();
  EXPECT_NEAR(player_->velocity.y, 0.2f * 3.0f * (6.0f - 0.55f - 5.0f), 1e-5f);

  // Running does not beat swimming; the stick pushed forward past 0.15 dives at 2.2 m/s.
  player_->teleport({0.0f, 5.0f, 0.0f});
  player_->run_held = true;
  player_->input_dir = {0.0f, -0.5f};
  step();
  EXPECT_FLOAT_EQ(player_->velocity.y, -2.2f);
  EXPECT_NEAR(player_->speed_now, 0.5f * Player::SWIM, 1e-5f);
  EXPECT_NEAR(pos().z, -0.5f * Player::SWIM * DT, 1e-5f);
  EXPECT_NEAR(pos().y, 5.0f - 2.2f * DT, 1e-5f);

  // A jump in water rises at 3.2 and is used up.
  player_->jump_pressed = true;
  step();
  EXPECT_FLOAT_EQ(player_->velocity.y, 3.2f);
  EXPECT_FALSE(player_->jump_pressed);
}

TEST_F(PlayerTest, ClimbingMovesUpAndDownWithTheStick) {
  player_->teleport({0.0f, 3.0f, 0.0f});
  player_->climbable = true;
  player_->in_water = true;  // climbing wins, though at swimming speed
  struct Case {
    float stick_y;
    bool jump;
    float vy;
  };
  for (const Case c : {Case{-1.0f, false, 2.6f}, Case{0.5f, false, -2.2f}, Case{0.1f, false, 0.0f},
                       Case{0.1f, true, 0.7f * Player::JUMP}}) {
    SCOPED_TRACE(c.stick_y);
    player_->input_dir = {0.0f, c.stick_y};
    player_->jump_pressed = c.jump;
    step();
    EXPECT_FLOAT_EQ(player_->velocity.y, c.vy);
    EXPECT_NEAR(player_->speed_now, std::fabs(c.stick_y) * Player::SWIM * 0.4f, 1e-5f);
    EXPECT_FALSE(player_->jump_pressed);
  }
}

// --- the way to the key ---------------------------------------------------------------------

TEST_F(PlayerTest, WalksFromTheSpawnThroughTheCaveTunnelToTheKeyPedestal) {
  step(60);  // lands at the spawn
  ASSERT_TRUE(walk_to({0.0f, 0.0f, -20.0f}, 60 * 12)) << pos().x << " " << pos().z;
  // Into the tunnel, under the north gate's frame, and on to the pedestal until it stops us.
  walk_to({0.0f, 0.0f, -52.0f}, 60 * 10);
  EXPECT_NEAR(pos().x, 0.0f, 0.05f);
  EXPECT_NEAR(pos().z, -52.0f + 0.8f + 0.34f, 0.05f);  // against the pedestal's south face
  EXPECT_NEAR(pos().y, 0.0f, 0.005f);
  EXPECT_NEAR(arc(player_->facing_yaw, glm::pi<float>()), 0.0f, 1e-4f);  // north
}

TEST_F(PlayerTest, NoWayLeadsOutOfTheChamberButTheTunnel) {
  struct Attempt {
    const char* what;
    glm::vec3 from, toward;
  };
  const Attempt attempts[] = {
      {"west wall", {-3.0f, 0.1f, -50.0f}, {-40.0f, 0.0f, -50.0f}},
      {"east wall", {3.0f, 0.1f, -50.0f}, {40.0f, 0.0f, -50.0f}},
      {"back wall and door", {2.0f, 0.1f, -55.0f}, {2.0f, 0.0f, -90.0f}},
      {"back wall beside the door", {5.5f, 0.1f, -55.0f}, {5.5f, 0.0f, -90.0f}},
      {"north-west corner", {-3.0f, 0.1f, -54.0f}, {-40.0f, 0.0f, -90.0f}},
      {"north-east corner", {3.0f, 0.1f, -54.0f}, {40.0f, 0.0f, -90.0f}},
      {"south-west corner", {-5.5f, 0.1f, -47.0f}, {-40.0f, 0.0f, -20.0f}},
      {"south-east corner", {5.5f, 0.1f, -47.0f}, {40.0f, 0.0f, -20.0f}},
      {"front beside the tunnel, west", {-6.2f, 0.1f, -46.0f}, {-6.2f, 0.0f, 0.0f}},
      {"front beside the tunnel, east", {6.2f, 0.1f, -46.0f}, {6.2f, 0.0f, 0.0f}},
  };
  // The chamber spans |x| < 7 and z from -59 to -43; the tunnel |x| < 4.7 south of that.
  auto inside = [](const glm::vec3& p) {
    if (p.z <= -59.0f || p.y > 2.0f) return false;
    return p.z < -42.0f ? std::fabs(p.x) < 7.0f : std::fabs(p.x) < 4.7f;
  };
  for (const Attempt& a : attempts) {
    SCOPED_TRACE(a.what);
    stand_at(a.from);
    for (int i = 0; i < 60 * 5; ++i) {
      glm::vec3 to = a.toward - pos();
      to.y = 0.0f;
      player_->input_dir = stick_toward(glm::normalize(to));
      player_->run_held = true;
      player_->jump_pressed = i % 20 == 0;  // jumping does not help either
      step();
      ASSERT_TRUE(inside(pos())) << "step " << i << " at " << pos().x << " " << pos().y << " "
                                 << pos().z;
    }
    player_->input_dir = {};
    player_->run_held = false;
  }
}

}  // namespace
