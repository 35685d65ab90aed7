// The canvas drawn by GL on Mesa's software renderer: panels with rounded borders, Arabic labels
// with shadows, buttons in their looks, a progress bar, rich text with a gold span, circles, arcs
// and a clipped scroll box, in one PNG under the test artifacts, plus pixel facts about it.
#include <GLES3/gl3.h>
#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "engine/render/gl_window.h"
#include "engine/ui/canvas_gl.h"
#include "ui_fixture.h"

namespace {

using eng::ui::AnchorPreset;
using eng::ui::Color;
using eng::ui::darkened;
using eng::ui::FlatStyle;
using eng::ui::Vec2;

constexpr int W = 1920, H = 1080;  // a 1.5× screen: logical 1280 × 720
constexpr float S = 1.5f;
const Color GOLD{0.85f, 0.72f, 0.36f, 1};
const Color PARCH{0.93f, 0.87f, 0.74f, 1};
const Color DARK{0.09f, 0.07f, 0.05f, 0.92f};
const Color DARK_SOFT{0.13f, 0.1f, 0.07f, 0.88f};
const Color BACKGROUND{0.45f, 0.55f, 0.62f, 1};

struct Rgb {
  int r, g, b;
};

class GlWindow {
 public:
  GlWindow() {
    // Video and the GL driver stay loaded until the program ends (SDL unloads the driver with the
    // last GL window otherwise), so the leak checker can still name the driver's own allocations.
    static const bool video =
        SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    if (!video) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window_ = SDL_CreateWindow("ui", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (context_) SDL_GL_MakeCurrent(window_, context_);
  }
  ~GlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
  }
  bool ok() const { return context_ != nullptr; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

// An offscreen colour target of W × H.
class Target {
 public:
  Target() {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, W, H);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  }
  ~Target() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &color_);
    glDeleteFramebuffers(1, &fbo_);
  }
  bool complete() const {
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  // Rows top to bottom, as the picture is seen.
  std::vector<unsigned char> read() const {
    std::vector<unsigned char> up(std::size_t(W) * H * 4), out(up.size());
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
    for (int y = 0; y < H; ++y)
      std::copy_n(&up[std::size_t(H - 1 - y) * W * 4], W * 4, &out[std::size_t(y) * W * 4]);
    return out;
  }

 private:
  GLuint fbo_ = 0, color_ = 0;
};

FlatStyle style(Color bg, float radius, Color border = {0, 0, 0, 0}, float width = 0) {
  FlatStyle s;
  s.bg = bg;
  s.corner_radius = radius;
  s.border_color = border;
  s.border_width = width;
  s.margins = {14, 8, 14, 8};
  return s;
}

eng::ui::Label* label(eng::Node* parent, const std::string& text, float size, Color color,
                      eng::ui::HAlign align = eng::ui::HAlign::Right) {
  auto* l = parent->add<eng::ui::Label>(text);
  l->set_font_size(size);
  l->set_color(color);
  l->set_h_align(align);
  l->set_shadow({0, 0, 0, 0.8f}, {1, 1});
  return l;
}

class UiRender : public UiFixture {
 protected:
  void SetUp() override {
    if (!gl_.ok()) GTEST_SKIP() << "no GLES 3 context: " << SDL_GetError();
  }
  Rgb at(Vec2 logical) const {
    const int x = int(logical.x * S), y = int(logical.y * S);
    const unsigned char* p = &pixels[(std::size_t(y) * W + std::size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  static bool near(Rgb a, Color c, int tolerance = 10) {
    return std::abs(a.r - int(std::lround(c.r * 255))) <= tolerance &&
           std::abs(a.g - int(std::lround(c.g * 255))) <= tolerance &&
           std::abs(a.b - int(std::lround(c.b * 255))) <= tolerance;
  }
  static Color over(Color top, Color under) {
    return {top.r * top.a + under.r * (1 - top.a), top.g * top.a + under.g * (1 - top.a),
            top.b * top.a + under.b * (1 - top.a), 1};
  }
  // Columns (real pixels) in a logical box where some pixel is close to the colour.
  std::pair<int, int> columns_of(Color c, Vec2 pos, Vec2 size, int tolerance = 40) const {
    int lo = W, hi = -1;
    for (int y = int(pos.y * S); y < int((pos.y + size.y) * S); ++y)
      for (int x = int(pos.x * S); x < int((pos.x + size.x) * S); ++x) {
        const unsigned char* p = &pixels[(std::size_t(y) * W + std::size_t(x)) * 4];
        if (near({p[0], p[1], p[2]}, c, tolerance)) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
      }
    return {lo, hi};
  }

  GlWindow gl_;
  std::vector<unsigned char> pixels;
};

TEST_F(UiRender, HudPiecesDrawCrispAndInTheRightPlaces) {
  ui.set_window({W, H});

  // Top right: the area and objective panel.
  auto* area_panel = add<eng::ui::Panel>(style(DARK, 10, darkened(GOLD, 0.2f), 2));
  area_panel->place(AnchorPreset::TopRight, {418, 0}, {12, 12});
  area_panel->set_touch_filter(eng::ui::TouchFilter::Pass);
  auto* lines = area_panel->add<eng::ui::VStack>();
  lines->set_separation(6);
  auto* area = label(lines, "القرية المنسية", 20, GOLD);
  auto* objective =
      label(lines, "ابحث عن مدخل الكهف شمال القرية، ثم اقرأ النقش عند البوابة الغربية", 19, PARCH);
  objective->set_wrap(true);

  // Top left: level, experience bar, and the menu row in its four looks.
  auto* level_panel = add<eng::ui::Panel>(style(DARK, 10));
  level_panel->place(AnchorPreset::TopLeft, {220, 0}, {12, 12});
  auto* level_col = level_panel->add<eng::ui::VStack>();
  label(level_col, "المستوى ٢", 20, GOLD, eng::ui::HAlign::Left);
  auto* xp = level_col->add<eng::ui::ProgressBar>();
  xp->set_min_size({190, 10});
  xp->set_h_size(eng::ui::SizeMode::Begin);
  xp->set_range(0, 200);
  xp->set_value(60);
  xp->set_track_style(style({0.2f, 0.16f, 0.1f, 0.9f}, 5));
  xp->set_fill_style(style(GOLD, 5));

  auto* row = add<eng::ui::HStack>();
  row->place(AnchorPreset::TopLeft, {0, 0}, {12, 110});
  row->set_separation(8);
  std::vector<eng::ui::Button*> menu;
  for (const char* text : {"حقيبة", "دفتر", "خريطة", "إيقاف"}) {
    auto* b = row->add<eng::ui::Button>(text);
    b->set_min_size({78, 46});
    b->set_font_size(18);
    b->set_look(eng::ui::ButtonLook::Normal, style(DARK_SOFT, 10, darkened(GOLD, 0.4f), 1));
    b->set_look(eng::ui::ButtonLook::Hovered, style({0.22f, 0.17f, 0.1f, 0.95f}, 10, GOLD, 1));
    b->set_look(eng::ui::ButtonLook::Pressed, style({0.3f, 0.23f, 0.12f, 0.98f}, 10, GOLD, 2));
    b->set_look(eng::ui::ButtonLook::Focused, style({0, 0, 0, 0}, 10, GOLD, 1));
    b->set_text_color(eng::ui::ButtonLook::Normal, PARCH);
    b->set_text_color(eng::ui::ButtonLook::Hovered, {1, 1, 1, 1});
    b->set_text_color(eng::ui::ButtonLook::Pressed, PARCH);
    menu.push_back(b);
  }

  // The centre: a dialog frame with rich text, a gold span inside an Arabic sentence.
  auto* frame =
      add<eng::ui::Panel>(style({0.1f, 0.08f, 0.055f, 0.98f}, 14, darkened(GOLD, 0.2f), 2));
  frame->place(AnchorPreset::Center, {560, 0});
  auto* stack = frame->add<eng::ui::VStack>();
  stack->set_separation(14);
  label(stack, "دفتر الأدلة", 30, GOLD, eng::ui::HAlign::Center);
  auto* body = stack->add<eng::ui::RichTextLabel>(
      "[color=#d9b45a]•[/color] مفتاح برونزي  (×٣)\n"
      "ابحث عن [color=#d9b45a]مدخل الكهف[/color] شمال القرية، [b]ثم[/b] عد إلى الساحة.\n"
      "[center]ألغاز محلولة: 3 من ١٠[/center]");
  body->set_font_size(21);
  body->set_color(PARCH);
  body->set_synthetic_bold(false);

  // A scroll box whose content reaches below its frame.
  auto* scroll = add<eng::ui::ScrollBox>();
  scroll->place(AnchorPreset::BottomLeft, {300, 0}, {400, 24});
  scroll->set_max_height(90);
  auto* notes = scroll->add<eng::ui::VStack>();
  for (int i = 0; i < 6; ++i) {
    auto* note = notes->add<eng::ui::ColorRect>(i % 2 ? Color{0.6f, 0.2f, 0.2f, 1}
                                                      : Color{0.2f, 0.5f, 0.3f, 1});
    note->set_min_size({0, 30});
  }

  // The touch controls: a stick drawn by hand, round buttons.
  auto* pad = add<eng::ui::DrawControl>([](eng::ui::Canvas& c, Vec2 size) {
    const Vec2 base{150, size.y - 160};
    c.draw_circle(base, 110, {0, 0, 0, 0.25f});
    c.draw_ring(base, 110, 2, {1, 1, 1, 0.5f});
    c.draw_circle(base, 96, {0, 0, 0, 0.25f});
    c.draw_circle(base + Vec2(30, -20), 42, {1, 0.96f, 0.86f, 0.55f});
    c.draw_ring(base + Vec2(30, -20), 42, 1.5f, {1, 1, 1, 1});
    c.draw_arc({420, size.y - 160}, 50, -std::numbers::pi_v<float> * 0.75f,
               std::numbers::pi_v<float> * 0.25f, 8, GOLD);
    c.draw_arc({420, size.y - 160}, 30, 0, std::numbers::pi_v<float> * 1.5f, 3,
               {0.45f, 0.85f, 0.45f, 1});
    c.draw_line({360, size.y - 60}, {480, size.y - 100}, {1, 1, 1, 0.9f}, 2);
    c.draw_string({540, size.y - 150}, "الكهف", 16, {0.95f, 0.9f, 0.78f, 1});
  });
  pad->set_anchor_preset(AnchorPreset::FullRect);
  pad->set_touch_filter(eng::ui::TouchFilter::Pass);
  struct Round {
    const char* text;
    float side, right, bottom;
    Color fill;
  };
  for (const Round& r : {Round{"تفاعل", 132, 40, 40, {0.85f, 0.55f, 0.2f, 0.6f}},
                         Round{"قفز", 108, 190, 56, {0.25f, 0.45f, 0.8f, 0.6f}},
                         Round{"جري", 96, 56, 176, {0.5f, 0.5f, 0.5f, 0.6f}}}) {
    auto* b = pad->add<eng::ui::Button>(r.text);
    b->place(AnchorPreset::BottomRight, {r.side, r.side}, {r.right, r.bottom});
    b->set_font_size(std::floor(0.28f * r.side));
    b->set_focusable(false);
    b->set_look(eng::ui::ButtonLook::Normal, style(r.fill, r.side / 2, {1, 1, 1, 0.7f}, 2));
  }

  layout();
  ui.hover(menu[1]->global_rect().center());
  down(menu[2]->global_rect().center(), 0);
  menu[3]->grab_focus();

  Target target;
  ASSERT_TRUE(target.complete());
  glViewport(0, 0, W, H);
  glClearColor(BACKGROUND.r, BACKGROUND.g, BACKGROUND.b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  eng::ui::CanvasGL canvas;
  ASSERT_TRUE(canvas.init());
  canvas.render(ui);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_LE(canvas.draw_calls(), 3u) << "one batch, plus one for the clipped scroll box";
  pixels = target.read();

  std::filesystem::create_directories(QARM_ARTIFACT_DIR);
  const std::string png = std::string(QARM_ARTIFACT_DIR) + "/ui_canvas.png";
  ASSERT_TRUE(eng::write_png(png, W, H, pixels));

  // The panel: dark inside, a gold border along the top, the background beyond the round corner.
  const eng::ui::Rect p = area_panel->global_rect();
  EXPECT_TRUE(near(at({p.left() + 6, p.bottom() - 4}), over(DARK, BACKGROUND)));
  EXPECT_TRUE(near(at({p.center().x, p.top() + 0.4f}), darkened(GOLD, 0.2f), 16));
  EXPECT_TRUE(near(at({p.left() + 0.5f, p.top() + 0.5f}), BACKGROUND, 4))
      << "cut off by the radius";

  // The area name in gold, flush with its label's right edge; its shadow below it.
  const eng::ui::Rect a = area->global_rect();
  const auto [lo, hi] = columns_of(GOLD, a.pos, a.size, 30);
  ASSERT_GE(hi, 0);
  EXPECT_NEAR(hi, a.right() * S, 4) << "right-aligned";
  EXPECT_GT(hi - lo, 60);
  EXPECT_GT(columns_of({0, 0, 0, 1}, a.pos, a.size + Vec2(0, 4), 25).second, 0) << "shadow";

  // The experience bar: gold over the first 30%, track after it.
  const eng::ui::Rect bar = xp->global_rect();
  EXPECT_TRUE(near(at({bar.left() + bar.size.x * 0.15f, bar.center().y}),
                   over(GOLD, over(DARK, BACKGROUND)), 6));
  EXPECT_TRUE(near(at({bar.left() + bar.size.x * 0.6f, bar.center().y}),
                   over({0.2f, 0.16f, 0.1f, 0.9f}, over(DARK, BACKGROUND)), 6));

  // The gold span lies over the letters of "مدخل الكهف" and nowhere else in its line.
  const std::string plain = body->plain_text();
  const auto& layout = body->text_layout();
  const Vec2 origin = body->global_position() + body->text_offset();
  float span_lo = 1e9f, span_hi = -1e9f, line_y = 0, rest_hi = -1e9f;
  const std::size_t begin = plain.find("مدخل"), end = plain.find(" شمال");
  for (const auto& g : layout.glyphs) {
    if (g.cluster >= begin && g.cluster < end) {
      span_lo = std::min(span_lo, g.x);
      span_hi = std::max(span_hi, g.x);
      line_y = g.y;
    } else if (g.cluster >= end && g.cluster < plain.find("، ")) {
      rest_hi = std::max(rest_hi, g.x);
    }
  }
  const Color gold_span{217 / 255.0f, 180 / 255.0f, 90 / 255.0f, 1};
  const auto [glo, ghi] =
      columns_of(gold_span, Vec2(origin.x, origin.y + line_y - 20), Vec2(body->size().x, 26), 24);
  ASSERT_GE(ghi, 0);
  EXPECT_GE(glo, int((origin.x + span_lo) * S) - 3);
  EXPECT_LE(ghi, int((origin.x + span_hi + 20) * S));
  EXPECT_LT(rest_hi, span_lo) << "the words after the span stand left of it (right to left)";

  // Discs: their colour at the centre, the background just outside.
  const Vec2 knob{150 + 30, 720 - 160 - 20};
  EXPECT_TRUE(near(
      at(knob),
      over({1, 0.96f, 0.86f, 0.55f}, over({0, 0, 0, 0.25f}, over({0, 0, 0, 0.25f}, BACKGROUND))),
      8));
  EXPECT_TRUE(near(at({150, 720 - 160 - 113}), BACKGROUND, 4));

  // The scroll box shows only its frame's worth of notes.
  const eng::ui::Rect sb = scroll->global_rect();
  EXPECT_FLOAT_EQ(sb.size.y, 90);
  EXPECT_TRUE(near(at({sb.left() + 10, sb.top() + 10}), {0.2f, 0.5f, 0.3f, 1}, 3));
  EXPECT_TRUE(near(at({sb.left() + 10, sb.bottom() + 2}), BACKGROUND, 3)) << "clipped below";
}

}  // namespace
