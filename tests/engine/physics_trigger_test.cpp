// Trigger volumes: enter and leave reports once per step, after the overlap pass.
#include <string>
#include <vector>

#include "engine/physics_fixture.h"

namespace physics_test {
namespace {

class Triggers : public PhysicsScene {
 protected:
  // Logs every report of `area` as "in:<name>" or "out:<name>".
  void watch(eng::Area3D* area, const std::string& name) {
    connections.push_back(
        area->body_entered.connect([this, name](eng::Node*) { log.push_back("in:" + name); }));
    connections.push_back(
        area->body_exited.connect([this, name](eng::Node*) { log.push_back("out:" + name); }));
  }
  eng::KinematicBody3D* block(const glm::vec3& pos) {
    auto* b = scene->add<eng::KinematicBody3D>();
    b->collision_layer = WORLD;
    b->collision_mask = WORLD | PLAYER;
    b->set_position(pos);
    auto* shape = b->add<eng::CollisionShape3D>();
    shape->shape = eng::Shape::box(glm::vec3(1.3f));
    shape->set_position({0, 0.65f, 0});
    return b;
  }

  std::vector<std::string> log;
  std::vector<eng::Connection> connections;
};

TEST_F(Triggers, AWalkerCrossingAPlateEntersAndLeavesOnce) {
  ground();
  eng::Area3D* plate = volume({5, 0.5f, 0}, {1.9f, 1, 1.9f});  // from x = 4.05 to 5.95
  watch(plate, "plate");
  Walker* w = walker({0, 0, 0});
  float x_at_entry = 0.0f;
  std::uint64_t step_at_entry = 0;
  auto c = plate->body_entered.connect([&](eng::Node* body) {
    EXPECT_EQ(body, w);
    x_at_entry = w->position().x;
    step_at_entry = tree.physics_steps();
  });
  w->velocity = {4.2f, 0, 0};
  bool inside_seen = false;
  for (int i = 0; i < 150; ++i) {
    steps(1);
    if (!plate->overlapping_bodies().empty()) {
      inside_seen = true;
      EXPECT_TRUE(plate->overlaps_body(w));
    }
  }
  EXPECT_EQ(log, (std::vector<std::string>{"in:plate", "out:plate"}));
  EXPECT_TRUE(inside_seen);
  EXPECT_TRUE(plate->overlapping_bodies().empty());
  // Reported in the very step whose move took the capsule in: after the nodes' step.
  EXPECT_GT(x_at_entry + RADIUS, 4.05f);
  EXPECT_LE(x_at_entry + RADIUS - 4.2f / 60.0f, 4.05f);
  EXPECT_GT(step_at_entry, 0u);

  // Standing inside reports nothing more.
  w->set_position({5, 0, 0});
  w->velocity = glm::vec3(0.0f);
  steps(60);
  EXPECT_EQ(log, (std::vector<std::string>{"in:plate", "out:plate", "in:plate"}));
}

TEST_F(Triggers, OnlyBodiesOnTheVolumesMaskAreReported) {
  ground();
  eng::Area3D* plate = volume({3, 0.5f, 0}, {1.9f, 1, 1.9f});
  eng::Area3D* world_watcher = volume({3, 0.5f, 0}, {1.9f, 1, 1.9f}, TRIGGER, WORLD);
  watch(plate, "plate");
  watch(world_watcher, "watcher");
  eng::KinematicBody3D* b = block({0, 0, 0});
  for (int i = 0; i < 120; ++i) {
    b->move_and_collide({2.6f / 60.0f, 0, 0});
    steps(1);
  }
  EXPECT_GT(b->position().x, 5.0f);
  // The push block on layer 1 passes the plate unseen; a volume that watches layer 1 sees it.
  EXPECT_EQ(log, (std::vector<std::string>{"in:watcher", "out:watcher"}));
}

TEST_F(Triggers, HandlersMayMoveBodiesOpenDoorsAndFreeVolumesDuringTheReport) {
  ground();
  eng::Area3D* trap = volume({0, 1, 0}, {3, 2, 3});
  eng::Area3D* button = volume({0, 1, 0}, {3, 2, 3});
  eng::Area3D* doomed = volume({0, 1, 0}, {3, 2, 3});
  watch(trap, "trap");
  watch(button, "button");
  watch(doomed, "doomed");
  eng::StaticBody3D* door = box({23, 1.5f, 0}, {0.8f, 3, 4});  // face x = 22.6
  Walker* w = walker({10, 0, 0});
  auto c1 = trap->body_entered.connect([&](eng::Node*) { w->set_position({20, 0, 0}); });
  auto c2 = button->body_entered.connect([&](eng::Node*) {
    door->collision_layer = 0;
    door->collision_mask = 0;
    scene->remove_child(doomed);  // destroyed here, with its report still to come
  });
  steps(1);
  w->set_position({0, 0, 0});
  steps(1);
  // Every set was settled before the first handler ran: the teleport did not cancel the button.
  EXPECT_EQ(log, (std::vector<std::string>{"in:trap", "in:button"}));
  EXPECT_EQ(w->position(), glm::vec3(20, 0, 0));
  w->velocity = {8, 0, 0};
  steps(1);  // out of both volumes, and through the open door
  EXPECT_EQ(log, (std::vector<std::string>{"in:trap", "in:button", "out:trap", "out:button"}));
  steps(60);
  EXPECT_GT(w->position().x, 24.0f);
}

TEST_F(Triggers, ABodyFreedInsideAVolumeLeavesWithoutAReport) {
  ground();
  eng::Area3D* plate = volume({0, 0.5f, 0}, {3, 1, 3});
  watch(plate, "plate");
  Walker* w = walker({0, 0, 0});
  steps(2);
  ASSERT_TRUE(plate->overlaps_body(w));
  w->queue_free();
  tree.advance(eng::SceneTree::PHYSICS_DT);
  steps(2);
  EXPECT_EQ(log, (std::vector<std::string>{"in:plate"}));
  EXPECT_TRUE(plate->overlapping_bodies().empty());

  // A volume freed with a body inside takes its set with it; the body walks on.
  Walker* again = walker({0, 0, 0});
  steps(2);
  plate->queue_free();
  tree.advance(eng::SceneTree::PHYSICS_DT);
  again->velocity = {4, 0, 0};
  steps(30);
  EXPECT_EQ(log, (std::vector<std::string>{"in:plate", "in:plate"}));
}

}  // namespace
}  // namespace physics_test
