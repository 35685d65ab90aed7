// The frame painter: the 3D frame, then the UI over it, both in the framebuffer it is given and
// at the size it is given, not the window's.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/painter/frame_painter.h"
#include "engine/ui/ui.h"
#include "render_fixture.h"

namespace {

class FramePainterTest : public RenderFixture {};

// The dusk sky seen from below (a camera looking up into it) and an interface layer over it,
// laid out at a window of `w` x `h` pixels.
struct SkyUnderInterface {
  eng::SceneTree tree;
  eng::ui::UiRoot ui;
  eng::Camera3D* camera = nullptr;
  eng::ui::CanvasLayer* layer = nullptr;

  SkyUnderInterface(int w, int h) {
    ui.attach(tree);
    ui.set_window({float(w), float(h)});
    eng::Node* scene = tree.set_scene(std::make_unique<eng::Node>("scene"));
    desert_dusk(scene->add<eng::WorldEnvironment>()->environment);
    camera = add_camera(*scene, {0, 2, 0}, 30.0f);  // up into the sky
    layer = scene->add<eng::ui::CanvasLayer>("layer", 1);
  }
};

TEST_F(FramePainterTest, DrawsTheSceneThenTheUiIntoTheTargetAtItsSize) {
  constexpr int W = 320, H = 180;  // the window is 64 x 64
  SkyUnderInterface setup(W, H);   // laid out at 1280 x 720, drawn at a quarter
  eng::SceneTree& tree = setup.tree;
  eng::ui::UiRoot& ui = setup.ui;
  eng::ui::CanvasLayer* layer = setup.layer;
  layer->add<eng::ui::ColorRect>(eng::ui::Color{1, 0, 1, 1})
      ->place(eng::ui::AnchorPreset::TopLeft, {640, 720});  // the left half

  eng::FramePainter painter;
  ASSERT_TRUE(painter.init()) << painter.error();
  eng::CaptureTarget target;
  ASSERT_TRUE(target.resize(W, H));
  painter.paint(tree.root(), ui, W, H, target.framebuffer());
  std::vector<std::uint8_t> rgba;
  target.read(rgba);
  std::filesystem::create_directories(QARM_ARTIFACT_DIR);
  EXPECT_TRUE(
      eng::write_png(std::filesystem::path(QARM_ARTIFACT_DIR) / "frame_painter.png", W, H, rgba));

  auto px = [&](int x, int y) {
    const std::size_t i = (std::size_t(y) * W + std::size_t(x)) * 4;
    return glm::ivec3(rgba[i], rgba[i + 1], rgba[i + 2]);
  };
  // The panel covers the left half of the target, corner to corner, and stops at its middle.
  for (const glm::ivec2 p : {glm::ivec2(2, 2), glm::ivec2(W / 2 - 3, H / 2), glm::ivec2(2, H - 3)})
    EXPECT_EQ(px(p.x, p.y), glm::ivec3(255, 0, 255)) << p.x << ", " << p.y;
  // The dusk sky beside it, in the same target: neither the panel nor an empty black, bluer
  // than red at the top.
  for (const glm::ivec2 p : {glm::ivec2(W / 2 + 3, 2), glm::ivec2(W - 3, 2)}) {
    const glm::ivec3 c = px(p.x, p.y);
    EXPECT_GT(c.g, 64) << p.x << ", " << p.y;
    EXPECT_GT(c.b, c.r) << p.x << ", " << p.y;
  }
}

// An interface that stands still is drawn once more into a layer of its own; the frames after
// lay that layer over the scene, the same picture, until the interface changes.
TEST_F(FramePainterTest, AStillInterfaceIsLaidOverFromItsLayerUntilItChanges) {
  constexpr int W = 320, H = 180;
  SkyUnderInterface setup(W, H);
  eng::SceneTree& tree = setup.tree;
  eng::ui::UiRoot& ui = setup.ui;
  eng::ui::CanvasLayer* layer = setup.layer;
  auto* veil = layer->add<eng::ui::ColorRect>(eng::ui::Color{0.2f, 0.4f, 1.0f, 0.5f});
  veil->place(eng::ui::AnchorPreset::TopLeft, {400, 300});  // half see-through, top left
  layer->add<eng::ui::ColorRect>(eng::ui::Color{1, 1, 0, 1})
      ->place(eng::ui::AnchorPreset::BottomRight, {200, 120});

  eng::FramePainter painter;
  ASSERT_TRUE(painter.init()) << painter.error();
  eng::CaptureTarget target;
  ASSERT_TRUE(target.resize(W, H));
  auto frame = [&] {
    painter.paint(tree.root(), ui, W, H, target.framebuffer());
    std::vector<std::uint8_t> rgba;
    target.read(rgba);
    return rgba;
  };
  auto most_apart = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int most = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
      most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
  };
  const std::vector<std::uint8_t> drawn = frame();
  EXPECT_FALSE(painter.interface_kept()) << "a new interface is drawn";
  frame();
  const std::vector<std::uint8_t> laid = frame();
  EXPECT_TRUE(painter.interface_kept());
  EXPECT_LE(most_apart(drawn, laid), 2) << "the layer laid over is the interface drawn";

