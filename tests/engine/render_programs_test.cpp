// Programs built behind the first frames: a renderer started without waiting draws no scene,
// never waits on a program it has not been told is linked, then draws each program once
// offscreen, and draws the same picture as one that waited once they all are; a program that
// does not build is reported, not drawn with.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/painter/frame_painter.h"
#include "engine/render/internal/gl_program.h"
#include "engine/render/internal/shader_sources.h"
#include "engine/ui/ui.h"
#include "render_fixture.h"

namespace {

double mean_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / (255.0 * double(a.size()));
}

class RenderPrograms : public RenderFixture {
 protected:
  // A sunlit box on textured sand under the dusk sky, as a player first sees the world, with a
  // pane of glass and a sign: every pass the first frames draw.
  struct Yard {
    eng::Node root{"root"};
    Yard() {
      desert_dusk(root.add<eng::WorldEnvironment>()->environment);
      desert_sun(root);
      add_box(root, {0, 0.5f, 0}, {1, 1, 1}, flat({0.8f, 0.5f, 0.3f}, 0.3f));
      auto sand = std::make_shared<eng::Texture>();
      sand->width = sand->height = 8;
      for (int i = 0; i < 64; ++i)
        for (std::uint8_t c :
             {std::uint8_t((i + i / 8) % 2 ? 200 : 150), std::uint8_t(170), std::uint8_t(120)})
          sand->rgb.push_back(c);
      auto ground = std::make_shared<eng::Material>(*flat({0.7f, 0.6f, 0.4f}));
      ground->albedo_texture = sand;
      ground->uv_scale = glm::vec3(10.0f);
      add_box(root, {0, -0.05f, 0}, {60, 0.1f, 60}, ground);
      auto glass = std::make_shared<eng::Material>(*flat({0.3f, 0.5f, 0.9f}, 0.2f));
      glass->albedo.a = 0.5f;
      glass->transparent = true;
      add_box(root, {1.2f, 0.8f, 1.5f}, {1, 1.2f, 0.05f}, glass);
      auto* sign = root.add<eng::Label3D>();
      sign->font_path = ARABIC_FONT;
      sign->set_text("باب");
      sign->set_position({-1.5f, 1.2f, 0.5f});
      add_camera(root, {0, 2.5f, 6}, -20.0f);
    }
  };

  // Frames of a renderer started without waiting, until it draws the scene (at most `limit`),
  // each one's stats kept.
  std::vector<eng::RenderStats> frames_until_ready(eng::Renderer& r, eng::Node& root, int limit) {
    std::vector<eng::RenderStats> seen;
    for (int i = 0; i < limit && !r.programs_ready() && !r.failed(); ++i) {
      r.render(root, 160, 90, target().framebuffer());
      seen.push_back(r.stats());
      if (r.compiles_in_background()) SDL_Delay(5);  // the driver's threads at work
    }
    return seen;
  }
  eng::CaptureTarget& target() {
    if (own_.width() != 160) {
      EXPECT_TRUE(own_.resize(160, 90));
    }
    return own_;
  }

 private:
  eng::CaptureTarget own_;
};

// A few programs a frame, or all of them on the driver's threads: either way the frames before
// the last program is linked clear the target and draw nothing; so do the frames after, that
// draw each program once offscreen, a program or two each and only once; and then the scene is
// the picture a renderer that waited for its programs (and drew none ahead) draws.
TEST_F(RenderPrograms, FramesBeforeEveryProgramIsLinkedAndDrawnOnceDrawNoSceneThenTheSameScene) {
  Yard yard;
  shoot(yard.root, "programs_waited", 160, 90);
  const std::vector<std::uint8_t> waited = pixels();

  for (const bool driver_threads : {false, true}) {
    SCOPED_TRACE(driver_threads ? "on the driver's threads" : "a few a frame");
    eng::Renderer r;
    ASSERT_TRUE(r.start(driver_threads)) << r.error();
    EXPECT_FALSE(r.programs_ready()) << "nothing is built before the first frame";
    const std::vector<eng::RenderStats> seen = frames_until_ready(r, yard.root, 2000);
    ASSERT_TRUE(r.programs_ready()) << r.error();
    ASSERT_FALSE(seen.empty());
    // All there are: those still waiting after the first frame and those it linked.
    const int programs = seen.front().programs_waiting + seen.front().programs_linked;
    EXPECT_GT(programs, 5) << "the surface variants and the passes' own";
    int linked = 0, warmed = 0;
    std::size_t linking_frames = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      EXPECT_EQ(seen[i].draw_calls, 0) << "no scene yet";
      if (seen[i].programs_waiting > 0 || seen[i].programs_linked > 0) {
        ++linking_frames;
        EXPECT_EQ(warmed, 0) << "no program is drawn before every one is linked";
        EXPECT_EQ(seen[i].programs_warmed, 0);
      }
      linked += seen[i].programs_linked;
      warmed += seen[i].programs_warmed;
      EXPECT_LE(seen[i].programs_warmed, 2);
      if (!driver_threads) {
        EXPECT_LE(seen[i].programs_linked, 2);
      }
    }
    EXPECT_EQ(linked, programs) << "every program once";
    // All but the closing copy, which onto a target without samples is a blit; the surface
    // programs once more for the glass and once more for the ground's slanted filtering.
    EXPECT_GE(warmed, linked - 1) << "every program drawn once";
    EXPECT_EQ(seen.back().programs_warming, 0);
    if (!driver_threads) {
      EXPECT_EQ(linking_frames, std::size_t(programs + 1) / 2) << "two a frame";
    }

    std::vector<std::uint8_t> later;
    for (int i = 0; i < 2; ++i) {
      r.render(yard.root, 160, 90, target().framebuffer());
      EXPECT_GT(r.stats().draw_calls, 0);
      EXPECT_EQ(r.stats().programs_warmed, 0) << "drawn ahead only once";
      EXPECT_EQ(r.stats().programs_warming, 0);
    }
    target().read(later);
    EXPECT_LT(mean_difference(later, waited), 0.002);
  }
}

