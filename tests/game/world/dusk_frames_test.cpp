// The dusk in seven still views of the real world (spawn, the plaza in the light disc's pool, the
// sun disc, the mirror beam, the cave, the key's chamber, a hedge in shade), drawn by today's
// renderer and set beside reference frames of the same views drawn by the earlier renderer
// (tests/data/dusk_reference/, see the README there). Both are written to test-artifacts/ as
// dusk_reference_<view>.png and dusk_drawn_<view>.png. Each check finds its pixels by projecting
// world points with the view's camera. The beam's check runs on the old frame too, where it must
// fail (the old beam was a white bar); the cave's compares the rock away from the torches with the
// old frame's.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/render/camera_math.h"
#include "engine/render/gl_window.h"
#include "engine/render/nodes.h"
#include "engine/render_fixture.h"
#include "game/palette.h"
#include "game/player/player.h"
#include "game/puzzles/hedge_maze.h"
#include "game/puzzles/levers_puzzle.h"
#include "game/puzzles/light_disc.h"
#include "game/puzzles/mirror_beam.h"
#include "game/world/cave.h"
#include "game/world/world.h"
#include "harness/still_world.h"
#include "png_read.h"
#include "temp_dir.h"

namespace {

constexpr int W = 400, H = 225;  // the size the reference frames were drawn at

// One frame's pixels, rows from the top.
struct Frame {
  std::vector<std::uint8_t> rgba;

  glm::vec3 px(int x, int y) const {
    x = std::clamp(x, 0, W - 1);
    y = std::clamp(y, 0, H - 1);
    const std::size_t i = (std::size_t(y) * W + std::size_t(x)) * 4;
    return glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
  }
  // The mean over a (2r+1)^2 square around p.
  glm::vec3 at(const glm::vec2& p, int r = 1) const {
    glm::vec3 sum(0.0f);
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) sum += px(int(p.x) + dx, int(p.y) + dy);
    return sum / float((2 * r + 1) * (2 * r + 1));
  }
  // The share of pixels with a channel at full scale.
  float clipped_share() const {
    int n = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
      n += std::max({rgba[i], rgba[i + 1], rgba[i + 2]}) >= 254 ? 1 : 0;
    return float(n) / float(W * H);
  }
};

