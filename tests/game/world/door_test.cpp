/*
 * Checks a door's whole life against a sandboxed game: setup, locked refusal, opening, slide and
 * removal. Doors are attached to a small scene, then driven by puzzle events from the game, by
 * their interaction point or by direct calls. Results are read from the door's own state, the
 * recorded sounds and the collected toasts. Time passes only when a test steps the tree, and
 * reading the sounds empties the record, so each check sees just what happened since the last one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene_tree.h"
#include "game/player/interactable.h"
#include "game/sandbox.h"
#include "game/world/door.h"
#include "game/world/util.h"

namespace {

namespace fs = std::filesystem;

// The sandbox is a base class, so it is built before the tree and destroyed after it; the doors in
// the tree hold references to its game and sounds.
class DoorTest : public ::testing::Test, protected GameSandbox {
 protected:
  DoorTest() : GameSandbox("door") {}

  void SetUp() override {
    toasts_ = game_->toast.connect([this](const std::string& msg) { toasts.push_back(msg); });
    tree_.use_manual_clock(true);
    tree_.random().seed(7);
    world_ = tree_.set_scene(std::make_unique<eng::Node3D>("World"));
  }
  void TearDown() override { tree_.set_scene(nullptr); }

  // A gate door, attached before its setup as every door in the game is.
  game::Door* make_door(std::vector<std::string> reqs, glm::vec3 pos = {38.0f, 2.2f, 0.0f},
                        glm::vec3 size = {0.8f, 4.4f, 8.0f}) {
    // Joining the tree with no requirements yet means the check made on joining finds nothing to
    // act on. A list that is already met therefore leaves the door shut until the next puzzle
    // event.
    auto* door = world_->add<game::Door>(*game_, *sfx_);
    door->setup(pos, size, stone_, std::move(reqs));
    return door;
  }

  // Takes every recorded sound but keeps only the door's, so tests that solve puzzles need not
  // care what else was played. The sounds left out are gone too.
  std::vector<std::string> take_door_sounds() {
    std::vector<std::string> out;
    for (auto& s : take_sounds())
      if (s.rfind("door ", 0) == 0) out.push_back(s);
    return out;
  }

  void advance(double seconds) {
    // Steps whole frames of 1/60 s. Adding 0.5 rounds to the nearest count, so 0.8 s gives 48
    // frames even if the product falls just below 48.
    for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) tree_.advance(1.0 / 60.0);
  }

  eng::SceneTree tree_;
  eng::Node* world_ = nullptr;
  eng::MaterialRef stone_ = game::Util::mat(game::palette::STONE.base);
  std::vector<std::string> toasts;

 private:
  // Declared after the list its handler writes to, so it is destroyed first.
  eng::Connection toasts_;
};

using Strings = std::vector<std::string>;

TEST_F(DoorTest, SetupBuildsABlockingBodyAndAnOpenPointAtItsCentre) {
  game::Door* door = make_door({"cave_key"});
  EXPECT_EQ(door->position(), glm::vec3(38.0f, 2.2f, 0.0f));
  EXPECT_EQ(door->requirements, Strings{"cave_key"});
  EXPECT_FLOAT_EQ(door->open_offset, 4.0f);
  EXPECT_FALSE(door->is_open);
  EXPECT_EQ(door->locked_message, "الباب مغلق. عليك حل اللغز أولاً.");
  EXPECT_FALSE(door->on_opened);

  ASSERT_EQ(door->child_count(), 2u);
  ASSERT_EQ(door->child(0), door->body);
  EXPECT_EQ(door->body->position(), glm::vec3(0.0f));
  EXPECT_EQ(door->body->collision_layer, game::LAYER_WORLD);
  EXPECT_EQ(door->body->collision_mask, 0u);
  auto* shape = dynamic_cast<eng::CollisionShape3D*>(door->body->child(0));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->shape, eng::Shape::box({0.8f, 4.4f, 8.0f}));

  // The point is the body's sibling, at the shut door's centre.
  auto* point = dynamic_cast<game::Interactable*>(door->child(1));
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point, door->point);
  EXPECT_EQ(point->prompt, "افتح");
  EXPECT_FALSE(point->one_shot);
  EXPECT_EQ(point->global_position(), glm::vec3(38.0f, 2.2f, 0.0f));
  EXPECT_EQ(tree_.tagged("interactable"), std::vector<eng::Node*>{point});
}

TEST_F(DoorTest, OpensOnlyOnASolveAfterSetupAndOnlyOnce) {
  game_->solve("plates", "ألواح الترتيب");
  game::Door* door = make_door({"plates"});
  advance(0.5);
  EXPECT_FALSE(door->is_open);  // already solved, but no event has arrived since setup
  EXPECT_EQ(door->body->collision_layer, game::LAYER_WORLD);

  game_->solve("mirror", "أشعة الضوء");  // any puzzle's event re-examines the whole list
  EXPECT_TRUE(door->is_open);
  EXPECT_EQ(take_door_sounds(), Strings{"door 0.85 -4.0"});

  // Three more triggers reach the open door: an event, a forced open and an attempt. The earlier
  // check emptied the record, so any sound now would be a second opening.
  game_->solve("dials", "الأقراص");
  door->open();
  door->try_open();
  advance(2.0);
  EXPECT_TRUE(take_door_sounds().empty());
}

TEST_F(DoorTest, WaitsForEveryRequirement) {
  game::Door* door = make_door({"plates", "dials"});
  // Solved in the reverse of the list's order, since only the complete set matters.
  game_->solve("dials", "الأقراص");
  EXPECT_FALSE(door->is_open);
  game_->solve("plates", "ألواح الترتيب");
  EXPECT_TRUE(door->is_open);
}

TEST_F(DoorTest, ChecksItsListWhenItJoinsTheTree) {
  game_->solve("seals", "الأختام");
  auto door = std::make_unique<game::Door>(*game_, *sfx_);
  // The reverse of make_door's order: the list is filled while the door is detached, so nothing
  // opens until add_child runs the check.
  door->setup({-38.0f, 2.2f, 0.0f}, {0.8f, 4.4f, 8.0f}, stone_, {"seals"});
  EXPECT_FALSE(door->is_open);
  auto* placed = static_cast<game::Door*>(world_->add_child(std::move(door)));
  EXPECT_TRUE(placed->is_open);
  EXPECT_EQ(take_door_sounds(), Strings{"door 0.85 -4.0"});
}

TEST_F(DoorTest, UsingAShutDoorWithRequirementsOnlyRefuses) {
  struct Case {
    const char* what;
    const char* requirement;
    bool own_message;
    bool solved_before_setup;
  };
  for (const Case c : {Case{"default message", "numbers", false, false},
                       Case{"own message", "cave_key", true, false},
                       Case{"met but no event since setup", "seals", true, true}}) {
    SCOPED_TRACE(c.what);
    if (c.solved_before_setup) game_->solve(c.requirement, "لغز");
    game::Door* door = make_door({c.requirement});
    // Set after setup, so the refusal must read the message when the door is used.
    if (c.own_message) door->locked_message = "بوابة الأختام تحتاج ثلاثة أختام.";
    toasts.clear();
    take_sounds();
    // Used twice to show that a refusal neither uses up the point nor wears the lock down.
    door->point->interact(nullptr);
    door->point->interact(nullptr);
    const std::string msg =
        c.own_message ? "بوابة الأختام تحتاج ثلاثة أختام." : "الباب مغلق. عليك حل اللغز أولاً.";
    EXPECT_EQ(toasts, (Strings{msg, msg}));
    EXPECT_EQ(take_sounds(), (Strings{"wrong 0.80 -8.0", "wrong 0.80 -8.0"}));
    EXPECT_FALSE(door->is_open);
    EXPECT_EQ(door->body->collision_layer, game::LAYER_WORLD);
    world_->remove_child(door);
  }
}

TEST_F(DoorTest, ADoorWithoutRequirementsOpensOnFirstUse) {
  game::Door* door = make_door({});
  int opened = 0;
  door->on_opened = [&] { ++opened; };
  door->point->interact(nullptr);
  EXPECT_TRUE(door->is_open);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(take_sounds(), Strings{"door 0.85 -4.0"});
  door->point->interact(nullptr);  // an open door ignores its point
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(take_sounds().empty());
  EXPECT_TRUE(toasts.empty());
}

TEST_F(DoorTest, StopsBlockingAtOnceThenSinksOverTheSlide) {
  struct Case {
    const char* what;
    glm::vec3 pos, size;
    // The shut centre's height less the 4 m slide: 2.2 - 4 = -1.8 for the gate, 1.6 - 4 = -2.4 for
    // the secret room.
    float end_centre_y;
  };
  for (const Case c : {Case{"gate", {0, 2.2f, 38}, {8, 4.4f, 0.8f}, -1.8f},
                       Case{"secret room", {5, 1.6f, -8}, {3.2f, 3.2f, 0.6f}, -2.4f}}) {
    SCOPED_TRACE(c.what);
    game::Door* door = make_door({}, c.pos, c.size);
    eng::StaticBody3D* body = door->body;
    door->open();
    // Off every layer before the first frame of the slide.
    EXPECT_EQ(body->collision_layer, 0u);
    EXPECT_EQ(body->collision_mask, 0u);
    EXPECT_FLOAT_EQ(body->position().y, 0.0f);

    advance(0.8);  // half way: the sine ease is at its midpoint
    EXPECT_NEAR(body->position().y, -2.0f, 1e-3f);
    advance(0.8);
    EXPECT_NEAR(body->position().y, -4.0f, 1e-4f);
    // Another second past the 1.6 s slide shows that the body stays down and does not overshoot.
    advance(1.0);
    EXPECT_NEAR(body->global_position().y, c.end_centre_y, 1e-4f);
    EXPECT_EQ(door->position(), c.pos);  // the door and its point stay
    EXPECT_EQ(door->point->global_position(), c.pos);
    world_->remove_child(door);
  }
}

TEST_F(DoorTest, TheSubscriptionEndsWithTheDoor) {
  // Compared with a starting count, as the game may have handlers of its own.
  const std::size_t before = game_->puzzle_solved.handler_count();
  game::Door* door = make_door({"plates"});
  EXPECT_EQ(game_->puzzle_solved.handler_count(), before + 1);
  world_->remove_child(door);  // destroyed here
  EXPECT_EQ(game_->puzzle_solved.handler_count(), before);
  game_->solve("plates", "ألواح الترتيب");
  EXPECT_TRUE(take_door_sounds().empty());
}

}  // namespace
