// How collision objects join and leave the world, and how the world follows their shapes.
#include <memory>

#include "engine/physics_fixture.h"

namespace physics_test {
namespace {

// True only when the nearest thing on the ray is `what` itself. A miss gives false before the
// collider is read, and another object lying in front gives false too.
bool hits(eng::PhysicsWorld& w, const glm::vec3& from, const glm::vec3& to, const eng::Node* what) {
  const eng::RayHit hit = w.intersect_ray(from, to);
  return hit && hit.collider == what;
}

TEST_F(PhysicsScene, ObjectsJoinWhenTheyEnterAndLeaveWhenFreed) {
  auto* house = scene->add<eng::Node3D>("house");
  eng::StaticBody3D* wall = box({0, 1, 0}, {1, 2, 1}, {}, house);
  box({5, 1, 0}, {1, 2, 1}, {}, house);
  volume({10, 1, 0}, {1, 2, 1});
  // The two boxes and the volume count; the plain `house` node above the boxes does not.
  EXPECT_EQ(world.object_count(), 3u);
  EXPECT_EQ(wall->world(), &world);
  EXPECT_TRUE(hits(world, {0, 5, 0}, {0, -5, 0}, wall));

  // The free is deferred, so the tree has to advance one physics step before the counts change.
  // Both boxes go with their parent, which leaves the volume as the one object.
  house->queue_free();
  tree.advance(eng::SceneTree::PHYSICS_DT);
  EXPECT_EQ(world.object_count(), 1u);
  EXPECT_FALSE(world.intersect_ray({0, 5, 0}, {0, -5, 0}));
  EXPECT_FALSE(world.intersect_ray({5, 5, 0}, {5, -5, 0}));

  // Off the tree but alive: out of the world until it returns.
  auto* loose = box({0, 1, 0}, {1, 2, 1});
  // `held` now owns the body, which keeps `loose` valid for the calls below until the scene takes
  // it back.
  std::unique_ptr<eng::Node> held = scene->remove_child(loose);
  EXPECT_EQ(loose->world(), nullptr);
  EXPECT_FALSE(world.intersect_ray({0, 5, 0}, {0, -5, 0}));
  scene->add_child(std::move(held));
  EXPECT_TRUE(hits(world, {0, 5, 0}, {0, -5, 0}, loose));
}

// A body that builds its capsule on entering and overrides both hooks without calling the base.
class Forgetful : public eng::KinematicBody3D {
 protected:
  void enter_tree() override {
    // The child check keeps a second entry from adding another capsule. Centred on the body's
    // origin, the capsule spans y = -0.86 to 0.86, so the vertical ray below meets it.
    if (child_count() == 0) add<eng::CollisionShape3D>()->shape = eng::Shape::capsule(0.34f, 1.72f);
  }
  void exit_tree() override {}
};

TEST_F(PhysicsScene, ASubclassThatSkipsTheBaseHooksStillJoinsAndLeaves) {
  auto* body = scene->add<Forgetful>();
  EXPECT_EQ(body->world(), &world);
  EXPECT_TRUE(hits(world, {0, 5, 0}, {0, -5, 0}, body));
  body->queue_free();
  tree.advance(eng::SceneTree::PHYSICS_DT);
  EXPECT_EQ(world.object_count(), 0u);
  EXPECT_FALSE(world.intersect_ray({0, 5, 0}, {0, -5, 0}));
}

TEST(PhysicsWorldLife, AWorldAttachedLaterTakesInWhatIsAlreadyThere) {
  eng::SceneTree tree;
  auto* scene = tree.set_scene(std::make_unique<eng::Node3D>());
  auto* body = scene->add<eng::StaticBody3D>();
  body->add<eng::CollisionShape3D>()->shape = eng::Shape::box(glm::vec3(1.0f));
  // Declared after the tree, so it is destroyed first.
  eng::PhysicsWorld world;
  EXPECT_FALSE(world.intersect_ray({0, 5, 0}, {0, -5, 0}));
  world.attach(tree);
  EXPECT_TRUE(hits(world, {0, 5, 0}, {0, -5, 0}, body));
}

TEST(PhysicsWorldLife, TheWorldMayDieBeforeOrAfterTheTree) {
  for (const bool world_first : {true, false}) {
    auto tree = std::make_unique<eng::SceneTree>();
    auto world = std::make_unique<eng::PhysicsWorld>();
    world->attach(*tree);
    auto* scene = tree->set_scene(std::make_unique<eng::Node3D>());
    auto* area = scene->add<eng::Area3D>();
    // The area watches the layer the body is put on below; without that match there would be no
    // overlap to lose when the world dies.
    area->collision_mask = PLAYER;
    area->add<eng::CollisionShape3D>()->shape = eng::Shape::box(glm::vec3(4.0f));
    auto* body = scene->add<eng::KinematicBody3D>();
    body->collision_layer = PLAYER;
    body->add<eng::CollisionShape3D>()->shape = eng::Shape::sphere(0.5f);
    // The overlap set is filled during a physics step, so one must run before it is checked.
    tree->step_physics();
    ASSERT_TRUE(area->overlaps_body(body));
    if (world_first) {
      world.reset();
      EXPECT_EQ(body->world(), nullptr);
      EXPECT_EQ(tree->service<eng::PhysicsWorld>(), nullptr);
      // The body has not moved out of the area; the set is empty because the world is gone.
      EXPECT_TRUE(area->overlapping_bodies().empty());
      // The tree runs on without it: its hook is dead, new bodies find no world, moves go free.
      scene->add<eng::StaticBody3D>()->add<eng::CollisionShape3D>();
      tree->step_physics();
      // 1 m/s over a step of one second is exactly 1 m, with no world to block or push the body.
      body->move_and_slide({1, 0, 0}, 1.0);
      EXPECT_EQ(body->position(), glm::vec3(1, 0, 0));
      tree.reset();
    } else {
      // The nodes die with the tree, so `area` and `body` dangle from here on and only the world
      // may be asked.
      tree.reset();
      EXPECT_EQ(world->object_count(), 0u);
      EXPECT_FALSE(world->intersect_ray({0, 5, 0}, {0, -5, 0}));
      world.reset();
    }
  }
}

TEST_F(PhysicsScene, TheWorldFollowsShapesChangedAfterJoining) {
  eng::StaticBody3D* body = box({0, 0, 0}, {1, 1, 1});
  auto* shape = static_cast<eng::CollisionShape3D*>(body->child(0));
  // The box reaches x = 0.5, short of the ray; at 6 m wide it reaches x = 3.
  EXPECT_FALSE(world.intersect_ray({2, 5, 0}, {2, -5, 0}));
  shape->shape = eng::Shape::box({6, 1, 1});  // grown to reach x = 2
  steps(1);
  EXPECT_TRUE(hits(world, {2, 5, 0}, {2, -5, 0}, body));
  shape->disabled = true;
  steps(1);
  EXPECT_FALSE(world.intersect_ray({0, 5, 0}, {0, -5, 0}));
  shape->disabled = false;

  // Two shapes, one moved off the body's centre.
  auto* second = body->add<eng::CollisionShape3D>();
  second->shape = eng::Shape::sphere(0.5f);
  second->set_position({0, 0, 5});
  // The box ends at z = 0.5, so only the sphere can answer at z = 5, with its top at y = 0.5.
  const eng::RayHit top = world.intersect_ray({0, 5, 5}, {0, -5, 5});
  ASSERT_TRUE(top);
  EXPECT_NEAR(top.point.y, 0.5f, 1e-4f);
  // The first shape is enabled again and answers alongside the second.
  EXPECT_TRUE(hits(world, {2, 5, 0}, {2, -5, 0}, body));

  // A scaled parent scales the shapes.
  auto* big = scene->add<eng::Node3D>();
  big->set_position({20, 0, 0});
  big->set_scale(glm::vec3(2.0f));
  eng::StaticBody3D* scaled = box({0, 0, 0}, {1, 1, 1}, {}, big);
  // Unscaled, the box would end at x = 20.5 and the ray would miss. Doubled, it reaches x = 21 and
  // its top rises from y = 0.5 to 1.
  const eng::RayHit on_scaled = world.intersect_ray({20.9f, 5, 0}, {20.9f, -5, 0});
  ASSERT_TRUE(on_scaled);
  EXPECT_EQ(on_scaled.collider, scaled);
  EXPECT_NEAR(on_scaled.point.y, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace physics_test
