/*
 * Checks what a use point does when it is used: setup gives it a prompt, a callback and the
 * one-shot choice, and interact then runs the callback or refuses, depending on enabled, one_shot
 * and used.
 */
#include <gtest/gtest.h>

#include "game/player/interactable.h"
#include "game/world/layers.h"

namespace {

using game::Interactable;

TEST(Interactable, IsAMarkerOnLayerFourThatTakesNoPartInPhysics) {
  Interactable point;
  EXPECT_TRUE(point.has_tag(Interactable::TAG));
  EXPECT_EQ(point.collision_layer, game::LAYER_INTERACT);
  EXPECT_EQ(point.collision_mask, 0u);
  EXPECT_FALSE(point.monitoring);
  EXPECT_FALSE(point.monitorable);
  EXPECT_EQ(point.child_count(), 0u);  // no shape: only its position counts
}

TEST(Interactable, UseRunsTheCallbackUnlessDisabledOrSpent) {
  // A repeatable point also ends with used set, so the flag alone refuses nothing; it blocks
  // further uses only together with one_shot. Three uses of the one-shot row thus give one call,
  // while a disabled point is never marked used.
  struct Case {
    const char* what;
    bool enabled, one_shot;
    int uses, calls;
    bool used;
  };
  for (const Case c :
       {Case{"repeatable", true, false, 3, 3, true}, Case{"one-shot", true, true, 3, 1, true},
        Case{"disabled", false, false, 2, 0, false},
        Case{"disabled one-shot", false, true, 2, 0, false}}) {
    SCOPED_TRACE(c.what);
    Interactable point;
    int calls = 0;
    point.setup(
        "اقرأ", [&] { ++calls; }, c.one_shot);
    point.enabled = c.enabled;
    EXPECT_EQ(point.prompt, "اقرأ");
    EXPECT_EQ(point.one_shot, c.one_shot);
    for (int i = 0; i < c.uses; ++i) point.interact(nullptr);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(point.used, c.used);
  }
}

// Were used set only after the callback returned, the nested interact would start the callback
// again without end.
TEST(Interactable, OneShotIsSpentBeforeItsCallbackRuns) {
  Interactable point;
  bool used_seen = false;
  int calls = 0;
  point.setup(
      "خذ المفتاح",
      [&] {
        used_seen = point.used;
        ++calls;
        point.interact(nullptr);  // a use from inside its own callback is already refused
      },
      true);
  point.interact(nullptr);
  EXPECT_TRUE(used_seen);
  EXPECT_EQ(calls, 1);

  Interactable empty;  // without a callback a use still spends it
  empty.setup("افتح الصندوق", nullptr, true);
  empty.interact(nullptr);
  EXPECT_TRUE(empty.used);
}

}  // namespace
