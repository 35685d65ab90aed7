#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "game/puzzles/puzzle_fixture.h"

namespace {

using namespace puzzle_test;

struct RoomCase {
  const char* req;
  glm::vec3 door;  // the door's centre in the world
  const char* seal_id;
  const char* seal_name;
  const char* title;
};

// With the rooms' anchors (-10.5, 0, -16) at 45°, (6, 0, 18) at -90° and (18, 0, 9) at 180°, the
// doors face north-west, east and south.
const RoomCase ROOMS[] = {
    {"plates", {-10.5f - 2.4042f, 1.6f, -16.0f - 2.4042f}, "seal_a", "ختم الشمس",
     "الغرفة السرية الأولى"},
    {"dials", {9.4f, 1.6f, 18.0f}, "seal_b", "ختم القمر", "الغرفة السرية الثانية"},
    {"numbers", {18.0f, 1.6f, 12.4f}, "seal_c", "ختم النجمة", "الغرفة السرية الثالثة"},
};

class SecretRoomTest : public PuzzleFixture {
 protected:
  // Inside the room's walls, in its own frame.
  static bool inside(const game::SecretRoom& room, const glm::vec3& world) {
    const glm::vec3 p = glm::vec3(glm::inverse(room.global_transform()) * glm::vec4(world, 1.0f));
    return std::abs(p.x) < 3.1f && p.z > -3.15f && p.z < 3.1f;
  }
};

TEST_F(SecretRoomTest, EachDoorStandsWhereItsTurnFacesItAndOpensOnlyWithItsPuzzle) {
  const auto all = rooms();
  ASSERT_EQ(all.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(Near(all[i]->door->global_position(), ROOMS[i].door, 1e-3f)) << i;
    EXPECT_EQ(all[i]->door->requirements, (Strings{ROOMS[i].req}));
  }

  // A shut room door refuses with its own message.
  take_toasts();
  sounds();
  all[0]->door->try_open();
  EXPECT_EQ(take_toasts(), (Strings{"الباب مغلق بإحكام. لا بد من حل اللغز المرتبط به."}));
  EXPECT_EQ(sounds(), (Strings{"wrong 0.80 -8.0"}));

  game_->solve("levers", "الرافعات الثلاث", 70);
  for (auto* r : all) EXPECT_FALSE(r->door->is_open);
  sounds();
  for (std::size_t i = 0; i < 3; ++i) {
    game_->solve(ROOMS[i].req, "x", 10);
    for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(all[j]->door->is_open, j <= i) << i << " " << j;
    EXPECT_EQ(sounds(), (Strings{"door 0.85 -4.0"})) << i;
  }
  game_->solve("maze", "متاهة الشجيرات", 80);
  EXPECT_TRUE(sounds().empty());
}

TEST_F(SecretRoomTest, ARoomCannotBeEnteredNorItsChestReachedExceptThroughItsOpenDoor) {
  const auto all = rooms();
  for (std::size_t i = 0; i < 3; ++i) {
    game::SecretRoom& room = *all[i];
    SCOPED_TRACE(ROOMS[i].title);
    game::Interactable* chest = points("افتح الصندوق", &room)[0];
    const glm::vec3 goal = world_of(room, {0.0f, 0.0f, 0.5f});

    // From all round, and straight at the two strips beside the door.
    std::vector<std::pair<glm::vec3, glm::vec3>> tries;
    for (int k = 0; k < 8; ++k) {
      const float a = glm::radians(45.0f * float(k) + 22.5f);
      tries.push_back({world_of(room, {6.0f * std::sin(a), 0.0f, 6.0f * std::cos(a)}), goal});
    }
    for (float x : {-2.3f, 2.3f})
      tries.push_back({world_of(room, {x, 0.0f, -5.5f}), world_of(room, {x, 0.0f, 0.0f})});
    int tried = 0;
    for (const auto& [from, to] : tries) {
      SCOPED_TRACE(testing::Message() << "from " << from.x << ", " << from.z);
      // A start that other buildings cover is no way in.
      player_->teleport(from);
      step(30);
      if (!player_->is_on_floor() || pos().y > 0.05f) continue;
      ++tried;
      for (int s = 0; s < 160; ++s) {
        walk_to(to, 1);
        ASSERT_FALSE(inside(room, pos())) << "from " << from.x << ", " << from.z;
        ASSERT_NE(player_->interact_target.get(), chest) << "from " << from.x << ", " << from.z;
      }
    }

    EXPECT_GE(tried, 8);  // both strips beside the door among them

    // Opened by its puzzle, the door lets the player walk in and open the chest.
    game_->solve(ROOMS[i].req, "x", 10);
    ASSERT_TRUE(room.door->is_open);
    // The camera looks into the room, as it does once the player has turned it there.
    rig_->set_yaw(room.rotation().y + glm::pi<float>());
    stand_at(world_of(room, {0.0f, 0.0f, -5.5f}));
    // Up to the chest, wherever the room keeps it, from the side of the door.
    const glm::vec3 at = room.chest->position();
    ASSERT_TRUE(walk_to(world_of(room, {at.x, 0.0f, at.z - 1.5f}), 400));
    EXPECT_TRUE(inside(room, pos()));
    ASSERT_EQ(player_->interact_target.get(), chest);
    hud_->close_modal();
    EXPECT_TRUE(player_->try_interact());
    EXPECT_TRUE(game_->has_item(ROOMS[i].seal_id));
    EXPECT_EQ(game_->item_name(ROOMS[i].seal_id), ROOMS[i].seal_name);
    EXPECT_EQ(hud_->modal_title(), ROOMS[i].title);
  }
}

}  // namespace
