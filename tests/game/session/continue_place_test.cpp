// Continue never strands the player: wherever a save says he stood, he goes on where he can walk
// back to the spawn. What he can reach is found here on its own, by walking the ground in
// half-metre steps from the spawn with the player's body, through the real world with its shut
// gates and doors, and every place Continue gives must lie on it.
#include <cmath>
#include <cstdint>
#include <deque>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "game/player/player.h"
#include "game/session/session_fixture.h"
#include "game/world/layers.h"

namespace session_test {
namespace {

// Steps of half a metre: narrow enough for the gaps between houses, palms and walls.
constexpr float STEP = 0.5f;
using Cell = std::pair<int, int>;  // (x, z) in steps

class ContinuePlace : public SessionFixture {
 protected:
  eng::PhysicsWorld& physics() { return *h().tree().service<eng::PhysicsWorld>(); }

  // Whether a ball of the body's width passes from a to b and back: a sweep that starts inside a
  // solid and leaves it does not see it, so both ways are asked.
  bool clear(const glm::vec3& a, const glm::vec3& b) {
    eng::QueryFilter world;
    world.mask = game::LAYER_WORLD;
    const float r = game::Player::RADIUS;
    return physics().cast_sphere(a, b, r, world) >= 1.0f &&
           physics().cast_sphere(b, a, r, world) >= 1.0f;
  }
  static glm::vec3 at(const Cell& c, float y) {
    return {float(c.first) * STEP, y, float(c.second) * STEP};
  }
  // Room for the body standing at the cell's centre.
  bool room_at(const Cell& c) {
    return clear(at(c, game::Player::HEIGHT), at(c, game::Player::RADIUS + 0.05f));
  }
  // A step from one cell's centre to the next, at the knees and at the chest.
  bool step_clear(const Cell& a, const Cell& b) {
    return clear(at(a, 0.5f), at(b, 0.5f)) && clear(at(a, 1.2f), at(b, 1.2f));
  }
  // Every cell the player walks to from the spawn.
  std::set<Cell> walkable_from_spawn() {
    const Cell spawn{0, int(17.0f / STEP)};
    std::set<Cell> seen{spawn};
    std::deque<Cell> todo{spawn};
    while (!todo.empty()) {
      const Cell c = todo.front();
      todo.pop_front();
      for (const Cell& d : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}}) {
        const Cell n{c.first + d.first, c.second + d.second};
        const float x = float(n.first) * STEP, z = float(n.second) * STEP;
        if (std::abs(x) > 150.0f || z < -160.0f || z > 140.0f || seen.count(n)) continue;
        if (!room_at(n) || !step_clear(c, n)) continue;
        seen.insert(n);
        todo.push_back(n);
      }
    }
    return seen;
  }
  static bool on(const std::set<Cell>& ground, const glm::vec3& p) {
    const int x = int(std::lround(p.x / STEP)), z = int(std::lround(p.z / STEP));
    for (int dx = -2; dx <= 2; ++dx)  // within a metre
      for (int dz = -2; dz <= 2; ++dz)
        if (ground.count({x + dx, z + dz})) return true;
    return false;
  }
};

TEST_F(ContinuePlace, EverySavedPlaceOnTheGroundGoesOnWhereTheSpawnCanBeReached) {
  launch();
  const std::set<Cell> ground = walkable_from_spawn();
  ASSERT_GT(ground.size(), 12000u);  // the village and the cave
  ASSERT_TRUE(on(ground, {-4.0f, 0.0f, -55.0f})) << "the cave's chamber";
  ASSERT_FALSE(on(ground, {0.0f, 0.0f, -100.0f})) << "beyond the wall";
  int stranded = 0, moved = 0;
  for (float x = -150.0f; x <= 150.0f; x += 4.0f)
    for (float z = -160.0f; z < 140.0f; z += 4.0f) {
      glm::vec3 pos{x, 0.02f, z};
      float yaw = 1.0f;
      s().continue_place(pos, yaw);
      moved += glm::vec2(pos.x, pos.z) != glm::vec2(x, z);
      if (!on(ground, pos) && ++stranded <= 10)
        ADD_FAILURE() << "(" << x << ", " << z << ") -> (" << pos.x << ", " << pos.z << ")";
    }
  EXPECT_EQ(stranded, 0);
  EXPECT_GT(moved, 4000);  // most of the ground is beyond the wall
}

// Off the ground: a place over the chamber's roof, beyond the wall, would leave him on the roof
// and then outside; one over the corridor's roof inside the wall is his to climb down from.
TEST_F(ContinuePlace, APlaceAboveTheCaveIsOnlyKeptInsideTheWall) {
  launch();
  const std::set<Cell> ground = walkable_from_spawn();
  struct Case {
    glm::vec3 saved;
    bool kept;
  };
  for (const Case& c : {Case{{0.0f, 6.0f, -51.0f}, false}, Case{{8.0f, 0.0f, -50.0f}, false},
                        Case{{0.0f, 6.0f, -30.0f}, true}, Case{{0.0f, 3.0f, -52.0f}, true},
                        Case{{-6.0f, 0.0f, -55.0f}, true}}) {
    SCOPED_TRACE(testing::Message() << c.saved.x << ", " << c.saved.y << ", " << c.saved.z);
    glm::vec3 pos = c.saved;
    float yaw = 0.0f;
    s().continue_place(pos, yaw);
    EXPECT_EQ(glm::vec2(pos.x, pos.z) == glm::vec2(c.saved.x, c.saved.z), c.kept);
    if (!c.kept) {
      EXPECT_TRUE(on(ground, pos));
    }
  }
}

}  // namespace
}  // namespace session_test
