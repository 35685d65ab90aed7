// What the renderer keeps from frame to frame and what it draws again: the shadow map while
// nothing moves (and only the part around a caster that moved), the lights' places while only
// their flicker changes, and the frame at a render scale; the dither of fading instances; and a
// steady frame that asks GL nothing it would have to wait for.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include <SDL.h>

#include <glm/trigonometric.hpp>

#include "engine/painter/frame_painter.h"
#include "engine/render/nodes.h"
#include "engine/ui/ui.h"
#include "gl_waits.h"
#include "render_fixture.h"

namespace {

using eng::Node;

class RenderReuse : public RenderFixture {
 protected:
  // The mean difference of every channel between the pixels kept and `other`, 0..1.
  double mean_difference(const std::vector<std::uint8_t>& other) const {
    const std::vector<std::uint8_t>& px = pixels();
    if (px.size() != other.size()) return 1.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < px.size(); ++i) sum += std::abs(double(px[i]) - double(other[i]));
    return sum / (255.0 * double(px.size()));
  }
};

// A sunlit yard: sand, a tall box whose shadow falls on it, a small crate, the dusk sky.
struct Yard {
  eng::SceneTree tree;
  Node& root = tree.root();
  eng::MeshInstance3D* tower = nullptr;
  eng::MeshInstance3D* crate = nullptr;
  eng::Camera3D* camera = nullptr;

  Yard() {
    desert_dusk(root.add<eng::WorldEnvironment>()->environment);
    desert_sun(root);
    add_box(root, {0, -0.5f, 0}, {80, 1, 80}, flat({0.75f, 0.62f, 0.45f}, 0.95f));
    tower = add_box(root, {0, 1.5f, 0}, {2, 3, 2}, flat({0.6f, 0.45f, 0.32f}));
    crate = add_box(root, {-3, 0.4f, 2}, {0.8f, 0.8f, 0.8f}, flat({0.5f, 0.4f, 0.3f}));
    camera = add_camera(root, {-11, 4, 9}, -12.0f, -45.0f);
  }
};

TEST_F(RenderReuse, ShadowMapIsKeptUntilItsFitOrACasterMoves) {
  Yard yard;
  shoot(yard.root, "reuse_first");
  const int size = renderer().settings.shadow_map_size;
  EXPECT_FALSE(renderer().stats().shadow_kept);
  EXPECT_EQ(renderer().stats().shadow_texels, std::int64_t(size) * size);

  shoot(yard.root, "reuse_still");
  const eng::RenderStats still = renderer().stats();
  EXPECT_TRUE(still.shadow_kept);
  EXPECT_EQ(still.shadow_draw_calls, 0);
  EXPECT_EQ(still.shadow_texels, 0);
  EXPECT_EQ(still.uploads, 0) << "nothing changed, nothing goes up";

  // A stir far under a texel (a figure breathing) keeps the map; the same stir kept up, frame
  // after frame, adds up against what the map holds until it is drawn again.
  yard.crate->set_position({-3.0f, 0.403f, 2.0f});
  shoot(yard.root, "reuse_stirred");
  EXPECT_TRUE(renderer().stats().shadow_kept) << "a 3 mm stir";
  bool redrawn = false;
  for (int i = 2; i <= 40 && !redrawn; ++i) {
    yard.crate->set_position({-3.0f, 0.4f + 0.003f * float(i), 2.0f});
    shoot(yard.root, "reuse_stirred");
    redrawn = !renderer().stats().shadow_kept;
  }
  EXPECT_TRUE(redrawn) << "12 cm in 3 mm steps";
  yard.crate->set_position({-3, 0.4f, 2});
  shoot(yard.root, "reuse_still");

  // The crate moves: only the square around where it was and where it is is drawn again, and
  // the picture is the one a fresh renderer draws of the same scene.
  yard.crate->set_position({-3.5f, 0.4f, 1.0f});
  shoot(yard.root, "reuse_crate_moved");
  const eng::RenderStats moved = renderer().stats();
  EXPECT_FALSE(moved.shadow_kept);
  EXPECT_GT(moved.shadow_draw_calls, 0);
  EXPECT_GT(moved.shadow_texels, 0);
  EXPECT_LT(moved.shadow_texels, std::int64_t(size) * size / 50);
  eng::Renderer fresh;
  ASSERT_TRUE(fresh.init());
  eng::CaptureTarget own;
  ASSERT_TRUE(own.resize(width(), height()));
  fresh.render(yard.root, width(), height(), own.framebuffer());
  std::vector<std::uint8_t> whole;
  own.read(whole);
  EXPECT_LT(mean_difference(whole), 0.002) << "the redrawn part matches a whole new map";

  // The camera walks far: the map's fit moves with it and the whole map is drawn.
  yard.camera->set_position({-11, 4, 30});
  shoot(yard.root, "reuse_walked");
  EXPECT_EQ(renderer().stats().shadow_texels, std::int64_t(size) * size);
}

