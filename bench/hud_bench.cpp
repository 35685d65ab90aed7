// HUD: one frame of layout and draw list when nothing changed (the common case: the list is
// kept), one after the prompt changed (the whole list rebuilt), and a new toast with a
// 300-character text (shaping, wrapping, layout and the rebuilt list), on a 1.5× screen.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_text.h"
#include "bench_world.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/ui.h"
#include "game/hud/hud.h"
#include "game/hud/touch_controls.h"

namespace {

// The HUD as a running game has it: status filled in, touch controls on top, one toast showing.
struct HudScene : bench::GameServices {
  HudScene() {
    tree.use_manual_clock(true);
    ui.attach(tree);
    ui.set_window({1920, 1080});
    tree.set_scene(std::make_unique<eng::Node>("Main"));
    hud = tree.scene()->add<game::HUD>(*game, *sfx);
    hud->add<game::TouchControls>();
    hud->update_xp(260, 2);
    hud->set_objective("حُل الألغاز واجمع الأختام الثلاثة من الغرف السرية (ألغاز محلولة: 4 من ١٠)");
    hud->toast("تم تسجيل ملاحظة جديدة في دفتر الأدلة");
    ui.frame();
  }
  ~HudScene() { tree.set_scene(nullptr); }

  eng::ui::UiRoot ui;
  eng::SceneTree tree;
  game::HUD* hud = nullptr;
};

std::string text_300() {
  return bench::first_code_points(
      "عثر آدم في الكهف المهجور شمال القرية على مفتاح أثري ثقيل نقشت عليه خريطة مدينة كاملة اختفت قبل آلاف "
      "السنين، ولا توجد على أي خريطة. قال الحكيم إن من يحل الألغاز العشرة ويجمع الأختام الثلاثة من الغرف "
      "السرية سيفتح بوابة الأختام غرب القرية ويعبر إلى المعبد الأخير، فانطلق يبحث في الأزقة والبيوت عن "
      "الألواح الحجرية والمفاتيح والرموز المنسية.",
      300);
}

void BM_HudFrameUnchanged(benchmark::State& state) {
  HudScene s;
  for (auto _ : state) {
    s.tree.advance(0);
    benchmark::DoNotOptimize(s.ui.frame().vertices.data());
  }
}
BENCHMARK(BM_HudFrameUnchanged)->Unit(benchmark::kMicrosecond);

void BM_HudFramePromptChanged(benchmark::State& state) {
  HudScene s;
  bool flip = false;
  for (auto _ : state) {
    s.hud->set_prompt((flip = !flip) ? "[ اقرأ ]" : "[ افتح ]");
    benchmark::DoNotOptimize(s.ui.frame().vertices.data());
  }
}
BENCHMARK(BM_HudFramePromptChanged)->Unit(benchmark::kMicrosecond);

void BM_HudNewToast300(benchmark::State& state) {
  HudScene s;
  const std::string text = text_300();
  for (auto _ : state) {
    s.hud->toast(text);
    benchmark::DoNotOptimize(s.ui.frame().vertices.data());
    state.PauseTiming();
    // Out again, so that every toast joins the same column.
    s.hud->find("root/toast_box")->children().back()->queue_free();
    s.tree.advance(0);
    s.hud->kill_tweens();
    s.ui.frame();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HudNewToast300)->Unit(benchmark::kMicrosecond);

}  // namespace
