// The HUD drawn by GL over the village as the player first sees it (the world, the player at the
// spawn point and the follow camera, rendered once per suite): the start, stacked toasts, a stele
// dialog with gold markup, the bag, a long notebook scrolled, the pause screen, the map and the
// touch controls with Run on. Each shot is a PNG under the test artifacts, with pixel facts.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <tuple>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/render/gl_window.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas_gl.h"
#include "game/hud/hud_fixture.h"
#include "game/hud/map_canvas.h"
#include "game/player/camera_rig.h"
#include "game/player/player.h"
#include "game/world/spawn.h"
#include "game/world/world.h"

namespace hud_test {
namespace {

using eng::ui::Color;

constexpr int W = 1920, H = 1080;  // a 1.5× screen: logical 1280 × 720
constexpr float S = 1.5f;

// The village behind the HUD: built, lit and rendered once for the whole suite.
struct Village : GameSandbox {
  eng::SceneTree tree;
  eng::PhysicsWorld physics;
  eng::CaptureTarget picture;
  bool rendered = false;

  Village() : GameSandbox("hud-village") {
    tree.use_manual_clock(true);
    tree.random().seed(5);
    physics.attach(tree);
    auto* scene = static_cast<eng::Node3D*>(tree.set_scene(std::make_unique<eng::Node3D>("Main")));
    auto* world = scene->add<game::World>(*game_, *sfx_);
    world->build();
    auto* player = scene->add<game::Player>(*sfx_);
    player->teleport(game::spawn::DROP, game::spawn::YAW);
    auto* rig = scene->add<game::CameraRig>();
    rig->set_target(player);
    player->set_camera_rig(rig);
    for (int i = 0; i < 90; ++i) tree.step_physics();  // the player lands, the rig settles
    tree.advance(0);
  }
  ~Village() { tree.set_scene(nullptr); }
};

struct Rgb {
  float r, g, b;
};

class HudRender : public HudFixture {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Video and the GL driver stay loaded until the program ends, so that the leak checker can
    // still name the driver's own allocations.
    static const bool video =
        SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    if (!video) return;
    window_ = std::make_unique<eng::GlWindow>();
    const eng::WindowOptions small{
        .width = 64, .height = 64, .hidden = true, .resizable = false, .vsync = false};
    if (!window_->open("hud render", small)) {
      window_.reset();
      return;
    }
    village_ = std::make_unique<Village>();
    if (!village_->picture.resize(W, H)) return;
    eng::Renderer renderer;
    // Without a renderer the HUD is drawn over a plain dusk colour.
    if (renderer.init()) {
      renderer.render(village_->tree.root(), W, H, village_->picture.framebuffer());
      village_->rendered = true;
    }
  }
  static void TearDownTestSuite() {
    village_.reset();
    window_.reset();
  }

  void SetUp() override {
    if (!window_ || !village_) GTEST_SKIP() << "no GLES 3 context can be made here";
    HudFixture::SetUp();
    ui.set_window({W, H});
    // As the session leaves it after New game.
    hud->update_xp(0, 1);
    hud->set_area("القرية المنسية");
    hud->set_objective("ادخل الكهف شمال القرية وابحث عن المفتاح الأثري");
  }

  // Draws the HUD over the village into a fresh target, keeps the pixels and writes <name>.png.
  void shoot(const std::string& name) {
    ui.update_layout();
    ASSERT_TRUE(shot_.resize(W, H));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shot_.framebuffer());
    glViewport(0, 0, W, H);
    if (village_->rendered) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, village_->picture.framebuffer());
      glBlitFramebuffer(0, 0, W, H, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
      glClearColor(0.62f, 0.5f, 0.38f, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shot_.framebuffer());
    eng::ui::CanvasGL canvas;
    ASSERT_TRUE(canvas.init());
    canvas.render(ui);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shot_.read(pixels_);
    const fs::path dir = QARM_ARTIFACT_DIR;
    fs::create_directories(dir);
    EXPECT_TRUE(eng::write_png(dir / ("hud_" + name + ".png"), W, H, pixels_));
  }

  // The colour at a logical point.
  Rgb at(Vec2 p) const {
    const int x = std::clamp(int(p.x * S), 0, W - 1), y = std::clamp(int(p.y * S), 0, H - 1);
    const std::uint8_t* px = &pixels_[(std::size_t(y) * W + std::size_t(x)) * 4];
    return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f};
  }
  static bool near(Rgb a, Color c, float tolerance = 0.06f) {
    return std::abs(a.r - c.r) <= tolerance && std::abs(a.g - c.g) <= tolerance &&
           std::abs(a.b - c.b) <= tolerance;
  }
  // Real-pixel columns in a logical box where some pixel is near the colour; {W, -1} when none.
  std::pair<int, int> columns_of(Color c, const eng::ui::Rect& box, float tolerance = 0.1f) const {
    int lo = W, hi = -1;
    for (int y = std::max(0, int(box.top() * S)); y < std::min(H, int(box.bottom() * S)); ++y)
      for (int x = std::max(0, int(box.left() * S)); x < std::min(W, int(box.right() * S)); ++x) {
        const std::uint8_t* px = &pixels_[(std::size_t(y) * W + std::size_t(x)) * 4];
        if (near({px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f}, c, tolerance)) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
      }
    return {lo, hi};
  }
  static float luma(Rgb c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

  static inline std::unique_ptr<eng::GlWindow> window_;
  static inline std::unique_ptr<Village> village_;
  eng::CaptureTarget shot_;
  std::vector<std::uint8_t> pixels_;
};

