// The UI's frame (layout and draw list) of a HUD-like tree of about thirty controls with Arabic
// labels: when nothing changed, when one colour changed, when one text changed; and a new label
// with a 300-character Arabic text arriving.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_text.h"
#include "engine/platform/files.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/ui.h"
#include "game/assets.h"
#include "game/hud/style.h"

namespace {

using namespace eng::ui;

using game::DARK;
using game::DARK_SOFT;
using game::GOLD;
using game::PARCH;

FlatStyle flat(Color bg, float radius, Color border = {0, 0, 0, 0}, float width = 0) {
  FlatStyle s;
  s.bg = bg;
  s.corner_radius = radius;
  s.border_color = border;
  s.border_width = width;
  s.margins = {14, 8, 14, 8};
  return s;
}

Label* label(eng::Node* parent, std::string_view text, float size, Color color,
             HAlign align = HAlign::Right) {
  auto* l = parent->add<Label>(text);
  l->set_font_size(size);
  l->set_color(color);
  l->set_h_align(align);
  l->set_shadow({0, 0, 0, 0.8f}, {1, 1});
  return l;
}

// A HUD: two status panels, a menu row, a prompt, a toast, the touch buttons and a hidden dialog.
struct Hud {
  eng::SceneTree tree;
  UiRoot ui;
  CanvasLayer* layer = nullptr;
  Label* area = nullptr;
  Label* prompt = nullptr;
  int controls = 0;

