// The slide move, the collide move and the push-out, in small worlds on a ground whose top is y =
// 0.
#include <cmath>
#include <ostream>
#include <string>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/physics_fixture.h"

namespace physics_test {
namespace {

using Slide = PhysicsScene;

TEST_F(Slide, AWalkerLandsOnceAndStandsWithItsSolesOnTheGround) {
  ground();
  Walker* w = walker({0, 1.3f, 17});
  steps(90);
  EXPECT_NEAR(w->position().y, 0.0f, 0.005f);
  EXPECT_TRUE(w->is_on_floor());
  EXPECT_EQ(w->velocity.y, 0.0f);
  steps(60);  // standing: no creeping, no flicker between floor and air
  EXPECT_NEAR(w->position().y, 0.0f, 0.005f);
  EXPECT_EQ(w->landings, 1);
  EXPECT_NEAR(glm::distance(glm::vec3(w->position().x, 0, w->position().z), glm::vec3(0, 0, 17)),
              0.0f, 1e-5f);

  // The capsule stands on the soles: its top is the body's height above them.
  const eng::RayHit top = world.intersect_ray({0, 5, 17}, {0, -5, 17}, {.mask = PLAYER});
  ASSERT_TRUE(top);
  EXPECT_EQ(top.collider, w);
  EXPECT_NEAR(top.point.y, w->position().y + HEIGHT, 1e-3f);
}

// A wall turned by `yaw`, 2 m ahead along its normal; the walker runs at it at 45 degrees.
class SlideAlongWall : public PhysicsScene, public ::testing::WithParamInterface<float> {};

TEST_P(SlideAlongWall, KeepsTheAlongWallPartAndTheRequestedVelocity) {
  const float yaw = GetParam();
  const glm::vec3 across(std::cos(yaw), 0, -std::sin(yaw));  // the wall's local x
  const glm::vec3 along(std::sin(yaw), 0, std::cos(yaw));    // its local z
  ground();
  box(across * 2.0f + glm::vec3(0, 1.5f, 0), {0.4f, 3, 40}, {0, yaw, 0});
  Walker* w = walker({0, 0, 0});
  const glm::vec3 v = across * 4.0f - along * 4.0f;
  w->velocity = v;
  steps(60);
  const glm::vec3 p = w->position();
  EXPECT_NEAR(glm::dot(p, across), 2.0f - 0.2f - RADIUS, 0.01f);  // against the wall
  EXPECT_NEAR(glm::dot(p, along), -4.0f, 0.02f);                  // slid on at full speed
  EXPECT_NEAR(glm::distance(w->velocity, v), 0.0f, 1e-5f);        // not reduced by the wall
  EXPECT_TRUE(w->is_on_wall());
  EXPECT_TRUE(w->is_on_floor());
}

INSTANTIATE_TEST_SUITE_P(Yaws, SlideAlongWall, ::testing::Values(0.0f, 0.5f, -2.2f));

TEST_F(Slide, StopsInACornerWithoutPassingEitherWall) {
  ground();
  box({2, 1.5f, 0}, {0.4f, 3, 10});   // face x = 1.8
  box({0, 1.5f, -2}, {10, 3, 0.4f});  // face z = -1.8
  Walker* w = walker({0, 0, 0});
  w->velocity = {7.2f, 0, -3.0f};
  steps(120);
  EXPECT_NEAR(w->position().x, 1.8f - RADIUS, 0.01f);
  EXPECT_NEAR(w->position().z, -1.8f + RADIUS, 0.01f);
}

struct Tunnel {
  std::string name;
  float speed;  // m/s
};
// The cases print as themselves, not as their bytes.
void PrintTo(const Tunnel& t, std::ostream* os) { *os << t.name << " at " << t.speed << " m/s"; }

class DoorTunnel : public PhysicsScene, public ::testing::WithParamInterface<Tunnel> {};

TEST_P(DoorTunnel, ADoorHoldsTheWalker) {
  ground();
  box({3, 1.5f, 0}, {0.8f, 3, 4});  // a door 0.8 m thick, face x = 2.6
  Walker* w = walker({0, 0, 0});
  for (int i = 0; i < 180; ++i) {
    w->velocity = {GetParam().speed, w->velocity.y, 0};
    steps(1);
    ASSERT_LE(w->position().x, 2.6f - RADIUS + 1e-3f) << "step " << i;
  }
  EXPECT_NEAR(w->position().x, 2.6f - RADIUS, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, DoorTunnel,
                         ::testing::Values(Tunnel{"Running", 8.0f},
                                           Tunnel{"MoreThanTheDoorPerStep", 60.0f}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Slide, NothingFallsThroughTheGround) {
  ground();
  // A 20 m fall under the game's gravity lands at sqrt(2 * 18 * 20) = 26.8 m/s, 0.45 m a step.
  Walker* fall = walker({0, 20, 0});
  float fastest = 0.0f;
  for (int i = 0; i < 150; ++i) {
    steps(1);
    fastest = std::max(fastest, -fall->velocity.y);
    ASSERT_GE(fall->position().y, -1e-3f) << "step " << i;
  }
  EXPECT_GT(fastest, 26.0f);
  EXPECT_TRUE(fall->is_on_floor());
  EXPECT_NEAR(fall->position().y, 0.0f, 0.005f);

  // Three metres in one step, three times the ground's thickness.
  Walker* shot = walker({5, 2, 0});
  shot->gravity = false;
  shot->velocity = {0, -180, 0};
  steps(1);
  EXPECT_NEAR(shot->position().y, 0.0f, 0.005f);
  EXPECT_TRUE(shot->is_on_floor());
}

TEST_F(Slide, ADoorOffItsLayersStopsBlockingInTheSameStep) {
  ground();
  eng::StaticBody3D* door = box({3, 1.5f, 0}, {0.8f, 3, 4});
  Walker* w = walker({0, 0, 0});
  w->velocity = {8, 0, 0};
  steps(40);
  const float stopped = w->position().x;
  ASSERT_NEAR(stopped, 2.6f - RADIUS, 0.01f);
  door->collision_layer = 0;
  door->collision_mask = 0;
  steps(1);
  EXPECT_NEAR(w->position().x, stopped + 8.0f / 60.0f, 1e-3f);
  steps(30);
  EXPECT_GT(w->position().x, 4.0f);
}

TEST_F(Slide, SolidsThatMoveBlockWhereTheyAreNow) {
  ground();
  // A door that slides down into the ground is passable once it is down.
  eng::StaticBody3D* door = box({3, 1.5f, 0}, {0.8f, 3, 4});
  // A wall that a parent group carries into the path.
  auto* group = scene->add<eng::Node3D>();
  group->set_position({0, 0, 30});
  box({6, 1.5f, 0}, {0.4f, 3, 4}, {}, group);
  Walker* w = walker({0, 0, 0});
  w->velocity = {8, 0, 0};
  steps(40);
  ASSERT_NEAR(w->position().x, 2.6f - RADIUS, 0.01f);
  door->set_position({3, -4, 0});
  group->set_position({0, 0, 0});
  steps(60);
  EXPECT_NEAR(w->position().x, 5.8f - RADIUS, 0.01f);
}

TEST_F(Slide, ReturnsTheRequestedVelocityUnlessItLands) {
  ground();
  box({0, 2.6f, 10}, {4, 0.4f, 4});  // a low ceiling, its underside at y = 2.4
  Walker* w = walker({0, 0, 0});
  w->gravity = false;
  steps(2);
  ASSERT_TRUE(w->is_on_floor());

  // Rising from the floor: the upward speed stays and the body leaves the floor.
  const glm::vec3 jump(1, 6.4f, 0);
  EXPECT_EQ(w->move_and_slide(jump), jump);
  EXPECT_FALSE(w->is_on_floor());
  EXPECT_NEAR(w->position().y, 6.4f / 60.0f, 1e-3f);

  // Rising into a ceiling: stopped under it, and still the requested velocity.
  Walker* under = walker({0, 0, 10});
  under->gravity = false;
  steps(2);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(under->move_and_slide({0, 6.4f, 0}), glm::vec3(0, 6.4f, 0));
  EXPECT_TRUE(under->is_on_ceiling());
  EXPECT_NEAR(under->position().y + HEIGHT, 2.4f, 0.01f);

  // Falling onto the floor: the vertical part is cleared, the horizontal one kept.
  Walker* drop = walker({20, 0.05f, 0});
  drop->gravity = false;
  EXPECT_EQ(drop->move_and_slide({2, -6, 0}), glm::vec3(2, 0, 0));
  EXPECT_TRUE(drop->is_on_floor());
}

struct Ramp {
  std::string name;
  float degrees;
  bool floor;
};
void PrintTo(const Ramp& r, std::ostream* os) {
  *os << r.name << ": " << r.degrees << " degrees, " << (r.floor ? "floor" : "no floor");
}

class RampAngle : public PhysicsScene, public ::testing::WithParamInterface<Ramp> {};

// A long slab tilted about z, rising toward -x, with the walker dropped onto its middle.
TEST_P(RampAngle, CountsAsFloorUpToFiftyDegrees) {
  const float a = glm::radians(GetParam().degrees);
  box({0, 10, 0}, {30, 1, 6}, {0, 0, -a});
  Walker* w = walker({0, 14, 0});
  bool ever_on_floor = false;
  for (int i = 0; i < 60; ++i) {
    steps(1);
    ever_on_floor = ever_on_floor || w->is_on_floor();
  }
  EXPECT_EQ(ever_on_floor, GetParam().floor);
  if (GetParam().floor) {
    EXPECT_TRUE(w->is_on_floor());
    const glm::vec3 rest = w->position();
    steps(60);  // stands on the slope without creeping down it
    EXPECT_NEAR(glm::distance(w->position(), rest), 0.0f, 1e-3f);
  } else {
    EXPECT_GT(w->position().x, 1.0f);  // slid down the slope
  }
}

INSTANTIATE_TEST_SUITE_P(Angles, RampAngle,
                         ::testing::Values(Ramp{"Gentle30", 30, true}, Ramp{"Steep45", 45, true},
                                           Ramp{"AtTheLimit50", 50, true},
                                           Ramp{"TooSteep55", 55, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Slide, FollowsAWalkableSlopeUpAndDownWithoutLeavingIt) {
  const float a = glm::radians(30.0f);
  box({0, 10, 0}, {40, 1, 6}, {0, 0, -a});
  Walker* w = walker({0, 14, 0});
  steps(60);
  ASSERT_TRUE(w->is_on_floor());
  for (const float vx : {7.2f, -7.2f}) {  // down the slope at running speed, then up it
    const glm::vec3 start = w->position();
    for (int i = 0; i < 40; ++i) {
      w->velocity.x = vx;
      steps(1);
      ASSERT_TRUE(w->is_on_floor()) << "speed " << vx << ", step " << i;
    }
    const glm::vec3 d = w->position() - start;
    EXPECT_NEAR(d.x, vx * 40.0f / 60.0f, 0.05f);
    EXPECT_NEAR(d.y, -d.x * std::tan(a), 0.05f);
  }
  EXPECT_EQ(w->landings, 1);
}

// Kinematic bodies of every shape kind, origin at the bottom, placed 0.3 m into the ground.
struct Sunk {
  std::string name;
  eng::Shape shape;
  float centre;  // of the shape above the origin
};
void PrintTo(const Sunk& s, std::ostream* os) { *os << s.name << " centred " << s.centre << " up"; }

class PushOut : public PhysicsScene, public ::testing::WithParamInterface<Sunk> {};

TEST_P(PushOut, ABodyPlacedInTheGroundComesOutOnTop) {
  ground();
  auto* body = scene->add<eng::KinematicBody3D>();
  body->collision_mask = WORLD;
  body->set_position({1, -0.3f, 2});
  auto* shape = body->add<eng::CollisionShape3D>();
  shape->shape = GetParam().shape;
  shape->set_position({0, GetParam().centre, 0});
  body->move_and_slide(glm::vec3(0.0f));
  EXPECT_NEAR(body->position().y, 0.0f, 0.005f);
  EXPECT_NEAR(body->position().x, 1.0f, 1e-4f);
  EXPECT_TRUE(body->is_on_floor());
  EXPECT_FALSE(body->push_out());  // nothing left to leave
}

INSTANTIATE_TEST_SUITE_P(Shapes, PushOut,
                         ::testing::Values(Sunk{"Capsule", eng::Shape::capsule(RADIUS, HEIGHT),
                                                HEIGHT / 2},
                                           Sunk{"Box", eng::Shape::box({1.3f, 1.3f, 1.3f}), 0.65f},
                                           Sunk{"Sphere", eng::Shape::sphere(0.5f), 0.5f}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Slide, NoPlacementInsideASolidTrapsTheWalker) {
  ground();
  box({0, 1.5f, 0}, {0.4f, 3, 10});  // a thin wall through x = 0
  box({10, 1.5f, 0}, {1, 3, 1});     // a pillar
  Walker* in_wall = walker({0.05f, 0, 0});
  Walker* in_pillar = walker({10.1f, 0, 0.05f});
  Walker* sunk = walker({-5, -0.9f, 0});  // almost through the ground
  steps(1);
  EXPECT_GE(std::abs(in_wall->position().x), 0.2f + RADIUS - 1e-3f);
  const glm::vec3 p = in_pillar->position() - glm::vec3(10, 0, 0);
  EXPECT_GE(std::max(std::abs(p.x), std::abs(p.z)), 0.5f + RADIUS - 1e-3f);
  EXPECT_NEAR(sunk->position().y, 0.0f, 0.005f);
  // Once out, each walks away freely.
  for (Walker* w : {in_wall, in_pillar, sunk}) w->velocity = {0, 0, 4};
  steps(30);
  for (Walker* w : {in_wall, in_pillar, sunk}) EXPECT_GT(w->position().z, 1.9f);
}

TEST_F(Slide, TheCollideMoveStopsAtTheFirstSolid) {
  ground();
  eng::StaticBody3D* wall = box({4, 1.5f, 0}, {0.4f, 3, 6});  // face x = 3.8
  Walker* player = walker({-3, 0, 0});
  // The push block: a 1.3 m box resting on the ground, meeting world and player.
  auto* block = scene->add<eng::KinematicBody3D>();
  block->collision_layer = WORLD;
  block->collision_mask = WORLD | PLAYER;
  auto* shape = block->add<eng::CollisionShape3D>();
  shape->shape = eng::Shape::box(glm::vec3(1.3f));
  shape->set_position({0, 0.65f, 0});
  steps(2);

  // Sliding along the ground it rests on costs nothing.
  eng::KinematicCollision c;
  EXPECT_FALSE(block->move_and_collide({1, 0, 0}, &c));
  EXPECT_EQ(c.travel, glm::vec3(1, 0, 0));
  EXPECT_NEAR(block->position().x, 1.0f, 1e-5f);
  EXPECT_EQ(block->position().y, 0.0f);

  EXPECT_TRUE(block->move_and_collide({5, 0, 0}, &c));
  EXPECT_EQ(c.collider, wall);
  EXPECT_NEAR(glm::distance(c.normal, glm::vec3(-1, 0, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(block->position().x, 3.8f - 0.65f, 0.005f);
  EXPECT_NEAR(glm::length(c.travel + c.remainder - glm::vec3(5, 0, 0)), 0.0f, 1e-5f);

  // It stops at the player too.
  EXPECT_TRUE(block->move_and_collide({-10, 0, 0}, &c));
  EXPECT_EQ(c.collider, player);
  EXPECT_NEAR(block->position().x, -3.0f + RADIUS + 0.65f, 0.005f);
}

}  // namespace
}  // namespace physics_test