// Turning where it stands, or circling the point it looks at as a follow camera does, the view
// keeps the shadow map: it is fitted round that point, not ahead of the view. Walking a little
// keeps it too.
TEST_F(RenderReuse, TheShadowMapStaysWhileTheViewTurns) {
  Yard yard;
  constexpr float FOCUS = 4.4f;
  const glm::vec3 pivot(-8.3f, 4.2f, 6.1f);
  struct Turn {
    const char* how;
    float focus;
  };
  for (const Turn& turn : {Turn{"in place", 0.0f}, Turn{"circling", FOCUS}}) {
    for (int i = 0; i <= 36; ++i) {
      // A follow camera's boom shortens and lengthens again against a wall as it circles.
      const float focus = i % 2 ? 0.7f * turn.focus : turn.focus;
      yard.camera->focus_distance = focus;
      const float yaw = glm::radians(10.0f * float(i)), pitch = glm::radians(-12.0f);
      const glm::vec3 ahead(-std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                            -std::cos(yaw) * std::cos(pitch));
      yard.camera->set_position(pivot - focus * ahead);
      yard.camera->set_rotation({pitch, yaw, 0.0f});
      shoot(yard.root, "reuse_turn", 64, 36);
      if (i == 0) continue;
      EXPECT_TRUE(renderer().stats().shadow_kept) << turn.how << " at " << 10 * i << " degrees";
    }
  }
  // Each drew the map once, at its first frame: the circling camera's reaches the further by
  // its distance to the point it circles.
  const std::int64_t drawn = renderer().stats().shadow_full_redraws;
  EXPECT_EQ(drawn, 2);
  // Eight steps of a quarter metre: the map moves in steps of metres, so at most a step across
  // and one along the light draw it again.
  yard.camera->focus_distance = 0.0f;
  for (int i = 1; i <= 8; ++i) {
    yard.camera->set_position(pivot + 0.25f * float(i) * glm::vec3(0.8f, 0, -0.6f));
    shoot(yard.root, "reuse_turn", 64, 36);
  }
  EXPECT_LE(renderer().stats().shadow_full_redraws, drawn + 2);
}

// What the frame asks of GL it has to wait for (its answer comes back from the GPU): a frame
// like the last, the scene and the interface over it, asks nothing.
TEST_F(RenderReuse, ASteadyFrameAsksGlNothingItWaitsFor) {
  constexpr int W = 160, H = 90;
  Yard yard;
  eng::ui::UiRoot ui;
  ui.attach(yard.tree);
  ui.set_window({float(W), float(H)});
  auto* layer = yard.root.add<eng::ui::CanvasLayer>("hud", 1);
  layer->add<eng::ui::ColorRect>(eng::ui::Color{1, 0, 1, 1})
      ->place(eng::ui::AnchorPreset::TopLeft, {200, 100});
  eng::FramePainter painter;
  ASSERT_TRUE(painter.init()) << painter.error();
  eng::CaptureTarget target;
  ASSERT_TRUE(target.resize(W, H));
  // The first frames make what a frame draws into (the interface's kept layer among them).
  for (int frame = 0; frame < 3; ++frame) painter.paint(yard.root, ui, W, H, target.framebuffer());
  for (int frame = 0; frame < 3; ++frame) {
    gl_waits::reset();
    painter.paint(yard.root, ui, W, H, target.framebuffer());
    EXPECT_EQ(gl_waits::count(), 0) << "frame " << frame << " asked " << gl_waits::last();
  }
  // A step of the render scale, as the frame-rate governor takes one, remakes the scene's target
  // at a size within the one it was found complete at: no round trip for it either.
  for (float scale : {0.75f, 0.5f, 1.0f}) {
    painter.render_settings().render_scale = scale;
    gl_waits::reset();
    painter.paint(yard.root, ui, W, H, target.framebuffer());
    EXPECT_EQ(gl_waits::count(), 0) << "at scale " << scale << " asked " << gl_waits::last();
  }
  // The counting itself counts: reading the picture back waits.
  gl_waits::reset();
  std::vector<std::uint8_t> rgba;
  target.read(rgba);
  EXPECT_GT(gl_waits::count(), 0);
}