  Hud() {
    ui.set_theme({load_font(game::FONT_FILE)});
    ui.attach(tree);
    ui.set_window({1920, 1080});
    tree.set_scene(std::make_unique<eng::Node>("scene"));
    layer = tree.scene()->add<CanvasLayer>("HUD", 5);
    auto* root = layer->add<Control>("root");
    root->set_anchor_preset(AnchorPreset::FullRect);
    root->set_touch_filter(TouchFilter::Pass);

    auto* area_panel = root->add<Panel>(flat(DARK, 10));
    area_panel->place(AnchorPreset::TopRight, {418, 0}, {12, 12});
    auto* lines = area_panel->add<VStack>();
    lines->set_separation(6);
    area = label(lines, "القرية المنسية", 20, GOLD);
    auto* objective = label(lines, "ابحث عن مدخل الكهف شمال القرية", 19, PARCH);
    objective->set_wrap(true);
    objective->set_min_size({390, 0});

    auto* level_panel = root->add<Panel>(flat(DARK, 10));
    level_panel->place(AnchorPreset::TopLeft, {220, 0}, {12, 12});
    auto* level_col = level_panel->add<VStack>();
    label(level_col, "المستوى ٢", 20, GOLD, HAlign::Left);
    auto* xp = level_col->add<ProgressBar>();
    xp->set_min_size({190, 10});
    xp->set_range(0, 200);
    xp->set_value(60);

    auto* row = root->add<HStack>();
    row->place(AnchorPreset::TopLeft, {0, 0}, {12, 96});
    row->set_separation(8);
    for (const char* text : {"حقيبة", "دفتر", "خريطة", "إيقاف"}) {
      auto* b = row->add<Button>(text);
      b->set_min_size({78, 46});
      b->set_font_size(18);
      b->set_look(ButtonLook::Normal, flat(DARK_SOFT, 10, darkened(GOLD, 0.4f), 1));
    }

    prompt = label(root, "[ اقرأ ]", 22, {1, 0.95f, 0.8f, 1}, HAlign::Center);
    prompt->place(AnchorPreset::CenterBottom, {520, 40}, {0, 130});

    auto* toasts = root->add<VStack>();
    toasts->place(AnchorPreset::CenterTop, {520, 0}, {0, 16});
    toasts->set_separation(4);
    for (const char* text : {"تم حل لغز البلاطات", "+50 خبرة", "سجّلت ملاحظة جديدة في الدفتر"}) {
      auto* toast = toasts->add<Panel>(flat({0.12f, 0.09f, 0.05f, 0.92f}, 8));
      auto* toast_text = label(toast, text, 19, {1, 0.93f, 0.72f, 1}, HAlign::Center);
      toast_text->set_wrap(true);
      toast_text->set_min_size({500, 0});
    }

    // The dialog, closed: it costs nothing to draw but stays in the tree.
    auto* modal = layer->add<Control>("modal");
    modal->set_anchor_preset(AnchorPreset::FullRect);
    modal->hide();
    modal->add<ColorRect>(Color{0.02f, 0.02f, 0.02f, 0.78f})
        ->set_anchor_preset(AnchorPreset::FullRect);
    auto* centre = modal->add<CenterBox>();
    centre->set_anchor_preset(AnchorPreset::FullRect);
    auto* frame =
        centre->add<Panel>(flat({0.1f, 0.08f, 0.055f, 0.98f}, 14, darkened(GOLD, 0.2f), 2));
    frame->set_min_size({760, 0});
    auto* stack = frame->add<VStack>();
    stack->set_separation(14);
    label(stack, "دفتر الأدلة", 30, GOLD, HAlign::Center);
    stack
        ->add<RichTextLabel>(
            "[center]الدفتر فارغ. اقرأ النقوش واللوحات الحجرية لتسجّل الأدلة.[/center]")
        ->set_min_size({700, 240});
    auto* buttons = stack->add<HStack>();
    buttons->set_alignment(StackAlign::Center);
    buttons->add<Button>("تم")->set_min_size({150, 54});

    auto* touch = layer->add<DrawControl>([](Canvas& c, Vec2 size) {
      const Vec2 base{150, size.y - 160};
      c.draw_circle(base, 110, {0, 0, 0, 0.25f});
      c.draw_ring(base, 110, 2, {1, 1, 1, 0.5f});
      c.draw_circle(base, 96, {0, 0, 0, 0.25f});
      c.draw_circle(base, 42, {1, 0.96f, 0.86f, 0.35f});
      c.draw_ring(base, 42, 1.5f, {1, 1, 1, 1});
    });
    touch->set_anchor_preset(AnchorPreset::FullRect);
    touch->set_touch_filter(TouchFilter::Pass);
    struct Round {
      const char* text;
      float side, right, bottom;
    };
    for (const Round& r :
         {Round{"تفاعل", 132, 40, 40}, Round{"قفز", 108, 190, 56}, Round{"جري", 96, 56, 176}}) {
      auto* b = touch->add<Button>(r.text);
      b->place(AnchorPreset::BottomRight, {r.side, r.side}, {r.right, r.bottom});
      b->set_font_size(float(int(0.28f * r.side)));
      b->set_look(ButtonLook::Normal,
                  flat({0.5f, 0.5f, 0.5f, 0.6f}, r.side / 2, {1, 1, 1, 0.7f}, 2));
    }
    count(*layer);
    ui.frame();
  }
  void count(const eng::Node& n) {
    for (const auto& c : n.children()) {
      if (dynamic_cast<const Control*>(c.get())) ++controls;
      count(*c);
    }
  }
};

void BM_UiFrameNothingChanged(benchmark::State& state) {
  Hud hud;
  for (auto _ : state) benchmark::DoNotOptimize(hud.ui.frame().version);
  state.counters["controls"] = hud.controls;
  state.counters["quads"] = double(hud.ui.frame().quad_count());
}
BENCHMARK(BM_UiFrameNothingChanged);

// The whole draw list again, layout kept (a colour, an opacity or a stick knob changed).
void BM_UiFrameRedraw(benchmark::State& state) {
  Hud hud;
  bool flip = false;
  for (auto _ : state) {
    hud.area->set_color(flip ? GOLD : PARCH);
    flip = !flip;
    benchmark::DoNotOptimize(hud.ui.frame().version);
  }
}
BENCHMARK(BM_UiFrameRedraw);

// One label's text changes every frame (the interaction prompt): shaping, layout and draw list.
void BM_UiFrameTextChanged(benchmark::State& state) {
  Hud hud;
  bool flip = false;
  for (auto _ : state) {
    hud.prompt->set_text(flip ? "[ اقرأ ]" : "[ افتح ]");
    flip = !flip;
    benchmark::DoNotOptimize(hud.ui.frame().version);
  }
}
BENCHMARK(BM_UiFrameTextChanged);

// A wrapped label with 300 Arabic characters appears: made, shaped, laid out and drawn. Its
// glyphs are in the atlas from the first round on, as they are once a screen has been shown.
void BM_UiNewArabicLabel300(benchmark::State& state) {
  Hud hud;
  const std::string& text = bench::village_tale_300();
  for (auto _ : state) {
    auto* body = label(hud.layer, text, 21, PARCH);
    body->set_wrap(true);
    body->place(AnchorPreset::Center, {700, 0});
    benchmark::DoNotOptimize(hud.ui.frame().version);
    state.PauseTiming();
    hud.layer->remove_child(body);
    hud.ui.frame();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UiNewArabicLabel300);

}  // namespace