  veil->set_color({1.0f, 0.0f, 0.0f, 0.5f});  // the interface changes: drawn anew at once
  const std::vector<std::uint8_t> changed = frame();
  EXPECT_FALSE(painter.interface_kept());
  const std::size_t top_left = (std::size_t(5) * W + 5) * 4;
  EXPECT_GT(int(changed[top_left]), int(changed[top_left + 2])) << "red over the sky now";
  frame();
  const std::vector<std::uint8_t> kept = frame();
  EXPECT_TRUE(painter.interface_kept());
  EXPECT_LE(most_apart(changed, kept), 2);
}

TEST_F(FramePainterTest, AKeptSceneComesBackUnderANewInterfaceWithoutBeingDrawn) {
  constexpr int W = 160, H = 90;
  SkyUnderInterface setup(W, H);
  eng::SceneTree& tree = setup.tree;
  eng::ui::UiRoot& ui = setup.ui;
  eng::ui::CanvasLayer* layer = setup.layer;
  eng::Camera3D* cam = setup.camera;
  auto* panel = layer->add<eng::ui::ColorRect>(eng::ui::Color{1, 0, 1, 1});
  panel->place(eng::ui::AnchorPreset::TopRight, {640, 720});

  eng::FramePainter painter;
  ASSERT_TRUE(painter.init()) << painter.error();
  eng::CaptureTarget target;
  ASSERT_TRUE(target.resize(W, H));
  using Scene = eng::FramePainter::Scene;
  auto frame = [&](Scene how) {
    painter.paint(tree.root(), ui, W, H, target.framebuffer(), how);
    std::vector<std::uint8_t> rgba;
    target.read(rgba);
    return rgba;
  };
  auto px = [&](const std::vector<std::uint8_t>& rgba, int x, int y) {
    const std::size_t i = (std::size_t(y) * W + std::size_t(x)) * 4;
    return glm::ivec3(rgba[i], rgba[i + 1], rgba[i + 2]);
  };
  const std::vector<std::uint8_t> sky = frame(Scene::DrawAndKeep);
  // The camera turns down to the ground and the panel turns green: the kept sky comes back
  // unchanged beside the panel as it is now; a drawn frame shows the ground.
  cam->set_rotation({glm::radians(-80.0f), 0.0f, 0.0f});
  panel->set_color({0, 1, 0, 1});
  const std::vector<std::uint8_t> kept = frame(Scene::Kept);
  EXPECT_EQ(px(kept, 5, 5), px(sky, 5, 5)) << "the sky as it was kept";
  EXPECT_EQ(px(kept, W - 5, 5), glm::ivec3(0, 255, 0));
  const std::vector<std::uint8_t> drawn = frame(Scene::Draw);
  EXPECT_NE(px(drawn, 5, 5), px(sky, 5, 5)) << "the ground, drawn anew";
}

}  // namespace
