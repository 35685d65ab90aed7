// Which surfaces pay for the spot light and the sun's shadow: a surface out of their reach is
// drawn by a program without their work, so the test of reach must never leave out a surface
// they light, nor a part of the screen where the spot can show; and a backdrop drawn with the
// spot only in its part of the screen looks as the same ground in tiles. Likewise the rows the
// sky is not drawn over must be the ground's.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "engine/render/camera_math.h"
#include "engine/render/internal/scene_collector.h"
#include "engine/render/internal/screen_bounds.h"
#include "engine/render/internal/surface_batches.h"
#include "engine/render/nodes.h"
#include "render_fixture.h"

namespace {

using eng::gl::LightReach;
using eng::gl::VARIANT_SHADOW;
using eng::gl::VARIANT_SPOT;

constexpr float CONE_DEG = 16.0f;

// A spot at the origin shining along -z, 30 m, seen by a camera at `eye` looking at `at`.
eng::LightItem spot_light() {
  eng::LightItem l;
  l.spot = true;
  l.position = glm::vec3(0.0f);
  l.direction = glm::vec3(0.0f, 0.0f, -1.0f);
  l.cos_cone = std::cos(glm::radians(CONE_DEG));
  l.range = 30.0f;
  l.color = glm::vec3(2.0f, 1.5f, 1.0f);
  return l;
}

glm::mat4 view_proj(const glm::vec3& eye, const glm::vec3& at) {
  const glm::mat4 world = glm::inverse(glm::lookAt(eye, at, glm::vec3(0.0f, 1.0f, 0.0f)));
  return eng::camera_matrices(world, 70.0f, 0.08f, 260.0f, 0.0f, 0.0f, 16.0f / 9.0f).view_proj;
}

TEST(LightReach, ASphereTakesTheSpotOrTheShadowOnlyWhereTheyCanFall) {
  const glm::vec3 eye(0.0f, 0.0f, 10.0f);
  const glm::mat4 vp = view_proj(eye, glm::vec3(0.0f, 0.0f, -10.0f));
  const LightReach reach = LightReach::of({spot_light()}, 8, 90.0f, eye, vp);
  ASSERT_TRUE(reach.spot);
  struct Case {
    glm::vec3 centre;
    float radius;
    bool spot;
  };
  const Case cases[] = {
      {{0, 0, -10}, 0.5f, true},     // on the axis
      {{0, 0, -40}, 1.0f, false},    // beyond the range
      {{0, 0, -30.5f}, 1.0f, true},  // reaching back into the range
      {{10, 0, -10}, 1.0f, false},   // 45 degrees off the axis
      {{10, 0, -10}, 8.0f, true},    // large enough to reach the cone's side
      {{0, 0, 5}, 1.0f, false},      // behind the spot
      {{0, 0, 1}, 2.0f, true},       // round the spot itself
      {{0, 6, -4}, 1.0f, false},     // above the cone near its tip
  };
  for (const Case& c : cases) {
    const int bits = reach.variant_bits(c.centre, c.radius);
    EXPECT_EQ((bits & VARIANT_SPOT) != 0, c.spot)
        << c.centre.x << "," << c.centre.y << "," << c.centre.z << " r " << c.radius;
  }
  // The shadow: within its reach of the eye, or partly so.
  EXPECT_TRUE(reach.variant_bits(eye + glm::vec3(0, 0, 92), 5.0f) & VARIANT_SHADOW);
  EXPECT_FALSE(reach.variant_bits(eye + glm::vec3(0, 0, 100), 5.0f) & VARIANT_SHADOW);
  // Without the sun's shadow, or a spot without light, nothing takes either.
  eng::LightItem dark = spot_light();
  dark.color = glm::vec3(0.0f);
  const LightReach none = LightReach::of({dark}, 8, 0.0f, eye, vp);
  EXPECT_EQ(none.variant_bits(glm::vec3(0, 0, -10), 1.0f), 0);
  // A spot past the lights the frame puts up is not drawn: it reaches nothing.
  eng::LightItem lamp;
  lamp.range = 5.0f;
  lamp.color = glm::vec3(1.0f);
  EXPECT_FALSE(LightReach::of({lamp, spot_light()}, 1, 90.0f, eye, vp).spot);
}

// Every point the spot lights, seen from cameras outside, inside and beside its cone: where it
// lands in the view lies within the spot's part of the screen; and a view that sees none of
// them has no spot.
TEST(LightReach, TheSpotsPartOfTheScreenHoldsEveryPointItLights) {
  struct View {
    glm::vec3 eye, at;
    bool sees;
  };
  const View views[] = {
      {{0, 2, 20}, {0, 0, -10}, true},    // from before it, into the beam
      {{15, 5, -12}, {0, 0, -12}, true},  // from the side
      {{1, 1, -12}, {0, 0, -30}, true},   // inside the beam, looking along it
      {{1, 1, -12}, {0, 0, 30}, true},    // inside the beam, looking back at the spot
      {{2, 3, 3}, {0, 0, -5}, true},      // close behind the spot
      {{0, 2, 20}, {0, 2, 40}, false},    // looking away
      {{40, 2, -10}, {80, 2, -10}, false},
  };
  const LightReach proto =
      LightReach::of({spot_light()}, 8, 0.0f, glm::vec3(0.0f), glm::mat4(1.0f));
  for (const View& v : views) {
    SCOPED_TRACE(testing::Message() << "eye " << v.eye.x << "," << v.eye.y << "," << v.eye.z);
    const glm::mat4 vp = view_proj(v.eye, v.at);
    const LightReach reach = LightReach::of({spot_light()}, 8, 0.0f, v.eye, vp);
    EXPECT_EQ(reach.spot, v.sees);
    int seen = 0;
    const float half = glm::radians(CONE_DEG);
    for (int i = 1; i <= 12; ++i) {
      for (int j = 0; j <= 6; ++j) {
        for (int k = 0; k < 16; ++k) {
          const float dist = proto.spot_range * float(i) / 12.0f;
          const float off = half * float(j) / 6.0f, turn = 6.2831853f * float(k) / 16.0f;
          const glm::vec3 p = dist * glm::vec3(std::sin(off) * std::cos(turn),
                                               std::sin(off) * std::sin(turn), -std::cos(off));
          const glm::vec4 c = vp * glm::vec4(p, 1.0f);
          if (c.w <= 0.0f || std::abs(c.x) > c.w || std::abs(c.y) > c.w || std::abs(c.z) > c.w)
            continue;
          ++seen;
          const glm::vec2 s = glm::vec2(c) / c.w;
          const glm::vec4& r = reach.spot_screen;
          EXPECT_TRUE(s.x >= r.x - 1e-4f && s.x <= r.z + 1e-4f && s.y >= r.y - 1e-4f &&
                      s.y <= r.w + 1e-4f)
              << "at " << p.x << "," << p.y << "," << p.z << ": " << s.x << "," << s.y;
        }
      }
    }
    EXPECT_EQ(seen > 0, v.sees);
  }
}

// The rows a wide floor hides from the bottom of the screen up, in strips of columns: every
// point of them, seen along its line of sight, lands on the floor within the far plane, whole
// or in pieces round a hole; and with the eye under the floor, or looking up, none.
TEST(SkyRows, TheRowsTheGroundHidesAreAllGround) {
  struct Piece {
    glm::vec2 lo, hi;  // on the ground plan, x and z
  };
  const std::vector<Piece> whole = {{{-150, -160}, {150, 140}}};
  // A hole from x 2.8 to 8.8 and z 14.8 to 21.2, beside the eye, as the village's ground has.
  const std::vector<Piece> pieces = {{{-150, -160}, {2.8f, 140}},
                                     {{8.8f, -160}, {150, 140}},
                                     {{2.8f, -160}, {8.8f, 14.8f}},
                                     {{2.8f, 21.2f}, {8.8f, 140}}};
  struct View {
    glm::vec3 eye, at;
    float far_plane;
    bool hides;
  };
  const View views[] = {
      {{0, 1.6f, 17}, {0, 1.0f, -10}, 260.0f, true},  // level, as at the spawn
      {{0, 1.6f, 17}, {0, -20, -10}, 260.0f, true},   // looking down
      {{140, 3, 130}, {-50, 0, -150}, 260.0f, true},  // near a corner, across the whole floor
      {{0, 1.6f, 17}, {30, 1.6f, 17}, 40.0f, true},   // the floor cut by a near far plane
      {{0, 1.6f, 17}, {0, 30, -10}, 260.0f, false},   // looking up
      {{0, -3, 17}, {0, -3, -10}, 260.0f, false},     // under it
  };
  for (const auto& ground : {whole, pieces}) {
    eng::SceneCollector collector;
    eng::Node root("root");
    for (const Piece& p : ground) {
      auto* box = root.add<eng::MeshInstance3D>();
      box->mesh = eng::PrimitiveMesh::box({p.hi.x - p.lo.x, 1.0f, p.hi.y - p.lo.y});
      box->set_position({0.5f * (p.lo.x + p.hi.x), -0.5f, 0.5f * (p.lo.y + p.hi.y)});
    }
    eng::FrameScene scene;
    collector.collect(root, scene);
    ASSERT_EQ(scene.draws.size(), ground.size());
    // Whether the segment meets one of the pieces (a box from 1 m down to the ground's top).
    auto meets = [&ground](const glm::vec3& from, const glm::vec3& to) {
      for (const Piece& g : ground) {
        const glm::vec3 lo(g.lo.x, -1.0f, g.lo.y), hi(g.hi.x, 0.0f, g.hi.y), d = to - from;
        float t0 = 0.0f, t1 = 1.0f;
        for (int k = 0; k < 3; ++k) {
          if (std::abs(d[k]) < 1e-9f) {
            if (from[k] < lo[k] || from[k] > hi[k]) t0 = 2.0f;
            continue;
          }
          float a = (lo[k] - from[k]) / d[k], b = (hi[k] - from[k]) / d[k];
          if (a > b) std::swap(a, b);
          t0 = std::max(t0, a);
          t1 = std::min(t1, b);
        }
        if (t0 <= t1) return true;
      }
      return false;
    };
    for (const View& v : views) {
      SCOPED_TRACE(testing::Message() << ground.size() << " pieces, toward " << v.at.x << ","
                                      << v.at.y << "," << v.at.z);
      const glm::mat4 world = glm::inverse(glm::lookAt(v.eye, v.at, glm::vec3(0, 1, 0)));
      const eng::CameraMatrices cm =
          eng::camera_matrices(world, 70.0f, 0.08f, v.far_plane, 0.0f, 0.0f, 16.0f / 9.0f);
      const glm::mat4 inv = glm::inverse(cm.view_proj);
      float highest = -1.0f;
      for (int strip = 0; strip < 8; ++strip) {
        const float x0 = -1.0f + 0.25f * float(strip), x1 = x0 + 0.25f;
        const float top =
            eng::gl::rows_hidden_below(scene.draws, collector.meshes(), collector.materials(),
                                       v.eye, cm.view_proj, 25.0f, x0, x1);
        highest = std::max(highest, top);
        // Up to a hundredth below the top (the renderer leaves two pixels' margin).
        const float below = top - 0.01f;
        for (int i = 0; i <= 10 && below > -1.0f; ++i)
          for (int j = 0; j <= 20; ++j) {
            const glm::vec2 p(x0 + 0.025f * float(i), -1.0f + (below + 1.0f) * float(j) / 20.0f);
            const glm::vec4 a = inv * glm::vec4(p, -1.0f, 1.0f), b = inv * glm::vec4(p, 1.0f, 1.0f);
            const glm::vec3 from = glm::vec3(a) / a.w, to = glm::vec3(b) / b.w;
            // The line of sight between the near and the far plane meets the ground.
            EXPECT_TRUE(meets(from, to)) << p.x << "," << p.y;
          }
      }
      EXPECT_EQ(highest > -0.5f, v.hides) << highest;
    }
  }
}

class RenderReach : public RenderFixture {};

// A spot shining down onto a wide floor, seen from afar so that its pool is a small part of the
// picture: the floor in one piece (drawn with the spot only round the pool) looks as the floor
// in tiles, each of which takes the spot or not by its own reach.
TEST_F(RenderReach, ABackdropLitByTheSpotLooksAsTheSameGroundInTiles) {
  float pool = 0.0f, beside = 0.0f;
  auto floor_scene = [&, this](bool tiled, const char* name, int& draws) {
    eng::SceneTree tree;
    eng::Node& root = tree.root();
    eng::Environment& env = root.add<eng::WorldEnvironment>()->environment;
    desert_dusk(env);
    env.fog_enabled = false;
    const eng::MaterialRef ground = flat({0.6f, 0.6f, 0.6f}, 0.95f);
    if (tiled) {
      for (int x = -3; x < 3; ++x)
        for (int z = -3; z < 3; ++z)
          add_box(root, {float(x) * 20 + 10, -0.5f, float(z) * 20 + 10}, {20, 1, 20}, ground);
    } else {
      add_box(root, {0, -0.5f, 0}, {120, 1, 120}, ground);
    }
    auto* spot = root.add<eng::SpotLight3D>();
    spot->set_position({4, 5, -6});
    spot->set_rotation({glm::radians(-70.0f), 0.0f, 0.0f});
    spot->color = {1.0f, 0.85f, 0.45f};
    spot->energy = 4.0f;
    spot->range = 12.0f;
    spot->angle_deg = 20.0f;
    auto* cam = add_camera(root, {0, 30, 30}, -45.0f);
    shoot(root, name);
    draws = renderer().stats().draw_calls;
    pool = luma(at(project(*cam, {4, 0, -7.8f})));
    beside = luma(at(project(*cam, {-10, 0, -7.8f})));
    return pixels();
  };
  int whole_draws = 0, tiled_draws = 0;
  const std::vector<std::uint8_t> whole = floor_scene(false, "render_spot_backdrop", whole_draws);
  const std::vector<std::uint8_t> tiles = floor_scene(true, "render_spot_tiles", tiled_draws);
  ASSERT_EQ(whole.size(), tiles.size());
  // Pixels apart by more than rounding: a stray one where the tiles meet, no more.
  int apart = 0;
  for (std::size_t i = 0; i < whole.size(); i += 4) {
    int d = 0;
    for (std::size_t k = 0; k < 3; ++k) d = std::max(d, std::abs(int(whole[i + k]) - tiles[i + k]));
    apart += d > 2;
  }
  EXPECT_LE(apart, 4);
  EXPECT_GT(pool, beside + 0.1f) << "the pool shows";
  EXPECT_GT(whole_draws, 2) << "the floor drawn round the pool apart";
}

}  // namespace