class DuskFrames : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    if (IsSkipped()) return;
    world_ = std::make_unique<game::StillWorld>(dir_ / "data");
  }
  void TearDown() override {
    world_.reset();
    RenderFixture::TearDown();
  }

  // The view drawn now, as the frame-cost tool draws it (three frames of warm-up, each after a
  // frame of the world, then the one kept), and the reference frame of the same view; both
  // written to the artifacts.
  // Views made after the old renderer have no reference frame: `with_reference` false.
  void shoot(const char* name, bool with_reference = true) {
    const game::StillView* view = game::find_still_view(name);
    ASSERT_NE(view, nullptr) << name;
    shoot_from(*view, with_reference);
  }
  void shoot_from(const game::StillView& view, bool with_reference) {
    const char* name = view.name;
    world_->look_from(view);
    ASSERT_TRUE(target_.resize(W, H));
    for (int i = 0; i < 4; ++i) {
      world_->advance();
      renderer().render(world_->root(), W, H, target_.framebuffer());
    }
    target_.read(drawn_.rgba);
    cam_ = eng::camera_matrices(world_->camera(), float(W) / float(H));
    const std::filesystem::path out = QARM_ARTIFACT_DIR;
    std::filesystem::create_directories(out);
    EXPECT_TRUE(
        eng::write_png(out / ("dusk_drawn_" + std::string(name) + ".png"), W, H, drawn_.rgba));
    if (!with_reference) return;

    PngImage ref;
    const std::filesystem::path ref_path = std::filesystem::path(QARM_SOURCE_DIR) /
                                           "tests/data/dusk_reference" /
                                           (std::string(name) + ".png");
    ASSERT_TRUE(read_png(ref_path, ref)) << ref_path;
    ASSERT_EQ(ref.width, W);
    ASSERT_EQ(ref.height, H);
    reference_.rgba = std::move(ref.rgba);

    EXPECT_TRUE(eng::write_png(out / ("dusk_reference_" + std::string(name) + ".png"), W, H,
                               reference_.rgba));
  }

  // Where p lands in the frame, when it lies in front of the camera and `margin` pixels inside.
  bool project(const glm::vec3& p, glm::vec2& px, float margin = 3.0f) const {
    return eng::project_to_pixel(cam_, p, W, H, px) && px.x >= margin && px.y >= margin &&
           px.x < float(W) - margin && px.y < float(H) - margin;
  }
  // Whether the eye sees p: nothing solid lies between them.
  bool seen(const glm::vec3& p) const {
    const glm::vec3 to = p - cam_.eye;
    const float len = glm::length(to);
    const eng::RayHit hit =
        world_->physics().intersect_ray(cam_.eye, cam_.eye + to * ((len - 0.05f) / len));
    return !hit;
  }
  // The first solid that the eye's ray through pixel (x, y) meets, within 40 m.
  eng::RayHit ray_through(float x, float y) const {
    const glm::mat4 inv = glm::inverse(cam_.view_proj);
    const glm::vec4 ndc(2.0f * x / float(W) - 1.0f, 1.0f - 2.0f * y / float(H), 1.0f, 1.0f);
    const glm::vec4 far = inv * ndc;
    const glm::vec3 dir = glm::normalize(glm::vec3(far) / far.w - cam_.eye);
    return world_->physics().intersect_ray(cam_.eye, cam_.eye + 40.0f * dir);
  }

  // The same frame drawn again, the world not advanced (after a light was changed).
  Frame redraw() {
    renderer().render(world_->root(), W, H, target_.framebuffer());
    Frame f;
    target_.read(f.rgba);
    return f;
  }

  template <class T>
  T& puzzle(const char* name) {
    auto* p = dynamic_cast<T*>(world_->puzzle(name));
    EXPECT_NE(p, nullptr) << name;
    return *p;
  }

  // The direction the sun's light travels.
  glm::vec3 sunlight() const {
    glm::vec3 d(0.0f);
    each<eng::DirectionalLight3D>(world_->root(), [&](const eng::DirectionalLight3D& s) {
      d = -glm::normalize(glm::vec3(s.global_transform()[2]));
    });
    return d;
  }
  template <class T, class F>
  static void each(const eng::Node& n, F&& f) {
    if (const auto* t = dynamic_cast<const T*>(&n)) f(*t);
    for (const auto& c : n.children()) each<T>(*c, f);
  }

  // The maze's hedge faces turned toward the eye, each sampled over its whole face (at least ten
  // points in sight): its cell, its normal in the world, and its mean luma now and in the
  // reference frame.
  struct HedgeFace {
    std::size_t x, y;
    glm::vec3 normal;
    double drawn, reference;
  };
  std::vector<HedgeFace> hedge_faces_in_sight() {
    std::vector<HedgeFace> out;
    auto& maze = puzzle<game::HedgeMaze>("maze");
    const glm::mat4 frame = maze.global_transform();
    const float half = 0.5f * game::HedgeMaze::CELL, half_height = 1.1f;
    for (std::size_t y = 0; y < game::HedgeMaze::rows.size(); ++y) {
      for (std::size_t x = 0; x < game::HedgeMaze::rows[y].size(); ++x) {
        if (game::HedgeMaze::rows[y][x] != '#') continue;
        const glm::vec3 centre =
            game::HedgeMaze::cell_center(int(x), int(y)) + glm::vec3(0.0f, half_height, 0.0f);
        for (const glm::vec3 n :
             {glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)}) {
          const glm::vec3 normal = glm::normalize(glm::vec3(frame * glm::vec4(n, 0.0f)));
          const glm::vec3 face = glm::vec3(frame * glm::vec4(centre + half * n, 1.0f));
          if (glm::dot(normal, cam_.eye - face) <= 0.0f) continue;
          const glm::vec3 along = glm::normalize(glm::cross(normal, glm::vec3(0, 1, 0)));
          double drawn = 0.0, reference = 0.0;
          int k = 0;
          for (float u = -0.8f; u <= 0.81f; u += 0.2f) {
            for (float v = -0.8f; v <= 0.81f; v += 0.2f) {
              const glm::vec3 p =
                  face + 0.02f * normal + u * half * along + glm::vec3(0.0f, v * half_height, 0.0f);
              glm::vec2 px;
              if (!project(p, px) || !seen(p)) continue;
              drawn += luma(drawn_.at(px, 1));
              if (!reference_.rgba.empty()) reference += luma(reference_.at(px, 1));
              ++k;
            }
          }
          if (k >= 10) out.push_back({x, y, normal, drawn / k, reference / k});
        }
      }
    }
    return out;
  }

  TempDir dir_{"dusk"};
  std::unique_ptr<game::StillWorld> world_;
  eng::CaptureTarget target_;
  eng::CameraMatrices cam_;
  Frame reference_, drawn_;
};

