/*
 * Checks how tweens change values and fire callbacks as the scene tree advances. Each test adds a
 * node, builds a chain of steps on it and moves time on in fixed frames, so a frame count stands
 * for an exact moment. The steps write through pointers to local variables, which the test then
 * reads. Nothing moves until the tree advances.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/scene_tree.h"

namespace {

// Sixty frames make one second, so 30 frames are half a second.
constexpr double FRAME = 1.0 / 60.0;

void run(eng::SceneTree& tree, int frames) {
  for (int i = 0; i < frames; ++i) tree.advance(FRAME);
}

TEST(Tween, LinearPropertyReachesItsValueOnTime) {
  eng::SceneTree tree;
  auto* node = tree.root().add<eng::Node>("n");
  float value = 2.0f;
  node->create_tween().property(&value, 4.0f, 1.0);
  run(tree, 30);
  EXPECT_NEAR(value, 3.0f, 1e-4f);  // halfway in time is halfway in value
  run(tree, 30);
  EXPECT_FLOAT_EQ(value, 4.0f);
  EXPECT_FALSE(node->has_running_tweens());
}

TEST(Tween, SineInOutEasesAtBothEnds) {
  EXPECT_DOUBLE_EQ(eng::ease(eng::Ease::SineInOut, 0.0), 0.0);
  EXPECT_NEAR(eng::ease(eng::Ease::SineInOut, 0.5), 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(eng::ease(eng::Ease::SineInOut, 1.0), 1.0);
  EXPECT_LT(eng::ease(eng::Ease::SineInOut, 0.1), 0.1);  // slow start
  EXPECT_GT(eng::ease(eng::Ease::SineInOut, 0.9), 0.9);  // slow finish
}

TEST(Tween, StepsRunInSequenceWithWaitsAndCallbacks) {
  // The shape of a toast: wait 2.6 s, fade over 0.6 s, then free.
  eng::SceneTree tree;
  auto* toast = tree.root().add<eng::Node>("toast");
  // The handle can be tested after the node is freed, when the raw pointer no longer may be used.
  auto handle = toast->handle();
  float alpha = 1.0f;
  std::vector<int> order;
  toast->create_tween()
      .wait(2.6)
      .callback([&] { order.push_back(1); })
      .property(&alpha, 0.0f, 0.6)
      .callback([&] {
        order.push_back(2);
        toast->queue_free();
      });
  run(tree, 155);  // 2.583 s
  EXPECT_TRUE(order.empty());
  EXPECT_FLOAT_EQ(alpha, 1.0f);
  run(tree, 2);  // 2.617 s: the fade has begun
  EXPECT_EQ(order, (std::vector<int>{1}));
  EXPECT_LT(alpha, 1.0f);
  // 193 frames in all, 3.217 s, just past the 2.6 s wait and the 0.6 s fade.
  run(tree, 36);  // past 3.2 s
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_FLOAT_EQ(alpha, 0.0f);
  // The last callback only queues the node; by the end of the run it is gone and the handle is
  // empty.
  EXPECT_FALSE(handle);
}

TEST(Tween, ParallelStepsRunTogether) {
  eng::SceneTree tree;
  auto* node = tree.root().add<eng::Node>("door");
  glm::vec3 pos(0.0f);
  float energy = 0.0f;
  node->create_tween()
      .property(&pos, glm::vec3(0, -4, 0), 1.0)
      .parallel()
      .property(&energy, 2.0f, 0.5);
  // After half a second the position is halfway through its one-second move, while the shorter
  // energy step has already finished.
  run(tree, 30);
  EXPECT_NEAR(pos.y, -2.0f, 1e-4f);
  EXPECT_FLOAT_EQ(energy, 2.0f);
  run(tree, 30);
  EXPECT_FLOAT_EQ(pos.y, -4.0f);
}

TEST(Tween, StartValueIsReadWhenTheStepBegins) {
  eng::SceneTree tree;
  auto* node = tree.root().add<eng::Node>("n");
  float value = 0.0f;
  node->create_tween().wait(0.5).property(&value, 10.0f, 0.5);
  run(tree, 15);
  value = 8.0f;  // changed during the wait: the slide starts from here
  run(tree, 30);
  // At 0.75 s the slide is halfway from 8 to 10, which is 9. Had it read its start when it was
  // built, it would be at 5.
  EXPECT_NEAR(value, 9.0f, 0.05f);
}

TEST(Tween, DiesWithItsNode) {
  eng::SceneTree tree;
  auto* node = tree.root().add<eng::Node>("n");
  int calls = 0;
  node->create_tween().wait(0.1).callback([&] { ++calls; });
  // Queued before any frame has run, so the callback due at 0.1 s must not fire in the half second
  // that follows.
  node->queue_free();
  run(tree, 30);
  EXPECT_EQ(calls, 0);
}

TEST(Tween, KillStopsIt) {
  eng::SceneTree tree;
  auto* node = tree.root().add<eng::Node>("n");
  float v = 0.0f;
  auto& tw = node->create_tween();
  tw.property(&v, 1.0f, 1.0);
  run(tree, 10);
  tw.kill();
  const float frozen = v;
  // Another second would have carried the value to 1 if the tween were still running.
  run(tree, 60);
  EXPECT_FLOAT_EQ(v, frozen);
}

}  // namespace
