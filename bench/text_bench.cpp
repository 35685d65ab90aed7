// Text: shaping and laying out a 300-character Arabic paragraph (with a few digits) at size 20,
// wrapped to a width, as a label does when its text changes.
#include <benchmark/benchmark.h>
#include <hb.h>

#include <string>

#include "engine/text/font.h"
#include "engine/text/shaped_text.h"
#include "engine/text/text_layout.h"
#include "engine/text/utf8.h"

namespace {

eng::Font& bench_font() {
  static eng::Font font = [] {
    eng::Font f;
    // Without either file the font stays empty and the benches shape nothing.
    if (!f.load("fonts/Amiri-Regular.ttf"))
      (void)f.load("/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf");
    return f;
  }();
  return font;
}

// The first 300 code points of a story paragraph.
const std::string& paragraph() {
  static const std::string text = [] {
    const std::string story =
        "في قديم الزمان كانت هناك قرية صغيرة تقع بين الجبال والنخيل، يعيش أهلها على الزراعة "
        "والتجارة. وفي يوم من الأيام اكتشف الناس 3 أبواب حجرية مغلقة، وعلى كل باب نقش غامض يحمل "
        "١٠ رموز قديمة. قال الحكيم: من يحل الألغاز الأربعة يفتح طريق الكهف الكبير ويجد الكنز "
        "المدفون منذ 200 سنة، فانطلق الشباب يبحثون في الأزقة والبيوت عن الألواح الحجرية والمفاتيح.";
    std::size_t pos = 0;
    for (int n = 0; n < 300 && pos < story.size(); ++n) eng::decode_utf8(story, pos);
    return story.substr(0, pos);
  }();
  return text;
}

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
  hb_blob_t* blob = hb_blob_create_from_file("fonts/Amiri-Regular.ttf");
  if (hb_blob_get_length(blob) == 0) {
    hb_blob_destroy(blob);
    blob =
        hb_blob_create_from_file("/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf");
  }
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