// The share of a frame's pixels with a channel at full scale: lit sand, flames, the beam and the
// pools stay inside the range, with room for the odd highlight.
TEST_F(DuskFrames, NoViewIsClippedToFullScale) {
  for (const char* view : {"spawn", "plaza", "disc", "beam", "cave", "key", "hedge"}) {
    SCOPED_TRACE(view);
    shoot(view);
    if (HasFatalFailure()) return;
    EXPECT_LT(drawn_.clipped_share(), 0.03f) << "reference: " << reference_.clipped_share();
  }
}

// The mirror beam, wherever it is seen along its legs, is the cyan of its light and not a bar
// clipped to white; the old frame, where it was, fails the same test.
TEST_F(DuskFrames, TheBeamIsCyanNotWhite) {
  shoot("beam");
  if (HasFatalFailure()) return;
  auto& beam = puzzle<game::MirrorBeam>("mirror");
  ASSERT_GT(beam.visible_legs(), 0);
  std::vector<glm::vec2> on_beam;
  for (int i = 0; i < beam.visible_legs(); ++i) {
    for (float t = 0.02f; t < 0.98f; t += 0.01f) {
      const glm::vec3 p = glm::mix(beam.leg_start(i), beam.leg_end(i), t);
      glm::vec2 px;
      if (project(p, px) && seen(p)) on_beam.push_back(px);
    }
  }
  ASSERT_GE(on_beam.size(), 10u) << "the beam is out of sight";
  // The share of the beam's pixels that are cyan, and that are white.
  auto shares = [&](const Frame& f) {
    int cyan = 0, white = 0;
    for (const glm::vec2& p : on_beam) {
      const glm::vec3 c = f.at(p, 0);
      cyan += (c.b - c.r > 0.15f && c.g - c.r > 0.1f) ? 1 : 0;
      white += std::min({c.r, c.g, c.b}) > 0.9f ? 1 : 0;
    }
    return glm::vec2(float(cyan), float(white)) / float(on_beam.size());
  };
  const glm::vec2 drawn = shares(drawn_), reference = shares(reference_);
  EXPECT_GT(drawn.x, 0.8f) << "cyan";
  EXPECT_LT(drawn.y, 0.1f) << "white";
  EXPECT_LT(reference.x, 0.2f) << "the old white bar passes for cyan";
  EXPECT_GT(reference.y, 0.8f) << "the old bar is not found white";
}

// The light disc's spot makes a pool on the plaza: its own light there, found by drawing the
// frame again without it, is strongest toward the cone's axis, fades toward the rim, is gone
// outside, and nowhere clips.
TEST_F(DuskFrames, TheDiscsPoolFallsOffFromItsCentre) {
  shoot("plaza");
  if (HasFatalFailure()) return;
  eng::SpotLight3D& spot = *puzzle<game::LightDisc>("disc").spot;
  const float energy = spot.energy;
  spot.energy = 0.0f;
  const Frame unlit = redraw();
  spot.energy = energy;

  const glm::mat4 m = spot.global_transform();
  const glm::vec3 from(m[3]), axis = -glm::normalize(glm::vec3(m[2]));
  const float cone = glm::radians(spot.angle_deg);
  const glm::vec3 hero = world_->player().global_position();
  // By the angle off the axis, as a share of the cone's: the core (below 0.4), the rim (0.85 to
  // 1) and outside (1.2 and more).
  struct Band {
    double spot = 0.0;
    int n = 0, clipped = 0;
  };
  Band core, rim, outside;
  for (int y = 2; y < H - 2; y += 3) {
    for (int x = 2; x < W - 2; x += 3) {
      const eng::RayHit hit = ray_through(float(x) + 0.5f, float(y) + 0.5f);
      if (!hit || hit.normal.y < 0.9f || hit.point.y > 0.3f) continue;  // the plaza's ground
      if (glm::distance(glm::vec2(hit.point.x, hit.point.z), glm::vec2(hero.x, hero.z)) < 0.6f)
        continue;
      const float off =
          std::acos(std::clamp(glm::dot(glm::normalize(hit.point - from), axis), -1.0f, 1.0f)) /
          cone;
      Band* band = off < 0.4f                     ? &core
                   : (off >= 0.85f && off < 1.0f) ? &rim
                   : off >= 1.2f                  ? &outside
                                                  : nullptr;
      if (!band) continue;
      const glm::vec3 lit = drawn_.px(x, y);
      band->spot += double(luma(lit) - luma(unlit.px(x, y)));
      band->clipped += std::max({lit.r, lit.g, lit.b}) >= 254.0f / 255.0f ? 1 : 0;
      ++band->n;
    }
  }
  ASSERT_GE(core.n, 50);
  ASSERT_GE(rim.n, 50);
  ASSERT_GE(outside.n, 50);
  const double c = core.spot / core.n, r = rim.spot / rim.n, o = outside.spot / outside.n;
  EXPECT_GT(c, 0.05) << "no pool";
  EXPECT_GT(c, 1.15 * r) << "a flat pool: core " << c << ", rim " << r;
  EXPECT_GT(r, o + 0.02) << "a rim that ends like a step";
  EXPECT_LT(std::abs(o), 0.01) << "light outside the cone";
  EXPECT_LT(float(core.clipped + rim.clipped), 0.02f * float(core.n + rim.n));
}

