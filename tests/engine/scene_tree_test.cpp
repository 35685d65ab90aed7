#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"

namespace {

// A node that writes what happens to it into a shared log.
class Probe : public eng::Node {
 public:
  Probe(std::string name, std::vector<std::string>* log) : Node(std::move(name)), log_(log) {}
  ~Probe() override { log_->push_back("~" + name()); }

 protected:
  void process(double) override { log_->push_back("p:" + name()); }
  void physics_process(double) override { log_->push_back("f:" + name()); }
  void enter_tree() override { log_->push_back("in:" + name()); }
  void exit_tree() override { log_->push_back("out:" + name()); }
  std::vector<std::string>* log() const { return log_; }

 private:
  std::vector<std::string>* log_;
};

std::vector<std::string> names(const std::vector<eng::Node*>& nodes) {
  std::vector<std::string> out;
  for (auto* n : nodes) out.push_back(n->name());
  return out;
}

TEST(SceneTree, TagsAreEnumeratedInSceneOrder) {
  eng::SceneTree tree;
  auto* scene = tree.set_scene(std::make_unique<eng::Node>("scene"));
  auto* a = scene->add<eng::Node>("a");
  auto* a1 = a->add<eng::Node>("a1");
  auto* b = scene->add<eng::Node>("b");
  auto* a2 = a->add<eng::Node>("a2");  // added after b, but still under a
  for (auto* n : {b, a2, a, a1}) n->add_tag("interactable");
  EXPECT_EQ(names(tree.tagged("interactable")), (std::vector<std::string>{"a", "a1", "a2", "b"}));

  // The cache follows changes of the tree and of the tags.
  a1->remove_tag("interactable");
  scene->add<eng::Node>("c")->add_tag("interactable");
  EXPECT_EQ(names(tree.tagged("interactable")), (std::vector<std::string>{"a", "a2", "b", "c"}));
  EXPECT_TRUE(tree.tagged("hud").empty());
}

TEST(SceneTree, UpdatesRunInTreeOrderPhysicsFirst) {
  std::vector<std::string> log;
  eng::SceneTree tree;
  auto* scene = tree.set_scene(std::make_unique<Probe>("s", &log));
  auto* a = scene->add<Probe>("a", &log);
  a->add<Probe>("a1", &log);
  scene->add<Probe>("b", &log);
  log.clear();
  tree.add_post_physics_hook([&] { log.push_back("hook"); });

  tree.advance(1.0 / 60.0);
  EXPECT_EQ(log, (std::vector<std::string>{"f:s", "f:a", "f:a1", "f:b", "hook", "p:s", "p:a",
                                           "p:a1", "p:b"}));
  // Half a step: no fixed step falls due, the frame update still runs.
  log.clear();
  tree.advance(0.5 / 60.0);
  EXPECT_EQ(log, (std::vector<std::string>{"p:s", "p:a", "p:a1", "p:b"}));
  log.clear();
  tree.advance(0.5 / 60.0);
  EXPECT_EQ(log.front(), "f:s");
  EXPECT_EQ(tree.physics_steps(), 2u);
}

TEST(SceneTree, FixedStepsCatchUpButAreCappedAfterAStall) {
  eng::SceneTree tree;
  tree.advance(3.0 / 60.0);
  EXPECT_EQ(tree.physics_steps(), 3u);
  tree.advance(5.0);  // a long stall runs at most the cap, and the backlog is dropped
  EXPECT_EQ(tree.physics_steps(), 3u + eng::SceneTree::MAX_STEPS_PER_FRAME);
  tree.advance(1.0 / 60.0);
  EXPECT_EQ(tree.physics_steps(), 4u + eng::SceneTree::MAX_STEPS_PER_FRAME);
}

TEST(SceneTree, QueueFreeDefersToTheEndOfTheFrame) {
  std::vector<std::string> log;
  eng::SceneTree tree;
  auto* scene = tree.set_scene(std::make_unique<eng::Node>("scene"));
  auto* a = scene->add<Probe>("a", &log);
  auto* a1 = a->add<Probe>("a1", &log);
  auto* b = scene->add<Probe>("b", &log);
  auto ha = a->handle();
  auto ha1 = a1->handle();
  log.clear();

  a1->queue_free();
  a->queue_free();  // freeing the parent too: the child goes with it, only once
  a->queue_free();
  EXPECT_TRUE(ha && ha1);  // still whole until the frame ends
  tree.advance(0.0);
  EXPECT_FALSE(ha);
  EXPECT_FALSE(ha1);
  EXPECT_EQ(scene->child_count(), 1u);
  EXPECT_EQ(scene->child(0), b);
  // Both ran their frame update before going; each leaves and dies once, in the order queued.
  EXPECT_EQ(log, (std::vector<std::string>{"p:a", "p:a1", "p:b", "out:a1", "~a1", "out:a", "~a"}));
}

TEST(SceneTree, ChangeSceneRebuildsAtTheEndOfTheFrame) {
  std::vector<std::string> log;
  eng::SceneTree tree;
  tree.set_scene(std::make_unique<Probe>("old", &log));
  auto old_handle = tree.scene()->handle();
  int builds = 0;
  tree.change_scene([&] {
    ++builds;
    EXPECT_EQ(tree.scene(), nullptr);  // the old scene is gone before the new one is built
    return std::make_unique<Probe>("new", &log);
  });
  log.clear();
  tree.advance(0.0);
  EXPECT_EQ(builds, 1);
  EXPECT_FALSE(old_handle);
  ASSERT_NE(tree.scene(), nullptr);
  EXPECT_EQ(tree.scene()->name(), "new");
  EXPECT_EQ(log, (std::vector<std::string>{"p:old", "out:old", "~old", "in:new"}));
  tree.advance(0.0);
  EXPECT_EQ(builds, 1);
}

TEST(SceneTree, EnterAndExitHooksFollowAttachment) {
  std::vector<std::string> log;
  eng::SceneTree tree;
  auto detached = std::make_unique<Probe>("p", &log);
  detached->add<Probe>("c", &log);
  EXPECT_TRUE(log.empty());  // not in a tree yet
  auto* p = tree.root().add_child(std::move(detached));
  EXPECT_EQ(log, (std::vector<std::string>{"in:p", "in:c"}));
  log.clear();
  auto owned = tree.root().remove_child(p);
  EXPECT_EQ(log, (std::vector<std::string>{"out:c", "out:p"}));
  EXPECT_FALSE(owned->is_inside_tree());
  EXPECT_EQ(tree.root().find("p"), nullptr);
}

// A node that adds a child from its own enter hook, as controls build their widgets.
class Builder : public Probe {
 public:
  using Probe::Probe;

