#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/player/interactable.h"
#include "game/player/player_world_fixture.h"
#include "game/world/util.h"

namespace {

using namespace player_world_test;
using game::Interactable;

// The player standing still on the plaza at z = 5, the rig at its initial yaw 0 and pitch -0.16,
// so the view runs north and a little down: (0, -0.159, -0.987).
class TargetingTest : public PlayerWorldFixture {
 protected:
  void SetUp() override {
    PlayerWorldFixture::SetUp();
    stand_at({0.0f, 0.5f, 5.0f});
    here_ = pos();
    ASSERT_EQ(here_.x, 0.0f);
    ASSERT_EQ(here_.z, 5.0f);
  }

  Interactable* point_at(const glm::vec3& offset, std::string prompt = "تفاعل") {
    auto* p = scene_->add<Interactable>();
    p->setup(std::move(prompt), nullptr);
    p->set_position(here_ + offset);
    return p;
  }

  Interactable* target() const { return player_->interact_target.get(); }

  glm::vec3 here_{0.0f};
};

TEST_F(TargetingTest, ReachAndViewDecideWhatIsInRange) {
  struct Case {
    const char* what;
    glm::vec3 offset;
    bool targeted;
  };
  // Level with the player, a direction whose dot product with the view is `dot`; to the west,
  // where nothing stands in the way (the well stands to the east).
  auto level_at = [](float dot) {
    const float c = dot / std::cos(0.16f);
    return 2.0f * glm::vec3(-std::sqrt(1.0f - c * c), 0.0f, -c);
  };
  const Case cases[] = {
      {"ahead at exactly 3.4", {0.0f, 0.0f, -3.4f}, true},
      {"ahead at 3.41", {0.0f, 0.0f, -3.41f}, false},
      {"square to the side (dot 0)", {-3.0f, 0.0f, 0.0f}, true},
      {"behind, on the camera's side", {0.0f, 0.0f, 1.0f}, false},
      {"a little behind the side (dot -0.09)", level_at(-0.09f), true},
      {"further behind the side (dot -0.11)", level_at(-0.11f), false},
      {"right above the soles, the view looking down", {0.0f, 2.0f, 0.0f}, false},
      {"exactly at the soles", {0.0f, 0.0f, 0.0f}, true},
      {"a gate's centre 2.2 up, 2.58 ahead", {0.0f, 2.2f, -2.58f}, true},
      {"a gate's centre 2.2 up, 2.6 ahead", {0.0f, 2.2f, -2.6f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Interactable* p = point_at(c.offset);
    step();
    EXPECT_EQ(target(), c.targeted ? p : nullptr);
    scene_->remove_child(p);
  }
  // The first case is a true boundary case, not one rounded into reach.
  Interactable* edge = point_at({0.0f, 0.0f, -3.4f});
  EXPECT_EQ(glm::distance(edge->global_position(), pos()), 3.4f);
}

TEST_F(TargetingTest, TheNearestWinsAndOfEqualOnesTheLaterInTagOrder) {
  Interactable* far = point_at({0.0f, 0.0f, -3.0f});
  Interactable* near = point_at({0.5f, 0.0f, -2.0f});
  Interactable* nearer_disabled = point_at({0.0f, 0.0f, -1.0f});
  nearer_disabled->enabled = false;
  step();
  EXPECT_EQ(target(), near);
  scene_->remove_child(near);
  step();
  EXPECT_EQ(target(), far);

  // Two at the very same distance: the one added later wins, whichever side it is on.
  Interactable* left = point_at({-1.0f, 0.0f, -2.0f});
  Interactable* right = point_at({1.0f, 0.0f, -2.0f});
  step();
  EXPECT_EQ(target(), right);
  scene_->remove_child(left);
  left = point_at({-1.0f, 0.0f, -2.0f});
  step();
  EXPECT_EQ(target(), left);
}

TEST_F(TargetingTest, WithoutACameraRigTheViewIsNorth) {
  Interactable* north = point_at({0.0f, 0.0f, -2.0f});
  rig_->set_yaw(glm::pi<float>());  // looking south
  step(2);
  EXPECT_EQ(target(), nullptr);
  player_->camera_rig = {};
  step();
  EXPECT_EQ(target(), north);
}

TEST_F(TargetingTest, TryInteractUsesTheTargetEvenWhenItIgnoresTheUse) {
  EXPECT_FALSE(player_->try_interact());  // nothing in reach

  int opened = 0;
  Interactable* chest = point_at({0.0f, 0.0f, -2.0f});
  chest->setup(
      "افتح الصندوق", [&] { ++opened; }, true);
  step();
  ASSERT_EQ(target(), chest);
  EXPECT_TRUE(player_->try_interact());
  EXPECT_TRUE(player_->try_interact());  // spent, still in reach and still answered true
  EXPECT_EQ(opened, 1);
  step();
  EXPECT_EQ(target(), nullptr);  // a spent one-shot point is no longer targeted: its prompt goes

  // A point without a callback is used without effect.
  scene_->remove_child(chest);
  Interactable* bare = point_at({0.0f, 0.0f, -1.5f});
  step();
  EXPECT_TRUE(player_->try_interact());
  EXPECT_TRUE(bare->used);

  // A target that is gone is not used.
  bare->queue_free();
  tree_.advance(0.0);
  EXPECT_EQ(target(), nullptr);
  EXPECT_FALSE(player_->try_interact());
}

TEST_F(TargetingTest, WhileFrozenTheTargetStaysAndCannotBeUsed) {
  int uses = 0;
  Interactable* stele = point_at({0.0f, 0.0f, -2.0f}, "اقرأ");
  stele->setup("اقرأ", [&] { ++uses; });
  step();
  ASSERT_EQ(target(), stele);
  player_->frozen = true;
  stele->set_position(here_ + glm::vec3(0.0f, 0.0f, -30.0f));
  Interactable* closer = point_at({0.0f, 0.0f, -1.0f});
  step(5);
  EXPECT_EQ(target(), stele);
  EXPECT_FALSE(player_->try_interact());
  EXPECT_EQ(uses, 0);
  player_->frozen = false;
  step();
  EXPECT_EQ(target(), closer);
}

TEST_F(TargetingTest, NothingIsUsedThroughAWall) {
  // A wall across the view, 1.5 ahead, and a point just behind it.
  const eng::MaterialRef stone = game::Util::mat({0.5f, 0.5f, 0.5f});
  auto* house = scene_->add<eng::Node3D>("House");
  auto* wall =
      game::Util::solid(house, here_ + glm::vec3(0.0f, 1.5f, -1.5f), {4.0f, 3.0f, 0.3f}, stone);
  Interactable* behind = point_at({0.0f, 1.0f, -2.0f});
  step();
  EXPECT_EQ(target(), nullptr);

  // A farther point in sight is the target, though the hidden one is nearer.
  Interactable* beside = point_at({-2.8f, 1.0f, -1.0f});
  step();
  EXPECT_EQ(target(), beside);
  scene_->remove_child(beside);

  // Off the world's solid layer (an open door) the wall no longer hides anything.
  wall->collision_layer = 0;
  step();
  EXPECT_EQ(target(), behind);
  wall->collision_layer = game::LAYER_WORLD;

  // Volumes do not hide: a trigger and a mirror's face between the chest and the point.
  scene_->remove_child(house);
  auto* volumes = scene_->add<eng::Node3D>("Volumes");
  game::Util::area(volumes, here_ + glm::vec3(0.0f, 1.0f, -1.0f), {2.0f, 2.0f, 0.3f});
  auto* face = game::Util::area(volumes, here_ + glm::vec3(0.0f, 1.0f, -1.4f), {2.0f, 2.0f, 0.3f});
  face->collision_layer = game::LAYER_MIRROR;
  step();
  EXPECT_EQ(target(), behind);
}

TEST_F(TargetingTest, APointInsideItsOwnCarrierOrOnTheGroundIsInSight) {
  // A stele's point stands inside its slab; a pedestal's inside its block: the body placed beside
  // the point, under the same parent, does not hide it.
  const eng::MaterialRef stone = game::Util::mat({0.5f, 0.5f, 0.5f});
  auto* stele = scene_->add<eng::Node3D>("Stele");
  stele->set_position(here_ + glm::vec3(0.0f, 0.0f, -2.0f));
  game::Util::solid(stele, {0.0f, 0.9f, 0.0f}, {1.3f, 1.8f, 0.3f}, stone);
  auto* read = stele->add<Interactable>();
  read->set_position({0.0f, 1.0f, 0.0f});
  step();
  EXPECT_EQ(target(), read);

  // Another object's body around the point does hide it.
  auto* other = scene_->add<eng::Node3D>("Other");
  other->set_position(here_ + glm::vec3(-1.5f, 0.0f, -1.0f));
  game::Util::solid(other, {0.0f, 0.9f, 0.0f}, {1.3f, 1.8f, 0.3f}, stone);
  auto* hidden = scene_->add<Interactable>();
  hidden->set_position(here_ + glm::vec3(-1.5f, 1.0f, -1.0f));
  step();
  EXPECT_EQ(target(), read);

  // A point lying on the ground is seen from the chest.
  scene_->remove_child(stele);
  scene_->remove_child(other);
  Interactable* low = point_at({-1.0f, 0.0f, -1.0f});
  step();
  EXPECT_EQ(target(), low);
}

}  // namespace
