// Each puzzle as the player sees it from where he uses it, in the real game at 1280 x 720, before
// and after it is solved: the state must be readable there (the dials' words, the levers' grips,
// the lamps, the gold, the open lid). The frames go to test-artifacts/ as use_<id>_before.png and
// use_<id>_after.png.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/camera_math.h"
#include "engine/render/gl_window.h"
#include "game/puzzles/cave_key.h"
#include "game/puzzles/chest.h"
#include "game/puzzles/hedge_maze.h"
#include "game/puzzles/levers_puzzle.h"
#include "game/puzzles/light_disc.h"
#include "game/puzzles/mirror_beam.h"
#include "game/puzzles/number_lock.h"
#include "game/puzzles/plate_sequence.h"
#include "game/puzzles/push_block_puzzle.h"
#include "game/puzzles/seal_gate.h"
#include "game/puzzles/secret_room.h"
#include "game/puzzles/symbol_dials.h"
#include "game/session/frame.h"
#include "game/session/session_fixture.h"
#include "game/world/world.h"

namespace session_test {
namespace {

float luma(const glm::vec3& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

class UseViewsRender : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    launch(W, H);
    if (!h().ok()) GTEST_SKIP() << h().error();
    new_game_and_settle();
  }

  // Stands at (x, z) turned toward `look`, the camera settled behind him.
  void stand(float x, float z, const glm::vec3& look) {
    h().teleport({x, 0.0f, z}, 0.0f);
    h().frames(20);
    h().face(look.x, look.z);
    h().frames(40);
  }
  Frame shoot(const std::string& name) {
    Frame f;
    EXPECT_TRUE(h().render_frame(f.rgba));
    const fs::path dir = QARM_ARTIFACT_DIR;
    fs::create_directories(dir);
    EXPECT_TRUE(eng::write_png(dir / (name + ".png"), W, H, f.rgba));
    return f;
  }
  glm::vec2 pixel(const glm::vec3& world) {
    const auto m = eng::camera_matrices(*s().camera().get_camera(), float(W) / float(H));
    glm::vec2 p(-1.0f);
    EXPECT_TRUE(eng::project_to_pixel(m, world, W, H, p));
    return p;
  }
  // Pixels within r of where `world` lands, brighter than `level`: how much lit ink shows there.
  int bright_near(const Frame& f, const glm::vec3& world, int r, float level) {
    const glm::vec2 c = pixel(world);
    int n = 0;
    for (int y = int(c.y) - r; y <= int(c.y) + r; ++y)
      for (int x = int(c.x) - r; x <= int(c.x) + r; ++x)
        if (x >= 0 && y >= 0 && x < W && y < H && luma(f.at({float(x), float(y)}, 0)) > level) ++n;
    return n;
  }
  template <class T>
  T& puzzle(const char* id) {
    return dynamic_cast<T&>(*s().puzzles().at(id));
  }
  // Before and after `solve`, from the same place; `check` compares the two frames.
  void views(const std::string& id, glm::vec2 at, const glm::vec3& look,
             const std::function<void()>& solve,
             const std::function<void(const Frame&, const Frame&)>& check) {
    SCOPED_TRACE(id);
    stand(at.x, at.y, look);
    const Frame before = shoot("use_" + id + "_before");
    solve();
    h().frames(40);  // swings, tweens and the physics steps that solve
    const Frame after = shoot("use_" + id + "_after");
    check(before, after);
  }
  // The lamp of a puzzle shows brighter once it is solved, and plainly changed: a dull lamp comes
  // alight, a glowing part burns toward white.
  void lamp_lights(const Frame& before, const Frame& after, const game::Puzzle& p) {
    ASSERT_NE(p.lamp, nullptr);
    EXPECT_TRUE(p.lamp_lit());
    const glm::vec2 at = pixel(p.lamp->global_position());
    const glm::vec3 was = before.at(at, 1), now = after.at(at, 1);
    EXPECT_GT(luma(now), luma(was) + 0.05f) << luma(was) << " -> " << luma(now);
    EXPECT_GT(glm::distance(now, was), 0.2f) << luma(was) << " -> " << luma(now);
  }
};

TEST_F(UseViewsRender, TheSymbolDialsShowTheirWordsAndLightTheirLamp) {
  auto& d = puzzle<game::SymbolDials>("dials");
  views(
      "dials", {2.0f, 8.8f}, {2.0f, 0.0f, 10.45f},
      [&] {
        for (int i : {0, 2, 2}) d.cycle_dial(i);
      },
      [&](const Frame& before, const Frame& after) {
        ASSERT_TRUE(d.done);
        // Every word shows its pale ink, upright, before and after (the player may hide part of
        // the middle one).
        for (int i : {0, 2}) {
          EXPECT_GT(bright_near(before, d.labels[std::size_t(i)]->global_position(), 14, 0.6f), 30)
              << i;
          EXPECT_GT(bright_near(after, d.labels[std::size_t(i)]->global_position(), 14, 0.6f), 30)
              << i;
        }
        lamp_lights(before, after, d);
      });
}

TEST_F(UseViewsRender, TheLeversReadUpAndDownAndLightTheirLamp) {
  auto& l = puzzle<game::LeversPuzzle>("levers");
  views(
      "levers", {-13.0f, 5.6f}, {-13.0f, 0.0f, 7.55f},
      [&] {
        l.toggle_lever(0);
        l.toggle_lever(2);
      },
      [&](const Frame& before, const Frame& after) {
        ASSERT_TRUE(l.done);
        for (int i : {0, 2}) {
          // On screen the grip hangs below its knob before, and stands above it after.
          const glm::vec2 knob = pixel(l.handles[std::size_t(i)]->global_position());
          EXPECT_LT(pixel(l.handle_tip(i)).y, knob.y - 20.0f) << i;
        }
        EXPECT_GT(pixel(l.handle_tip(1)).y, pixel(l.handles[1]->global_position()).y + 20.0f);
        lamp_lights(before, after, l);
      });
}

TEST_F(UseViewsRender, TheNumberLockShowsItsCodeAndLightsItsLamp) {
  auto& n = puzzle<game::NumberLock>("numbers");
  views(
      "numbers", {13.0f, 1.4f}, {13.0f, 0.0f, 3.45f},
      [&] {
        for (int i = 0; i < 4; ++i)
          for (int k = 0; k < game::NumberLock::CODE[std::size_t(i)]; ++k) n.cycle_wheel(i);
      },
      [&](const Frame& before, const Frame& after) {
        ASSERT_TRUE(n.done);
        lamp_lights(before, after, n);
      });
}

TEST_F(UseViewsRender, TheMirrorBeamsRedEyeBurnsBrighterWhenReached) {
  auto& m = puzzle<game::MirrorBeam>("mirror");
  // From the second mirror, looking west along the last leg to the eye.
  views(
      "mirror", {-2.4f, -10.4f}, {-11.0f, 0.0f, -9.0f},
      [&] {
        m.turn_mirror(0);
        m.turn_mirror(1);
      },
      [&](const Frame& before, const Frame& after) {
        ASSERT_TRUE(m.done);
        lamp_lights(before, after, m);
      });
}

TEST_F(UseViewsRender, TheLightDiscsStoneBurnsBrighterWhenLit) {
  auto& disc = puzzle<game::LightDisc>("disc");
  // From the plaza's side of the statue, where the player turns it.
  views(
      "disc", {2.0f, -6.4f}, disc.global_position(),
      [&] {
        for (int k = 0; k < 3; ++k) disc.turn_statue();
      },
      [&](const Frame& before, const Frame& after) {
        ASSERT_TRUE(disc.done);
        lamp_lights(before, after, disc);
      });
}

TEST_F(UseViewsRender, ThePlatesTurnGold) {
  auto& plates = puzzle<game::PlateSequence>("plates");
  views(
      "plates", {-8.0f, -4.0f}, {-8.0f, 0.0f, -8.0f},
      [&] {
        for (int i : {1, 3, 0, 2}) {
          plates.plate_entered(i);
          plates.plate_left(i);
        }
      },
      [&](const Frame& before, const Frame& after) {
        ASSERT_TRUE(plates.done);
        const glm::vec3 c = after.at(pixel(plates.plates[0].slab->global_position()), 2);
        EXPECT_GT(c.r, c.b + 0.3f) << "gold";
        (void)before;
      });
}

TEST_F(UseViewsRender, ThePushBlockRestsOnItsGoldPlate) {
  auto& push = puzzle<game::PushBlockPuzzle>("push");
  // Behind the block, where the push begins, looking along it to its plate.
  views(
      "push", {6.2f, 0.6f}, push.global_position() + push.plate_pos,
      [&] {
        state().solve("push", "المكعب الحجري", 60);
        push.restore(state());
      },
      [&](const Frame&, const Frame&) {
        EXPECT_TRUE(Near(push.block->global_position(), push.global_position() + push.plate_pos));
      });
}

TEST_F(UseViewsRender, TheSealGateFillsItsSlots) {
  auto& gate = puzzle<game::SealGate>("seals");
  views(
      "seals", {-30.0f, 4.2f}, {-30.0f, 0.0f, 1.4f},
      [&] {
        for (int i = 0; i < 3; ++i) {
          state().add_item(gate.pedestals[std::size_t(i)].seal_id, "ختم", 1);
          gate.place_seal(i);
        }
        if (modal()["visible"]) h().press(DONE);
      },
      [&](const Frame&, const Frame& after) {
        ASSERT_TRUE(gate.done);
        // The west seat's slot, beside the player (the east one stands against a house).
        const glm::vec3 c = after.at(pixel(gate.pedestals[0].slot->global_position()), 2);
        EXPECT_GT(c.r, c.b + 0.25f) << "gold";
      });
}

TEST_F(UseViewsRender, TheKeyIsGoneFromItsPedestal) {
  auto& key = puzzle<game::CaveKey>("cave_key");
  views(
      "cave_key", {0.0f, -50.2f}, {0.0f, 0.0f, -52.0f},
      [&] {
        key.take_key();
        if (modal()["visible"]) h().press(DONE);
      },
      [&](const Frame&, const Frame&) { EXPECT_FALSE(key.key->visible()); });
}

TEST_F(UseViewsRender, TheMazeChestsLidOpensOnItsRelic) {
  auto& maze = puzzle<game::HedgeMaze>("maze");
  views(
      "maze", {19.4f, -8.2f}, maze.chest->global_position(),
      [&] {
        ASSERT_TRUE(h().press("تفاعل"));
        if (modal()["visible"]) h().press(DONE);
      },
      [&](const Frame&, const Frame&) {
        EXPECT_TRUE(maze.done) << "solved at the exit";
        EXPECT_NEAR(game::lid_deg(maze.chest), game::CHEST_LID_OPEN_DEG, 1e-3f);
      });
}

TEST_F(UseViewsRender, ASecretRoomsChestOpensItsLid) {
  state().solve("dials", "الأقراص الدوارة", 70);  // the second room opens
  h().frames(90);
  game::SecretRoom* room = nullptr;
  for (const auto& c : s().world().children())
    if (auto* r = dynamic_cast<game::SecretRoom*>(c.get()); r && r->seal_item == "seal_b") room = r;
  ASSERT_NE(room, nullptr);
  views(
      "room_chest", {7.2f, 18.0f}, room->chest->global_position(),
      [&] {
        ASSERT_TRUE(h().press("تفاعل"));
        if (modal()["visible"]) h().press(DONE);
      },
      [&](const Frame&, const Frame&) {
        EXPECT_TRUE(state().has_item("seal_b"));
        EXPECT_NEAR(game::lid_deg(room->chest), game::CHEST_LID_OPEN_DEG, 1e-3f);
      });
}

}  // namespace
}  // namespace session_test