// Behind a dialog the painter keeps the scene it drew; a frame drawn while the programs were
// building holds none, so it is drawn again rather than kept black.
TEST_F(RenderPrograms, APainterKeepsNoSceneDrawnBeforeItsProgramsAreLinked) {
  constexpr int W = 160, H = 90;
  eng::SceneTree tree;
  eng::ui::UiRoot ui;
  ui.attach(tree);
  ui.set_window({float(W), float(H)});
  eng::Node* scene = tree.set_scene(std::make_unique<eng::Node>("scene"));
  desert_dusk(scene->add<eng::WorldEnvironment>()->environment);
  add_camera(*scene, {0, 2, 0}, 30.0f);  // up into the sky

  eng::FramePainter painter;
  ASSERT_TRUE(painter.start()) << painter.error();
  eng::CaptureTarget shown;
  ASSERT_TRUE(shown.resize(W, H));
  using Scene = eng::FramePainter::Scene;
  std::vector<std::uint8_t> rgba;
  painter.paint(tree.root(), ui, W, H, shown.framebuffer(), Scene::DrawAndKeep);
  for (int i = 0; i < 2000 && !painter.scene_ready() && !painter.failed(); ++i) {
    SDL_Delay(2);
    painter.paint(tree.root(), ui, W, H, shown.framebuffer(), Scene::Kept);
  }
  ASSERT_TRUE(painter.scene_ready()) << painter.error();
  EXPECT_FALSE(painter.scene_kept()) << "the frames so far held no scene";
  painter.paint(tree.root(), ui, W, H, shown.framebuffer(), Scene::Kept);
  EXPECT_TRUE(painter.scene_kept());
  shown.read(rgba);
  const std::size_t top = (std::size_t(2) * W + W / 2) * 4;
  EXPECT_GT(int(rgba[top + 2]), 64) << "the sky, not the cleared frame";
}

// A program that does not compile is reported with the driver's words, is never handed out,
// and does not hold up the others.
TEST_F(RenderPrograms, AProgramThatDoesNotBuildIsReportedAndTheOthersStillLink) {
  static const char* const BROKEN_FS = "out vec4 colour;\nvoid main() { colour = nope; }\n";
  for (const bool serial : {true, false}) {
    SCOPED_TRACE(serial ? "a few a step" : "as the driver can");
    eng::gl::Program good, bad;
    eng::gl::ProgramQueue q;
    q.add(bad, eng::shaders::POST_VS, BROKEN_FS);
    q.add(good, eng::shaders::POST_VS, eng::shaders::POST_FS);
    EXPECT_EQ(q.waiting(), 2);
    for (int i = 0; i < 2000 && q.waiting() > 0; ++i) {
      q.step(1, serial);
      if (q.waiting() > 0) SDL_Delay(2);
    }
    EXPECT_EQ(q.waiting(), 0);
    EXPECT_TRUE(q.failed());
    EXPECT_NE(q.error().find("fragment"), std::string::npos) << q.error();
    EXPECT_FALSE(bad) << "a failed program is not handed out";
    EXPECT_TRUE(good) << "the next one still builds";
  }
}

// The derivative probe draws with a program of its own that declares nothing it leaves unbound:
// no GL error, and the answer llvmpipe's per-row derivatives give.
TEST_F(RenderPrograms, TheDerivativeProbeDrawsWithoutAGlErrorAndFindsLlvmpipesFineDerivatives) {
  while (glGetError() != GL_NO_ERROR) {
  }
  EXPECT_TRUE(eng::gl::fine_derivatives());
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