// The sun disc on its statue glows yellow and is not clipped to white.
TEST_F(DuskFrames, TheSunDiscIsYellowNotWhite) {
  shoot("disc");
  if (HasFatalFailure()) return;
  auto* disc =
      dynamic_cast<eng::Node3D*>(puzzle<game::LightDisc>("disc").statue->find_child("SunDisc"));
  ASSERT_NE(disc, nullptr);
  glm::vec2 px;
  ASSERT_TRUE(project(disc->global_position(), px));
  for (const Frame* f : {&drawn_, &reference_}) {
    const glm::vec3 c = f->at(px, 1);
    EXPECT_GT(c.r, 0.85f);
    EXPECT_LT(c.b, 0.75f) << "white";
    EXPECT_GT(c.r - c.b, 0.3f) << "not yellow";
  }
}

// The cave is lit by its torches: on the wall a torch hangs on, the light falls off away from it,
// and where the torches do not reach the rock is darker than the old frame's, whose sky light
// reached inside as if outdoors.
TEST_F(DuskFrames, TheCaveIsLitByItsTorches) {
  for (const char* view : {"cave", "key"}) {
    SCOPED_TRACE(view);
    shoot(view);
    if (HasFatalFailure()) return;
    double far_drawn = 0.0, far_reference = 0.0;
    int n_far = 0, pools = 0;
    for (const eng::OmniLight3D* torch : world_->world().torches) {
      // The wall it hangs on: the nearest solid across the four ways.
      const glm::vec3 t = torch->global_position();
      glm::vec3 out(0.0f), wall(0.0f);
      float best = 1.5f;
      for (const glm::vec3 d :
           {glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)}) {
        const eng::RayHit h = world_->physics().intersect_ray(t, t + 3.0f * d);
        if (h && 3.0f * h.fraction < best) {
          best = 3.0f * h.fraction;
          out = d;
          wall = h.point;
        }
      }
      if (best >= 1.5f) continue;
      // That wall 0.8 m below the flame, from 6 m one side to 6 m the other.
      const glm::vec3 along = glm::cross(out, glm::vec3(0, 1, 0));
      double near_sum = 0.0, far_sum = 0.0;
      int n_near = 0, n_far_here = 0;
      for (float s = -6.0f; s <= 6.01f; s += 0.5f) {
        const glm::vec3 p = wall + s * along - glm::vec3(0.0f, 0.8f, 0.0f);
        const eng::RayHit h = world_->physics().intersect_ray(p - 2.0f * out, p + 0.5f * out);
        if (!h || std::abs(glm::dot(h.point - wall, out)) > 0.1f) continue;  // not that wall
        const glm::vec3 q = h.point - 0.03f * out;
        glm::vec2 px;
        if (!project(q, px) || !seen(q)) continue;
        const double a = luma(drawn_.at(px, 1)), b = luma(reference_.at(px, 1));
        if (std::abs(s) <= 1.0f) {
          near_sum += a;
          ++n_near;
        } else if (std::abs(s) >= 2.5f) {
          far_drawn += a;
          far_reference += b;
          ++n_far;
          if (std::abs(s) <= 4.5f) {
            far_sum += a;
            ++n_far_here;
          }
        }
      }
      if (n_near >= 2 && n_far_here >= 2) {
        ++pools;
        EXPECT_GT(near_sum / n_near, 1.2 * far_sum / n_far_here)
            << "the wall at the torch " << near_sum / n_near << ", 2.5 to 4.5 m on "
            << far_sum / n_far_here;
      }
    }
    if (std::string(view) == "cave") {
      EXPECT_GE(pools, 1) << "no torch's wall in sight";
    }
    ASSERT_GE(n_far, 4);
    EXPECT_LT(far_drawn / n_far, 0.97 * far_reference / n_far)
        << "the rock away from the torches is as bright as before";
  }
}

