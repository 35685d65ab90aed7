// Ray queries and the sphere sweep.
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/physics_fixture.h"

namespace physics_test {
namespace {

// Along the ray y = 1.4 going east from x = 0: the player's capsule at x = 1, a mirror face volume
// (layer 16, watching nothing) from x = 2.5, a trigger volume from x = 5.5, a wall from x = 9.8.
class RayLine : public PhysicsScene {
 protected:
  RayLine() {
    ground();
    player = walker({1, 0, 0});
    mirror = volume({3.5f, 1.4f, 0}, {2, 2, 2}, MIRROR, 0);
    mirror->set_name("mirror");
    mirror->monitoring = false;
    trigger = volume({6.5f, 1.4f, 0}, {2, 2, 2});
    trigger->set_name("trigger");
    hidden = volume({8.5f, 1.4f, 0}, {0.5f, 2, 2}, TRIGGER, 0);
    hidden->monitorable = false;  // like an interaction point: never found
    wall = box({10, 1.5f, 0}, {0.4f, 3, 4});
    wall->set_name("wall");
    player->set_name("player");
  }
  std::string first(const eng::QueryFilter& f) {
    const eng::RayHit hit = world.intersect_ray({0, 1.4f, 0}, {40, 1.4f, 0}, f);
    return hit ? hit.collider->name() : "none";
  }

  Walker* player;
  eng::Area3D *mirror, *trigger, *hidden;
  eng::StaticBody3D* wall;
};

TEST_F(RayLine, SeesOnlyTheLayersKindsAndObjectsAskedFor) {
  const eng::CollisionObject3D* without_player[] = {player};
  const eng::CollisionObject3D* without_more[] = {player, mirror};
  struct Case {
    eng::QueryFilter filter;
    std::string hit;
  };
  const Case cases[] = {
      {{.mask = WORLD | TRIGGER | MIRROR, .areas = true, .exclude = without_player}, "mirror"},
      {{.mask = WORLD | TRIGGER | MIRROR, .areas = true, .exclude = without_more}, "trigger"},
      {{.mask = WORLD | TRIGGER | MIRROR}, "wall"},  // bodies only
      {{.mask = WORLD | PLAYER}, "player"},
      {{.mask = WORLD | PLAYER, .exclude = without_player}, "wall"},
      {{.mask = TRIGGER, .areas = true}, "trigger"},
      {{.bodies = false, .areas = true}, "mirror"},
      {{.mask = PLAYER, .exclude = without_player}, "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(first(c.filter), c.hit) << "expected " << c.hit;

  // A door taken off its layers is not seen from that moment on.
  wall->collision_layer = 0;
  EXPECT_EQ(first({.mask = WORLD}), "none");
}

TEST_F(RayLine, ARayThatStartsInsideAShapeLooksPastIt) {
  // From inside the mirror's face volume, as the beam's next leg does.
  const eng::RayHit from_volume = world.intersect_ray({3.5f, 1.4f, 0}, {40, 1.4f, 0},
                                                      {.mask = TRIGGER | MIRROR, .areas = true});
  ASSERT_TRUE(from_volume);
  EXPECT_EQ(from_volume.collider, trigger);

  // From inside bodies of each shape kind.
  auto* ball = scene->add<eng::StaticBody3D>();
  ball->set_position({20, 1.4f, 0});
  ball->add<eng::CollisionShape3D>()->shape = eng::Shape::sphere(1);
  box({30, 1.4f, 0}, {1, 1, 1});
  for (const float x : {1.0f /* the player's capsule */, 20.0f, 30.0f}) {
    const eng::RayHit hit = world.intersect_ray({x, 1.4f, 0}, {x, -10, 0});
    ASSERT_TRUE(hit) << x;
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f) << x;  // the ground below, nothing around the start
  }
}

TEST_F(PhysicsScene, ARayHitGivesPointNormalObjectAndMark) {
  // The beam's receiver, west of the second mirror.
  eng::Area3D* receiver = volume({0, 1.4f, -10}, {1.8f, 2.4f, 1.8f}, TRIGGER, 0);
  receiver->mark = "beam_receiver";
  const eng::RayHit hit = world.intersect_ray({7.94f, 1.4f, -10}, {-32.06f, 1.4f, -10},
                                              {.mask = WORLD | TRIGGER | MIRROR, .areas = true});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, receiver);
  EXPECT_TRUE(hit.has_mark("beam_receiver"));
  EXPECT_FALSE(hit.has_mark("mirror"));
  EXPECT_NEAR(glm::distance(hit.point, glm::vec3(0.9f, 1.4f, -10)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(hit.normal, glm::vec3(1, 0, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(hit.fraction, (7.94f - 0.9f) / 40.0f, 1e-5f);

  // A post turned by 45 degrees: the normal of the face met, facing the ray.
  auto* post = box({5, 1, 5}, {1, 2, 1}, {0, glm::radians(45.0f), 0});
  const eng::RayHit slanted = world.intersect_ray({5.2f, 1, 0}, {5.2f, 1, 10});
  ASSERT_TRUE(slanted);
  EXPECT_EQ(slanted.collider, post);
  const float s = std::sqrt(0.5f);
  EXPECT_NEAR(slanted.point.z, 5.0f - (0.5f - 0.2f * s) / s, 1e-4f);
  EXPECT_NEAR(glm::distance(slanted.normal, glm::vec3(s, 0, -s)), 0.0f, 1e-4f);
  EXPECT_FALSE(slanted.has_mark("beam_receiver"));
}

TEST_F(PhysicsScene, TheSphereSweepGivesTheSafeFraction) {
  ground();
  box({3, 1.5f, 0}, {0.4f, 3, 4});        // face x = 2.8
  Walker* player = walker({1.5f, 0, 0});  // on layer 2, in the way but never met by the boom
  const glm::vec3 pivot(0, 1.55f, 0);
  const float r = 0.28f, boom = 4.4f;
  const float f = world.cast_sphere(pivot, pivot + glm::vec3(boom, 0, 0), r, {.mask = WORLD});
  EXPECT_NEAR(f, (2.8f - r) / boom, 1e-4f);
  // In the open, and along the player only.
  EXPECT_EQ(world.cast_sphere(pivot, pivot + glm::vec3(0, 0, boom), r, {.mask = WORLD}), 1.0f);
  EXPECT_LT(world.cast_sphere(pivot, pivot + glm::vec3(boom, 0, 0), r, {.mask = PLAYER}), 0.3f);
  const eng::CollisionObject3D* skip[] = {player};
  EXPECT_EQ(
      world.cast_sphere(pivot, pivot + glm::vec3(2, 0, 0), r, {.mask = PLAYER, .exclude = skip}),
      1.0f);
  // Starting inside the wall and going on through it: nothing is safe.
  EXPECT_EQ(world.cast_sphere({3, 1.5f, 0}, {3, 1.5f, 4}, r, {.mask = WORLD}), 0.0f);
}

}  // namespace
}  // namespace physics_test
