// HUD: one frame of layout and draw list when nothing changed (the common case: the list is
// kept), one after the prompt changed (the whole list rebuilt), and a new toast with a
// 300-character text (shaping, wrapping, layout and the rebuilt list), on a 1.5× screen.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/silent_device.h"
#include "engine/platform/files.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/utf8.h"
#include "engine/ui/ui.h"
#include "game/audio/sfx.h"
#include "game/state/game.h"
#include "game/hud/hud.h"
#include "game/hud/touch_controls.h"

namespace {

namespace fs = std::filesystem;

// The HUD as a running game has it: status filled in, touch controls on top, one toast showing.
struct HudScene {
  HudScene() {
    std::string tmpl = (fs::temp_directory_path() / "qarm-hud-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) dir = tmpl;
    eng::platform::set_data_dir(dir);
    sfx = std::make_unique<game::Sfx>(device, dir / "audio");
    game = std::make_unique<game::Game>(*sfx);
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
  ~HudScene() {
    tree.set_scene(nullptr);
    game.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  fs::path dir;
  eng::SilentAudioDevice device;
  std::unique_ptr<game::Sfx> sfx;
  std::unique_ptr<game::Game> game;
  eng::ui::UiRoot ui;
  eng::SceneTree tree;
  game::HUD* hud = nullptr;
};

std::string text_300() {
  const std::string story =
      "عثر آدم في الكهف المهجور شمال القرية على مفتاح أثري ثقيل نقشت عليه خريطة مدينة كاملة اختفت قبل آلاف "
      "السنين، ولا توجد على أي خريطة. قال الحكيم إن من يحل الألغاز العشرة ويجمع الأختام الثلاثة من الغرف "
      "السرية سيفتح بوابة الأختام غرب القرية ويعبر إلى المعبد الأخير، فانطلق يبحث في الأزقة والبيوت عن "
      "الألواح الحجرية والمفاتيح والرموز المنسية.";
  std::size_t pos = 0;
  for (int n = 0; n < 300 && pos < story.size(); ++n) eng::decode_utf8(story, pos);
  return story.substr(0, pos);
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