TEST_F(HudRender, StartShowsTheStatusPanelsOverTheVillage) {
  shoot("start");
  // The area name in gold, flush right in its panel; the level on the left.
  const eng::ui::Rect area = widget<eng::ui::Label>("area")->global_rect();
  const auto [lo, hi] = columns_of(game::GOLD, area, 0.08f);
  ASSERT_GE(hi, 0);
  EXPECT_NEAR(hi, area.right() * S, 6) << "right-aligned";
  const eng::ui::Rect level_rect = widget<eng::ui::Label>("level")->global_rect();
  const auto level = columns_of(game::GOLD, level_rect, 0.08f);
  ASSERT_GE(level.second, 0);
  EXPECT_NEAR(level.first, level_rect.left() * S, 12) << "left-aligned";
  // The stick's knob is light over the dark base; the world shows around the panels.
  EXPECT_GT(luma(at(touch->stick_base())), luma(at(touch->stick_base() + Vec2(70, 0))));
  EXPECT_FALSE(near(at({640, 400}), {0.02f, 0.02f, 0.02f, 1}, 0.1f)) << "no backdrop at the start";
}

TEST_F(HudRender, ThreeToastsStackUnderTheTopEdge) {
  hud->toast("تم تسجيل ملاحظة جديدة في دفتر الأدلة");
  hud->toast("المستوى ارتفع إلى 2");
  hud->toast("حُلّ لغز ألواح الترتيب! +60 خبرة");
  shoot("toasts");
  float last_bottom = 0;
  for (const auto& c : widget("toast_box")->children()) {
    auto* panel = static_cast<eng::ui::Control*>(c.get());
    const eng::ui::Rect r = panel->global_rect();
    EXPECT_GT(r.top(), last_bottom);
    last_bottom = r.bottom();
    // Warm text on the panel; the text stands in the middle of it.
    const auto [lo, hi] = columns_of({1.0f, 0.93f, 0.72f, 1}, r, 0.12f);
    ASSERT_GE(hi, 0);
    EXPECT_NEAR((lo + hi) / 2.0f, r.center().x * S, 20) << "centred";
  }
}

TEST_F(HudRender, SteleDialogShowsGoldMarkupRightAligned) {
  hud->show_dialog(
      "لوح الترتيب",
      "[color=#d9b45a]نقش قديم:[/color] «من يطأ الحجارة بترتيبها الصحيح يفتح الطريق».\n\n"
      "[center][b]2  ثم  4  ثم  1  ثم  3[/b][/center]\n\n"
      "[color=#d9b45a]•[/color] ابدأ من اللوح الأقرب إلى البئر.");
  shoot("stele_dialog");
  auto* text = widget<eng::ui::RichTextLabel>("body");
  const eng::ui::Rect body = text->global_rect();
  // The gold lead-in sits at the right end of the first line.
  const float line = text->text_layout().line_height;
  const eng::ui::Rect first{body.pos, {body.size.x, line}};
  const auto gold = columns_of({0xd9 / 255.0f, 0xb4 / 255.0f, 0x5a / 255.0f, 1}, first, 0.08f);
  ASSERT_GE(gold.second, 0);
  EXPECT_NEAR(gold.second, body.right() * S, 8);
  const auto parch = columns_of(game::PARCH, first, 0.08f);
  ASSERT_GE(parch.second, 0);
  EXPECT_LT(parch.first, gold.first) << "the rest of the line reads on to the left";
  // The backdrop dims the world around the frame.
  EXPECT_LT(luma(at({60, 400})), 0.2f);
}

TEST_F(HudRender, InventoryListsItemsWithGoldBullets) {
  game_->add_item("bronze_key", "المفتاح البرونزي");
  game_->add_item("seal_a", "ختم الشمس", 3);
  game_->add_item("maze_relic", "أثر المتاهة");
  hud->open_inventory();
  shoot("inventory");
  const eng::ui::Rect body = widget<eng::ui::RichTextLabel>("body")->global_rect();
  const auto bullets = columns_of({0xd9 / 255.0f, 0xb4 / 255.0f, 0x5a / 255.0f, 1}, body, 0.08f);
  ASSERT_GE(bullets.second, 0);
  EXPECT_GT(bullets.first, body.right() * S - 30) << "bullets only at the right edge";
}