// A hedge's face turned from the sun is in shade, not near black: every such face in sight,
// sampled over its whole height, keeps a mean luma of 0.1 or more.
TEST_F(DuskFrames, AHedgeInShadeIsNotNearBlack) {
  shoot("hedge");
  if (HasFatalFailure()) return;
  const glm::vec3 light = sunlight();
  ASSERT_GT(glm::length(light), 0.5f);
  int faces = 0;
  for (const HedgeFace& h : hedge_faces_in_sight()) {
    if (glm::dot(h.normal, light) < 0.2f) continue;  // lit by the sun
    ++faces;
    EXPECT_GE(h.drawn, 0.1) << "hedge " << h.x << "," << h.y << " (reference " << h.reference
                            << ")";
  }
  EXPECT_GE(faces, 2) << "no shaded hedge face in sight";
}

// The sky over the south-east: the sun's disc stands where its light comes from, brighter than
// the glow around it, which is brighter than the sky farther off; away from the sun the sky
// darkens overhead; and clouds lie over part of it, not all, and drift with the sky's clock.
TEST_F(DuskFrames, TheSkyShowsTheSunWhereItsLightComesFrom) {
  shoot("sky", false);
  if (HasFatalFailure()) return;
  const glm::vec3 to_sun = -sunlight();
  ASSERT_GT(glm::length(to_sun), 0.5f);
  const float sun_az = std::atan2(to_sun.x, to_sun.z), sun_el = std::asin(to_sun.y);
  // Where the sky lies at that azimuth and elevation (degrees, from the sun's).
  auto sky_px = [&](float az, float el, glm::vec2& px) {
    const float a = sun_az + glm::radians(az), e = glm::radians(el);
    const glm::vec3 d(std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a));
    return project(cam_.eye + 200.0f * d, px) && !ray_through(px.x, px.y);
  };
  const float sun_deg = glm::degrees(sun_el);
  glm::vec2 sun, glow, off, high, low;
  ASSERT_TRUE(sky_px(0.0f, sun_deg, sun)) << "the sun is out of the view";
  ASSERT_TRUE(sky_px(0.0f, sun_deg - 3.0f, glow));
  ASSERT_TRUE(sky_px(0.0f, sun_deg - 30.0f, off));
  const Frame& f = drawn_;
  const float s = luma(f.at(sun, 0)), g = luma(f.at(glow, 1)), o = luma(f.at(off, 1));
  EXPECT_GT(s, 0.9f) << "no disc";
  EXPECT_GT(s, g + 0.08f) << "the disc does not stand out of its glow";
  EXPECT_GT(g, o + 0.05f) << "no glow";
  EXPECT_LT(f.at(sun, 0).b, f.at(sun, 0).r) << "a white disc, not the low sun's";
  ASSERT_TRUE(sky_px(-42.0f, 50.0f, high));
  ASSERT_TRUE(sky_px(-42.0f, 12.0f, low));
  EXPECT_LT(luma(f.at(high, 1)), luma(f.at(low, 1)) - 0.05f) << "no darker sky overhead";

  // The same sky without clouds, and with them a minute on.
  ASSERT_NE(world_->world().environment, nullptr);
  eng::Environment& env = world_->world().environment->environment;
  const float cover = env.cloud_cover;
  env.cloud_cover = 0.0f;
  const Frame clear = redraw();
  env.cloud_cover = cover;
  env.sky_time += 60.0f;
  const Frame later = redraw();
  int sky = 0, clouded = 0, moved = 0;
  for (int y = 0; y < H; y += 2) {
    for (int x = 0; x < W; x += 2) {
      if (ray_through(float(x) + 0.5f, float(y) + 0.5f)) continue;
      ++sky;
      clouded += glm::length(f.px(x, y) - clear.px(x, y)) > 0.04f ? 1 : 0;
      moved += glm::length(f.px(x, y) - later.px(x, y)) > 0.04f ? 1 : 0;
    }
  }
  ASSERT_GE(sky, 1000);
  EXPECT_GT(float(clouded), 0.1f * float(sky)) << "no clouds";
  EXPECT_LT(float(clouded), 0.8f * float(sky)) << "an overcast, not a few clouds";
  EXPECT_GT(float(moved), 0.05f * float(sky)) << "the clouds stand still";
}