// The sky's share of each place is baked with the first frame and kept; when a large box moves
// it is baked once more after the box has stood still a few frames, not while it moves.
TEST_F(RenderReuse, TheSkyShareIsBakedOnceAndAgainWhenAMovedBoxRests) {
  Yard yard;
  shoot(yard.root, "reuse_sky_first");
  EXPECT_GT(renderer().stats().sky_bake_ms, 0.0);
  shoot(yard.root, "reuse_sky_still");
  EXPECT_EQ(renderer().stats().sky_bake_ms, 0.0);

  auto bakes_over = [&](int frames, auto&& each) {
    int bakes = 0;
    for (int i = 0; i < frames; ++i) {
      each(i);
      renderer().render(yard.root, width(), height(), 0);
      if (renderer().stats().sky_bake_ms > 0.0) ++bakes;
    }
    return bakes;
  };
  // The tower slides for a while: no bake while it moves; then it rests and one bake follows.
  EXPECT_EQ(bakes_over(20,
                       [&](int i) {
                         yard.tower->set_position({0.1f * float(i), 1.5f, 0});
                       }),
            0);
  EXPECT_EQ(bakes_over(20, [](int) {}), 1);
  // The small crate does not stop the sky's light: moving it and setting it down bakes nothing.
  EXPECT_EQ(bakes_over(20,
                       [&](int i) {
                         yard.crate->set_position({-3, 0.4f, 2 + 0.1f * float(std::min(i, 10))});
                       }),
            0);
}

// In the background the bake holds up no frame: the frames draw with the field there was
// (open sky before the first) until it is done, one frame puts it in, and the picture is then
// the one a bake in the frame gives. A box that moves and rests starts one more in the same way.
TEST_F(RenderReuse, ABakeInTheBackgroundHoldsUpNoFrameAndIsPutInWhenDone) {
  Yard yard;
  shoot(yard.root, "reuse_sky_waited");
  const std::vector<std::uint8_t> waited = pixels();

  eng::Renderer r;
  ASSERT_TRUE(r.init()) << r.error();
  r.settings.sky_bake_in_background = true;
  eng::CaptureTarget own;
  ASSERT_TRUE(own.resize(width(), height()));
  // Frames until the bake is put in: every one before it says it is under way and took none
  // of its time.
  auto frames_until_put_in = [&](auto&& each) {
    int pending = 0;
    for (int i = 0; i < 4000; ++i) {
      each(i);
      r.render(yard.root, width(), height(), own.framebuffer());
      if (r.stats().sky_bake_ms > 0.0) {
        EXPECT_FALSE(r.stats().sky_bake_pending);
        return pending;
      }
      EXPECT_EQ(r.stats().sky_bake_ms, 0.0);
      if (r.stats().sky_bake_pending) ++pending;
      SDL_Delay(1);
    }
    ADD_FAILURE() << "the bake never came in";
    return pending;
  };
  EXPECT_GE(frames_until_put_in([](int) {}), 1) << "the first frame does not wait for it";
  std::vector<std::uint8_t> later;
  own.read(later);
  EXPECT_LT(mean_difference(later), 0.002) << "the same field as a bake in the frame";

  // The tower slides and rests: no bake while it moves, then one in the background.
  for (int i = 0; i < 20; ++i) {
    yard.tower->set_position({0.1f * float(i), 1.5f, 0});
    r.render(yard.root, width(), height(), own.framebuffer());
    EXPECT_FALSE(r.stats().sky_bake_pending) << "frame " << i;
  }
  EXPECT_GE(frames_until_put_in([](int) {}), 1);
}

TEST_F(RenderReuse, AFlickeringLightRewritesOnlyItsColour) {
  Yard yard;
  auto* lamp = yard.root.add<eng::OmniLight3D>();
  lamp->set_position({-4, 1.2f, 4});
  lamp->color = {1.0f, 0.66f, 0.28f};
  lamp->energy = 1.0f;
  lamp->range = 6.0f;
  shoot(yard.root, "reuse_lamp");
  const glm::vec2 lit_sand = project(*yard.camera, {-4, 0, 4});
  const float before = luma(at(lit_sand, 3));

  lamp->energy = 3.0f;  // the flicker: brighter, the light stays where it is
  shoot(yard.root, "reuse_lamp_bright");
  EXPECT_EQ(renderer().stats().uploads, 1) << "the colours alone";
  EXPECT_GT(luma(at(lit_sand, 3)), before + 0.03f);

  lamp->set_position({-4, 1.2f, 0});  // placed anew: its place and the grid go up
  shoot(yard.root, "reuse_lamp_moved");
  EXPECT_GE(renderer().stats().uploads, 2);
}

