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
    {"plates",
     {-10.5f - 2.4042f, 1.6f, -16.0f - 2.4042f},
     "seal_a",
     "ختم الشمس",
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

// The first thing a ray straight down from 3 m over a room's point meets, in the world.
float floor_under(eng::PhysicsWorld& physics, const glm::vec3& at) {
  physics.sync();
  const eng::RayHit hit = physics.intersect_ray(at + glm::vec3(0, 3, 0), at - glm::vec3(0, 5, 0));
  return hit ? hit.point.y : -100.0f;
}

TEST_F(SecretRoomTest, EachRoomLooksAsItsTextTellsOfIt) {
  const auto all = rooms();
  ASSERT_EQ(all.size(), 3u);
  auto lights = [](const game::SecretRoom& room) {
    std::vector<const eng::Light3D*> out;
    for (const auto& c : room.children())
      if (auto* l = dynamic_cast<const eng::Light3D*>(c.get())) out.push_back(l);
    return out;
  };

  // The first, dark: its one light a warm spot straight over the chest.
  const game::SecretRoom& dark = *all[0];
  EXPECT_EQ(dark.look, game::SecretRoom::Look::Dark);
  ASSERT_EQ(lights(dark).size(), 1u);
  const auto* spot = dynamic_cast<const eng::SpotLight3D*>(lights(dark)[0]);
  ASSERT_NE(spot, nullptr);
  const glm::vec3 chest_at = dark.chest->global_position();
  EXPECT_NEAR(spot->global_position().x, chest_at.x, 1e-4f);
  EXPECT_NEAR(spot->global_position().z, chest_at.z, 1e-4f);
  const glm::vec3 shines = -glm::vec3(spot->global_transform()[2]);
  EXPECT_GT(glm::dot(glm::normalize(shines), glm::vec3(0, -1, 0)), 0.999f);
  EXPECT_GT(spot->color.r, spot->color.b + 0.3f) << "warm";

  // The second, under the ground: its floor, its chest and its stele a flight of steps down,
  // the landing inside its door still at ground level; the ground outside is whole.
  const game::SecretRoom& sunk = *all[1];
  EXPECT_EQ(sunk.look, game::SecretRoom::Look::Sunk);
  const float depth = game::SecretRoom::SUNK_DEPTH;
  EXPECT_NEAR(floor_under(physics_, world_of(sunk, {0.0f, 0.0f, 1.5f})), -depth, 1e-3f);
  EXPECT_NEAR(floor_under(physics_, world_of(sunk, {2.5f, 0.0f, 2.5f})), -depth, 1e-3f);
  EXPECT_NEAR(floor_under(physics_, world_of(sunk, {0.0f, 0.0f, -2.9f})), 0.0f, 1e-3f);
  EXPECT_NEAR(floor_under(physics_, world_of(sunk, {0.0f, 0.0f, -5.0f})), 0.0f, 1e-3f);
  EXPECT_NEAR(floor_under(physics_, world_of(sunk, {5.0f, 0.0f, 0.0f})), 0.0f, 1e-3f);
  // Halfway down the flight the feet are halfway down.
  EXPECT_NEAR(floor_under(physics_, world_of(sunk, {0.0f, 0.0f, -1.7f})), -0.5f * depth, 0.05f);
  EXPECT_NEAR(sunk.chest->global_position().y, -depth, 1e-4f);
  EXPECT_NEAR(sunk.stele->global_position().y, -depth, 1e-4f);
  int steps = 0;
  for (const auto& c : sunk.children()) steps += c->name() == "Step" ? 1 : 0;
  EXPECT_EQ(steps, game::SecretRoom::SUNK_STEPS);

  // The third: the seal in a stone box in a corner, clear of the stele in the other.
  const game::SecretRoom& boxed = *all[2];
  EXPECT_EQ(boxed.look, game::SecretRoom::Look::StoneBox);
  const glm::vec3 p = boxed.chest->position();
  EXPECT_GT(std::abs(p.x), 3.1f - 1.0f);
  EXPECT_GT(p.z, 3.1f - 1.0f);
  EXPECT_GT(glm::distance(p, boxed.stele->position()), 3.0f);
  const auto* body = dynamic_cast<const eng::MeshInstance3D*>(boxed.chest->child(0)->child(1));
  ASSERT_NE(body, nullptr);
  const glm::vec4 c = body->material->albedo;
  EXPECT_LT(std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}), 0.1f) << "grey stone, not wood";
  // The lit rooms keep their lamp.
  EXPECT_EQ(lights(boxed).size(), 1u);
  EXPECT_NE(dynamic_cast<const eng::OmniLight3D*>(lights(boxed)[0]), nullptr);
}

}  // namespace