// Whatever the disc's light falls on as the statue turns (the well and its statue, the dials'
// wall, the plaza) takes it without washing out: of the pixels that its light brightens, found by
// drawing each turn again without it, nearly none come near full scale.
TEST_F(DuskFrames, NothingUnderTheSpotNearsClipping) {
  shoot("plaza");
  if (HasFatalFailure()) return;
  auto& disc = puzzle<game::LightDisc>("disc");
  eng::SpotLight3D& spot = *disc.spot;
  const float energy = spot.energy;
  int lit = 0, near_clip = 0, worst = 0;
  for (int turn = 0; turn < game::LightDisc::TURNS_PER_ROUND; ++turn) {
    disc.turn_statue();
    const Frame on = redraw();
    spot.energy = 0.0f;
    const Frame off = redraw();
    spot.energy = energy;
    int here = 0;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const glm::vec3 c = on.px(x, y);
        if (luma(c) - luma(off.px(x, y)) < 0.04f) continue;
        ++lit;
        here += std::max({c.r, c.g, c.b}) >= 0.92f ? 1 : 0;
      }
    }
    near_clip += here;
    worst = std::max(worst, here);
  }
  ASSERT_GE(lit, 1000) << "the spot's light is out of sight";
  EXPECT_LT(float(near_clip), 0.02f * float(lit)) << near_clip << " of " << lit;
  EXPECT_LT(worst, 150) << "pixels near full scale at one turn";
}

// From where the player pulls them, each lever's handle and grip stand out from the wall behind:
// the wall's face beside the lever and the handle differ clearly in luma, and the wall is not
// lost in shade.
TEST_F(DuskFrames, TheLeversReadAgainstTheirWall) {
  shoot("levers", false);
  if (HasFatalFailure()) return;
  auto& levers = puzzle<game::LeversPuzzle>("levers");
  const glm::mat4 frame = levers.global_transform();
  for (std::size_t i = 0; i < levers.handles.size(); ++i) {
    SCOPED_TRACE(i);
    const glm::mat4 h = levers.handles[i]->global_transform();
    const glm::vec3 grip(h * glm::vec4(0.0f, 0.0f, -game::LeversPuzzle::HANDLE_LENGTH, 1.0f));
    const glm::vec3 bar(h *
                        glm::vec4(0.0f, 0.0f, -0.45f * game::LeversPuzzle::HANDLE_LENGTH, 1.0f));
    const glm::vec3 knob(h[3]);
    // The wall's face 0.6 m to the lever's side, at the knob's height, just off the stone.
    const glm::vec3 local(glm::inverse(frame) * glm::vec4(knob, 1.0f));
    const glm::vec3 wall(frame * glm::vec4(local.x + 0.6f, local.y + 0.2f, -0.37f, 1.0f));
    glm::vec2 pg, pb, pw;
    ASSERT_TRUE(project(grip, pg) && project(bar, pb) && project(wall, pw));
    ASSERT_TRUE(seen(wall));
    const float w = luma(drawn_.at(pw, 1));
    EXPECT_GT(w, 0.3f) << "the wall lies in deep shade";
    EXPECT_GT(std::abs(luma(drawn_.at(pg, 1)) - w), 0.1f) << "grip";
    EXPECT_GT(std::abs(luma(drawn_.at(pb, 0)) - w), 0.15f) << "handle";
  }
}