 protected:
  void enter_tree() override {
    Probe::enter_tree();
    if (child_count() == 0) add<Probe>("built", log());
  }
};

TEST(SceneTree, AChildAddedDuringEnterEntersOnce) {
  std::vector<std::string> log;
  eng::SceneTree tree;
  tree.root().add<Builder>("b", &log);
  EXPECT_EQ(log, (std::vector<std::string>{"in:b", "in:built"}));
}

TEST(SceneTree, FindsByPath) {
  eng::SceneTree tree;
  auto* w = tree.root().add<eng::Node>("World");
  auto* cave = w->add<eng::Node>("Cave");
  EXPECT_EQ(tree.root().find("World/Cave"), cave);
  EXPECT_EQ(tree.root().find("World/Nope"), nullptr);
}

TEST(SceneTree, ManualClockCountsAdvancedTime) {
  eng::SceneTree tree;
  tree.use_manual_clock(true);
  EXPECT_EQ(tree.ticks_msec(), 0u);
  for (int i = 0; i < 60; ++i) tree.advance(1.0 / 60.0);
  EXPECT_NEAR(double(tree.ticks_msec()), 1000.0, 1.0);
}

TEST(SceneTree, RandomSourceIsSeedable) {
  eng::SceneTree a, b;
  a.random().seed(42);
  b.random().seed(42);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.random().randf(), b.random().randf());
  for (int i = 0; i < 200; ++i) {
    const double v = a.random().randf_range(0.85, 1.15);
    EXPECT_GE(v, 0.85);
    EXPECT_LE(v, 1.15);
  }
  eng::Random r1, r2;  // randomized per instance
  EXPECT_NE(r1.randf(), r2.randf());
}

TEST(Node3D, TransformsComposeWithParents) {
  eng::SceneTree tree;
  auto* parent = tree.root().add<eng::Node3D>("parent");
  parent->set_position({10, 0, 0});
  parent->set_rotation({0, float(M_PI / 2), 0});  // +z turns toward +x
  auto* child = parent->add<eng::Node3D>("child");
  child->set_position({0, 1, 2});
  const glm::vec3 p = child->global_position();
  EXPECT_NEAR(p.x, 12.0f, 1e-5f);
  EXPECT_NEAR(p.y, 1.0f, 1e-5f);
  EXPECT_NEAR(p.z, 0.0f, 1e-5f);
  child->set_global_position({0, 0, 0});
  EXPECT_NEAR(glm::length(child->global_position()), 0.0f, 1e-5f);
}

TEST(Node3D, SunRotationGivesItsDirection) {
  // Yaw 38 degrees, pitch -40 degrees: the light's -z points down toward the north-west.
  const float deg = float(M_PI / 180.0);
  const glm::vec3 dir = eng::euler_yxz({-40 * deg, 38 * deg, 0}) * glm::vec3(0, 0, -1);
  EXPECT_NEAR(dir.x, -0.472f, 1e-3f);
  EXPECT_NEAR(dir.y, -0.643f, 1e-3f);
  EXPECT_NEAR(dir.z, -0.604f, 1e-3f);
}

}  // namespace