TEST_F(HudRender, LongNotebookScrollsWithItsButtonOnScreen) {
  const char* places[] = {"البئر", "الساحة", "البوابة الغربية", "الكهف", "السوق", "المئذنة"};
  for (int i = 0; i < 17; ++i)
    game_->add_note("ملاحظة " + game::HUD::_arabic_num(i + 1),
                    std::string("نقش قرب ") + places[i % 6] +
                        ": الترتيب يبدأ من [b]اليمين[/b] وينتهي عند الحجر الأخير.");
  hud->open_notebook();
  ui.update_layout();
  auto* scroll = widget<eng::ui::ScrollBox>("scroll");
  scroll->set_scroll(380);
  shoot("notebook_scrolled");
  EXPECT_FLOAT_EQ(scroll->scroll(), 380);
  eng::ui::Button* done = button("تم");
  ASSERT_NE(done, nullptr);
  EXPECT_LE(done->global_rect().bottom(), 720);
  // The button's text is drawn inside it, and no body text spills over the title.
  EXPECT_GE(columns_of(game::PARCH, done->global_rect(), 0.1f).second, 0);
  const eng::ui::Rect gap{{scroll->global_rect().left(), scroll->global_rect().top() - 10},
                          {scroll->size().x, 8}};
  EXPECT_LT(columns_of(game::PARCH, gap, 0.1f).second, 0);
}

TEST_F(HudRender, PauseScreenOfANewGame) {
  hud->open_pause();
  shoot("pause");
  EXPECT_EQ(hud->modal_body(),
            "المستوى: ١   |   الخبرة: ٠\nألغاز محلولة: ٠ من ١٠\nالمكان: القرية المنسية");
  for (const auto& c : widget("buttons")->children()) {
    auto* b = static_cast<eng::ui::Button*>(c.get());
    EXPECT_GE(columns_of(game::PARCH, b->global_rect(), 0.1f).second, 0) << b->text();
  }
}

TEST_F(HudRender, MapShowsThePlanWithMarkersAndThePlayer) {
  game::MapPlan plan;
  for (auto [id, x, z, done] :
       {std::tuple{"plates", -8.0f, -8.0f, true}, std::tuple{"push", 9.0f, -6.0f, false}}) {
    game::MapMark m;
    m.id = id;
    m.label = id;
    m.at = {x, z};
    m.done = done;
    plan.marks.push_back(m);
  }
  plan.player = glm::vec2(game::spawn::DROP.x, game::spawn::DROP.z);
  hud->map_plan = [plan] { return plan; };
  hud->open_map();
  shoot("map");
  game::MapCanvas* map = hud->map_canvas();
  const Vec2 o = map->global_position();
  // Beside the number at its centre.
  EXPECT_TRUE(
      near(at(o + map->find("puzzle:plates")->at + Vec2(5, 0)), game::MapCanvas::SOLVED, 0.08f));
  EXPECT_TRUE(
      near(at(o + map->find("puzzle:push")->at + Vec2(5, 0)), game::MapCanvas::UNSOLVED, 0.08f));
  EXPECT_GT(luma(at(o + map->find("player")->at)), 0.85f);
  EXPECT_LT(luma(at(o + Vec2(4, 4))), 0.1f) << "the surface's own dark ground";
}

TEST_F(HudRender, TouchControlsWithRunSwitchedOnAndTheStickHeld) {
  const Vec2 run = touch->run_button->global_rect().center();
  down(run, 0);
  up(run, 0);
  ASSERT_TRUE(touch->running);
  down(touch->stick_base(), 1);
  move(touch->stick_base() + Vec2(60, -50), 1);
  hud->set_prompt("[ اقرأ ]");
  shoot("touch_run_on");
  const Rgb run_px = at(run + Vec2(0, 30));  // below the label
  EXPECT_GT(run_px.r, run_px.b + 0.2f) << "gold while switched on";
  const Rgb jump_px = at(touch->jump_button->global_rect().center() + Vec2(0, 30));
  EXPECT_GT(jump_px.b, jump_px.r) << "Jump stays blue";
  EXPECT_GT(luma(at(touch->stick_base() + Vec2(touch->knob))),
            luma(at(touch->stick_base() - Vec2(60, -50))));
  const auto prompt =
      columns_of({1.0f, 0.95f, 0.8f, 1}, widget<eng::ui::Label>("prompt")->global_rect(), 0.06f);
  ASSERT_GE(prompt.second, 0);
  EXPECT_NEAR((prompt.first + prompt.second) / 2.0f, 640 * S, 12) << "the prompt is centred";
  // On its dark plate, which the bright sand does not show through; the cream letters stand out.
  const eng::ui::Rect plate = widget("prompt_plate")->global_rect();
  EXPECT_LT(luma(at(plate.pos + Vec2(6, plate.size.y / 2))), 0.15f);
  EXPECT_GT(luma(at(plate.pos + Vec2(plate.size.x / 2, -12))), 0.3f) << "the sand above it";
  EXPECT_GE(prompt.first, plate.left() * S);
  EXPECT_LE(prompt.second, plate.right() * S);
}

}  // namespace
}  // namespace hud_test