// By a cave torch the floor lies in a pool that shades off from the torch's foot, not one flat
// yellow wash near full scale: along the wall it hangs on, the torch's own light on the floor (the
// frame less the same frame with that torch out) is at least twice as strong within 1.5 m of its
// foot as 3.5 to 5.5 m along, the floor there is brighter than farther on, and no channel of the
// pool nears full scale. The old frame's floor, a saturated yellow, fails the last.
TEST_F(DuskFrames, TheCaveFloorByATorchShadesOffFromItsFoot) {
  constexpr float FLOOR_TOP = 0.12f;
  for (const char* view : {"cave", "key"}) {
    SCOPED_TRACE(view);
    shoot(view);
    if (HasFatalFailure()) return;
    int pools = 0;
    for (eng::OmniLight3D* torch : world_->world().torches) {
      const glm::vec3 t = torch->global_position();
      if (!game::in_cave(t.x, 1.0f, t.z)) continue;
      // Along the wall it hangs on (a side wall of the corridor or the chamber), and out from it.
      const float side = t.x > 0.0f ? 1.0f : -1.0f;
      const glm::vec3 along(0, 0, 1), out(-side, 0, 0);
      const float energy = torch->energy;
      torch->energy = 0.0f;
      const Frame dark = redraw();
      torch->energy = energy;
      struct Ring {
        double own = 0.0, lit = 0.0;
        float brightest = 0.0f, old_brightest = 0.0f;
        int n = 0;
      } near, far;
      for (float s = -5.5f; s <= 5.51f; s += 0.25f) {
        Ring* ring = std::abs(s) <= 1.5f ? &near : std::abs(s) >= 3.5f ? &far : nullptr;
        if (!ring) continue;
        for (float o = 0.4f; o <= 1.6f; o += 0.3f) {
          const glm::vec3 p = glm::vec3(t.x, FLOOR_TOP + 0.01f, t.z) + s * along + o * out;
          if (!game::in_cave(p.x, 1.0f, p.z)) continue;
          glm::vec2 px;
          if (!project(p, px) || !seen(p)) continue;
          const glm::vec3 c = drawn_.at(px, 1), old = reference_.at(px, 1);
          ring->own += luma(c) - luma(dark.at(px, 1));
          ring->lit += luma(c);
          ring->brightest = std::max({ring->brightest, c.r, c.g, c.b});
          ring->old_brightest = std::max({ring->old_brightest, old.r, old.g, old.b});
          ++ring->n;
        }
      }
      if (near.n < 6 || far.n < 6) continue;
      ++pools;
      SCOPED_TRACE(testing::Message() << "the torch at " << t.x << "," << t.z);
      const double own_near = near.own / near.n, own_far = far.own / far.n;
      EXPECT_GT(own_near, 0.05) << "it hardly lights the floor";
      EXPECT_GT(own_near, 2.0 * own_far) << "its light does not fall off along the floor";
      EXPECT_GT(near.lit / near.n, far.lit / far.n + 0.025) << "the floor is one flat hue";
      EXPECT_LT(near.brightest, 0.8f) << "the pool is washed toward full scale";
      EXPECT_GT(near.old_brightest, 0.8f) << "the old frame's washed floor passes";
    }
    EXPECT_GE(pools, 1) << "no torch's floor in sight";
  }
}

// Deep in the maze, where the hedges hide most of the sky and the sun, every hedge face in sight
// still reads as leaves in half-light, not a black hole.
TEST_F(DuskFrames, TheHedgesDeepInTheMazeAreNeverNearBlack) {
  shoot("maze", false);
  if (HasFatalFailure()) return;
  const std::vector<HedgeFace> faces = hedge_faces_in_sight();
  for (const HedgeFace& h : faces)
    EXPECT_GE(h.drawn, 0.15) << "hedge " << h.x << "," << h.y << " facing " << h.normal.x << ","
                             << h.normal.z;
  EXPECT_GE(faces.size(), 4u) << "the maze's walls are out of sight";
}

