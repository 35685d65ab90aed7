// A late game continued in a fresh program, drawn: the seal gate with its three gold slots beside
// the open west gate, and the mirror beam running into the red eye, straight after Continue.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/render/camera_math.h"
#include "engine/render/gl_window.h"
#include "game/puzzles/mirror_beam.h"
#include "game/puzzles/seal_gate.h"
#include "game/session/frame.h"
#include "game/session/session_fixture.h"
#include "game/world/util.h"

namespace session_test {
namespace {

class RestoreRenderTest : public SessionFixture {
 protected:
  // Every puzzle solved, the seals placed, the chests opened: the save just before the ending.
  void continue_late_game(const glm::vec3& pos, float yaw) {
    eng::Json solved = eng::Json::object();
    for (const char* id : {"plates", "push", "mirror", "dials", "numbers", "disc", "maze", "levers",
                           "seals", "cave_key"})
      solved[id] = true;
    eng::Json flags = {{"placed_seal_a", true}, {"placed_seal_b", true}, {"placed_seal_c", true},
                       {"opened_seal_a", true}, {"opened_seal_b", true}, {"opened_seal_c", true}};
    eng::Json j = {{"version", 1},
                   {"inventory", {{"bronze_key", {{"name", "المفتاح الأثري"}, {"count", 1}}}}},
                   {"notes", eng::Json::array()},
                   {"solved", solved},
                   {"flags", flags},
                   {"xp", 820},
                   {"level", 5},
                   {"player_pos", {pos.x, pos.y, pos.z}},
                   {"player_yaw", yaw},
                   {"area_name", "القرية المنسية"},
                   {"playtime", 900.0}};
    write_text(save_path(), eng::dump_json(j));
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    launch(W, H);
  }

  bool shoot(const std::string& name, Frame& f) {
    if (!h().render_frame(f.rgba)) return false;
    const fs::path dir = QARM_ARTIFACT_DIR;
    fs::create_directories(dir);
    return eng::write_png(dir / name, W, H, f.rgba);
  }

  glm::vec2 pixel(const glm::vec3& world) {
    const auto m = eng::camera_matrices(*s().camera().get_camera(), float(W) / float(H));
    glm::vec2 p(-1.0f);
    EXPECT_TRUE(eng::project_to_pixel(m, world, W, H, p));
    return p;
  }
};

TEST_F(RestoreRenderTest, TheSealGateShowsThreeGoldSlotsAfterContinue) {
  // Before the middle seat, looking down over all three past the house beside the east one.
  continue_late_game({-31.0f, 0.0f, 4.6f}, 2.95f);
  if (!h().ok()) GTEST_SKIP() << h().error();
  ASSERT_TRUE(h().press(CONTINUE));
  s().camera().pitch = -0.9f;
  h().frames(60);
  Frame f;
  ASSERT_TRUE(shoot("restore_seal_gate.png", f));

  // Every seat whose slot the camera sees shows gold: far more red than blue. (The east seat
  // stands against the house south-east of the gate and may be hidden by it.)
  const auto& gate = dynamic_cast<game::SealGate&>(*s().puzzles().at("seals"));
  auto* physics = h().tree().service<eng::PhysicsWorld>();
  ASSERT_NE(physics, nullptr);
  const glm::vec3 eye = s().camera().get_camera()->global_position();
  int seen = 0;
  for (const auto& ped : gate.pedestals) {
    const glm::vec3 top = ped.slot->global_position() + glm::vec3(0.0f, 0.06f, 0.0f);
    eng::QueryFilter filter;
    filter.mask = game::LAYER_WORLD;
    const eng::RayHit hit =
        physics->intersect_ray(eye, top + 0.2f * glm::normalize(eye - top), filter);
    if (hit) continue;
    ++seen;
    const glm::vec3 c = f.at(pixel(top), 1);
    EXPECT_GT(c.r, 0.6f) << ped.seal_id;
    EXPECT_GT(c.r, c.b + 0.25f) << ped.seal_id;
  }
  EXPECT_GE(seen, 2);
  for (const auto& ped : gate.pedestals) EXPECT_TRUE(ped.filled) << ped.seal_id;
}

TEST_F(RestoreRenderTest, TheMirrorBeamRunsIntoTheRedEyeAfterContinue) {
  // South-east of the stone, looking north-west over the beam's three legs.
  continue_late_game({1.0f, 0.0f, 6.0f}, -2.5f);
  if (!h().ok()) GTEST_SKIP() << h().error();
  ASSERT_TRUE(h().press(CONTINUE));
  h().frames(60);
  Frame f;
  ASSERT_TRUE(shoot("restore_mirror_beam.png", f));

  const auto& beam = dynamic_cast<game::MirrorBeam&>(*s().puzzles().at("mirror"));
  ASSERT_EQ(beam.visible_legs(), 3);
  // Along the last leg, toward the eye: the beam's pale cyan glow, wherever nothing stands before
  // it.
  int lit = 0;
  for (float t : {0.2f, 0.4f, 0.6f, 0.8f}) {
    const glm::vec3 c = f.at(pixel(glm::mix(beam.leg_start(2), beam.leg_end(2), t)), 1);
    if (c.b > 0.7f && c.g > 0.6f && c.b > c.r) ++lit;
  }
  EXPECT_GE(lit, 2);
}

}  // namespace
}  // namespace session_test
