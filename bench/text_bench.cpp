// Text: shaping and laying out a 300-character Arabic paragraph (with a few digits) at size 20,
// wrapped to a width, as a label does when its text changes.
#include <benchmark/benchmark.h>
#include <hb.h>

#include <filesystem>
#include <string>

#include "bench_text.h"
#include "engine/platform/files.h"
#include "engine/text/font.h"
#include "engine/text/shaped_text.h"
#include "engine/text/text_layout.h"
#include "game/assets.h"

namespace {

// The game's face, beside the program wherever it runs from.
std::filesystem::path font_path() { return eng::platform::asset_dir() / game::FONT_FILE; }

eng::Font& bench_font() {
  static eng::Font font = [] {
    eng::Font f;
    // Without the file the font stays empty and the benches shape nothing.
    (void)f.load(font_path());
    return f;
  }();
  return font;
}

const std::string& paragraph() { return bench::village_tale_300(); }

eng::TextStyle style() {
  eng::TextStyle s;
  s.size = 20;
  return s;
}

eng::TextBox box() {
  eng::TextBox b;
  b.max_width = 390;
  b.align = eng::TextAlign::Right;
  return b;
}

// What a label pays on a text change: shape, break, reorder, align, into storage it keeps.
void BM_TextShapeAndLayout(benchmark::State& state) {
  eng::ShapedText shaped;
  eng::TextLayout layout;
  for (auto _ : state) {
    eng::shape_text(bench_font(), paragraph(), style(), {}, shaped);
    eng::layout_lines(shaped, box(), layout);
    benchmark::DoNotOptimize(layout.lines.data());
  }
  state.counters["lines"] = static_cast<double>(layout.lines.size());
  state.counters["glyphs"] = static_cast<double>(layout.glyphs.size());
}
BENCHMARK(BM_TextShapeAndLayout)->Unit(benchmark::kMicrosecond);

// The same through the one-call convenience, allocating fresh results every time.
void BM_TextLayoutTextFresh(benchmark::State& state) {
  for (auto _ : state) {
    eng::TextLayout layout = eng::layout_text(bench_font(), paragraph(), style(), box());
    benchmark::DoNotOptimize(layout.lines.data());
  }
}
BENCHMARK(BM_TextLayoutTextFresh)->Unit(benchmark::kMicrosecond);

// Re-wrapping an already shaped text to a new width (a resize) needs no shaping.
void BM_TextRewrapOnly(benchmark::State& state) {
  const eng::ShapedText shaped = eng::shape_text(bench_font(), paragraph(), style());
  eng::TextLayout layout;
  for (auto _ : state) {
    eng::layout_lines(shaped, box(), layout);
    benchmark::DoNotOptimize(layout.lines.data());
  }
}
BENCHMARK(BM_TextRewrapOnly)->Unit(benchmark::kMicrosecond);

// The floor: HarfBuzz alone shaping the whole paragraph as one right-to-left Arabic run.
void BM_TextHarfBuzzAlone(benchmark::State& state) {
  hb_blob_t* blob = hb_blob_create_from_file(font_path().c_str());
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  hb_font_set_scale(font, 20 * 64, 20 * 64);
  hb_buffer_t* buf = hb_buffer_create();
  const std::string& text = paragraph();
  for (auto _ : state) {
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0,
                       static_cast<int>(text.size()));
    hb_buffer_set_direction(buf, HB_DIRECTION_RTL);
    hb_buffer_set_script(buf, HB_SCRIPT_ARABIC);
    hb_shape(font, buf, nullptr, 0);
    benchmark::DoNotOptimize(hb_buffer_get_length(buf));
  }
  hb_buffer_destroy(buf);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}
BENCHMARK(BM_TextHarfBuzzAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