// Where the beam passes the eye a metre and a half off, it is a narrow ray, a few pixels across,
// not the wide glowing bar the whole rod made there (about 20 pixels in this frame).
TEST_F(DuskFrames, TheBeamPassingTheEyeIsANarrowRay) {
  // West of the first mirror, looking north over the first leg, which runs east at z 1.
  const game::StillView close{"beam_close", {-6.5f, 1.7f, 2.5f}, -12.0f, -20.0f};
  shoot_from(close, false);
  if (HasFatalFailure()) return;
  auto& beam = puzzle<game::MirrorBeam>("mirror");
  ASSERT_GT(beam.visible_legs(), 0);
  const glm::vec3 a = beam.leg_start(0), b = beam.leg_end(0);
  int measured = 0;
  for (float t = 0.05f; t < 0.95f; t += 0.05f) {
    const glm::vec3 p = glm::mix(a, b, t);
    glm::vec2 pa, pb;
    if (glm::distance(p, cam_.eye) > 3.0f) continue;
    if (!project(p, pa, 25.0f) || !project(p + 0.05f * glm::normalize(b - a), pb, 3.0f)) continue;
    // Across the ray's image: the run of pixels its cyan holds, through its centre.
    const glm::vec2 dir = glm::normalize(pb - pa), across(-dir.y, dir.x);
    auto cyan = [&](float s) {
      const glm::vec3 c = drawn_.at(pa + s * across, 0);
      return c.b > c.r + 0.05f;
    };
    if (!cyan(0.0f)) continue;
    int width = 1;
    for (float s = 1.0f; s < 20.0f && cyan(s); s += 1.0f) ++width;
    for (float s = -1.0f; s > -20.0f && cyan(s); s -= 1.0f) ++width;
    ++measured;
    EXPECT_LE(width, 5) << "at " << glm::distance(p, cam_.eye) << " m from the eye";
  }
  EXPECT_GE(measured, 3) << "the ray near the eye is out of sight";
}

// The sand seen from above, out in the open desert: its texture repeats every 300 / 34 m over the
// ground, and its second, larger look hides the repeat. Ground points one repeat apart differ in
// luma about as much as points half a repeat apart; with the second look taken away, points one
// repeat apart are alike, as the tiles the eye picked out were.
TEST_F(DuskFrames, TheSandShowsNoTiles) {
  const game::StillView above{"sand", {-90.0f, 14.0f, 70.0f}, -70.0f, 0.0f};
  shoot_from(above, false);
  if (HasFatalFailure()) return;
  const float repeat = game::World::GROUND_SIZE.x / game::palette::SAND.uv_scale;
  // Where the eye's ray through the middle of the frame meets the ground.
  const glm::vec3 centre = ray_through(0.5f * W, 0.5f * H).point;
  ASSERT_LT(std::abs(centre.y), 0.01f) << "the middle of the frame is not the sand";
  // The mean luma difference of pairs of ground points `apart` metres apart along x and z.
  auto pairs = [&](const Frame& f, float apart) {
    double sum = 0.0;
    int n = 0;
    for (float dx = -6.0f; dx <= 6.0f; dx += 0.75f) {
      for (float dz = -4.0f; dz <= 4.0f; dz += 0.75f) {
        for (const glm::vec3 step : {glm::vec3(apart, 0, 0), glm::vec3(0, 0, apart)}) {
          const glm::vec3 p = centre + glm::vec3(dx, 0.0f, dz) - 0.5f * step, q = p + step;
          glm::vec2 pp, pq;
          if (!project(p, pp) || !project(q, pq)) continue;
          sum += std::abs(luma(f.at(pp, 0)) - luma(f.at(pq, 0)));
          ++n;
        }
      }
    }
    EXPECT_GE(n, 100) << "the sand is out of sight";
    return sum / std::max(n, 1);
  };
  const double one = pairs(drawn_, repeat), half = pairs(drawn_, 0.5f * repeat);
  EXPECT_GT(half, 0.008) << "no grain on the sand at all";
  EXPECT_GT(one, 0.6 * half) << "points one repeat apart look alike: the tiles show";

  // The same sand with one look only, as it was.
  eng::Node* ground = world_->world().find_child("Ground");
  ASSERT_NE(ground, nullptr);
  auto plain = std::make_shared<eng::Material>(*world_->world().sand_mat);
  plain->detail = 0.0f;
  for (const auto& c : ground->children())
    if (auto* m = dynamic_cast<eng::MeshInstance3D*>(c.get())) m->material = plain;
  const Frame tiled = redraw();
  EXPECT_LT(pairs(tiled, repeat), 0.3 * pairs(tiled, 0.5f * repeat))
      << "the check does not see the tiles of a single look";
}

}  // namespace