TEST_F(RenderReuse, RenderScaleDrawsFewerPixelsStretchedOverTheTarget) {
  Yard yard;
  shoot(yard.root, "reuse_scale_full");
  const std::vector<std::uint8_t> full = pixels();
  renderer().settings.render_scale = 0.5f;
  shoot(yard.root, "reuse_scale_half");
  EXPECT_EQ(renderer().stats().scene_width, width() / 2);
  EXPECT_EQ(renderer().stats().scene_height, height() / 2);
  EXPECT_LT(mean_difference(full), 0.03) << "the same picture, softer";
  // Out of range is held to what the renderer can do, never an empty frame.
  for (float bad : {0.0f, -1.0f, NAN}) {
    renderer().settings.render_scale = bad;
    shoot(yard.root, "reuse_scale_bad");
    EXPECT_GT(renderer().stats().scene_width, 0) << bad;
    EXPECT_GT(renderer().stats().batches, 0) << bad;
  }
}

TEST_F(RenderReuse, FadingInstancesDitherTheirPixelsAway) {
  eng::SceneTree tree;
  Node& root = tree.root();
  desert_dusk(root.add<eng::WorldEnvironment>()->environment);
  desert_sun(root);
  // A black wall in the middle of the view, the bright sky at the horizon behind it.
  auto* wall = add_box(root, {0, 2, -6}, {4, 3, 0.2f}, flat({0.01f, 0.01f, 0.01f}));
  auto* cam = add_camera(root, {0, 2, 0}, 0.0f);
  auto wall_share = [&] {
    const glm::vec2 c = project(*cam, {0, 2, -5.9f});
    int dark = 0, n = 0;
    for (int y = int(c.y) - 20; y < int(c.y) + 20; ++y)
      for (int x = int(c.x) - 20; x < int(c.x) + 20; ++x, ++n)
        if (luma(at(x, y, 0)) < 0.25f) ++dark;
    return double(dark) / double(n);
  };
  for (const auto& [fade, lo, hi] : {std::tuple{1.0f, 0.99, 1.0}, std::tuple{0.5f, 0.4, 0.6},
                                     std::tuple{0.25f, 0.15, 0.35}, std::tuple{0.0f, 0.0, 0.0}}) {
    wall->set_fade(fade);
    shoot(root, "reuse_fade");
    const double share = wall_share();
    EXPECT_GE(share, lo) << "fade " << fade;
    EXPECT_LE(share, hi) << "fade " << fade;
  }
  EXPECT_EQ(renderer().stats().instances, 0) << "gone altogether is not drawn";
  wall->set_fade(7.0f);
  EXPECT_EQ(wall->fade(), 1.0f);
}

TEST_F(RenderReuse, TheSkyTableShowsTheSunWhereItIs) {
  eng::SceneTree tree;
  Node& root = tree.root();
  desert_dusk(root.add<eng::WorldEnvironment>()->environment);
  auto* sun = desert_sun(root);
  const glm::vec3 to_sun = -glm::normalize(glm::vec3(sun->global_transform()[2]) * -1.0f);
  // Looking straight at the sun: its disc at the centre, the glow fading away from it.
  auto* cam = add_camera(root, {0, 2, 0}, glm::degrees(std::asin(to_sun.y)),
                         glm::degrees(std::atan2(-to_sun.x, -to_sun.z)));
  shoot(root, "reuse_sun");
  const glm::vec2 centre = project(*cam, cam->position() + 100.0f * to_sun);
  const float disc = luma(at(centre, 1));
  const float near = luma(at(centre + glm::vec2(0, -40), 1));
  const float far = luma(at(centre + glm::vec2(0, -160), 1));
  EXPECT_GT(disc, 0.95f);
  EXPECT_GT(disc, near);
  EXPECT_GT(near, far + 0.03f) << "the glow fades away from the sun";
  const int first = renderer().stats().draw_calls;
  shoot(root, "reuse_sun_again");
  EXPECT_EQ(renderer().stats().draw_calls, first - 1) << "the sky's table is kept";
  EXPECT_EQ(renderer().stats().draw_calls, 2) << "the sky and the copy";
}

}  // namespace
