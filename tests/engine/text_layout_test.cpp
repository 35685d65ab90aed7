// Line breaking, alignment and measurement, and a font that is not there.
#include <filesystem>
#include <fstream>

#include "engine/text/markup.h"
#include "engine/text/shaped_text.h"
#include "engine/text/text_image.h"
#include "temp_dir.h"
#include "text_fixture.h"

namespace {

using eng::TextAlign;

class TextLayoutTest : public TextFixture {
 protected:
  // A width of 0 means no limit, as the alignment test relies on.
  static eng::TextBox box(float width, TextAlign align = TextAlign::Left) {
    eng::TextBox b;
    b.max_width = width;
    b.align = align;
    return b;
  }
  static std::string line_text(const std::string& text, const eng::TextLine& line) {
    // Line bounds are byte offsets into the source text with an exclusive end, so they cut Arabic
    // correctly without counting letters.
    return text.substr(line.begin, line.end - line.begin);
  }
};

const std::string PARAGRAPH =
    "في قديم الزمان كانت هناك قرية صغيرة بين الجبال والنخيل، وفي يوم من الأيام اكتشف الناس 3 "
    "أبواب حجرية مغلقة، وعلى كل باب نقش غامض يحمل ١٠ رموز قديمة. قال الحكيم: من يحل الألغاز "
    "الأربعة يفتح طريق الكهف.";

TEST_F(TextLayoutTest, LongParagraphWrapsBetweenWordsWithinTheWidth) {
  const float width = 260;
  const auto shaped = eng::shape_text(font(), PARAGRAPH);
  // Shaping and line breaking are called separately here because the checks below need the shaped
  // text to measure ranges the layout did not choose.
  const auto layout = eng::layout_lines(shaped, box(width));
  // With at least four lines there are several breaks to check, and indexing the lines below is
  // valid.
  ASSERT_GT(layout.lines.size(), 3u);

  std::vector<std::string> words;
  std::size_t glyphs = 0;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const auto& line = layout.lines[i];
    SCOPED_TRACE(line_text(PARAGRAPH, line));
    EXPECT_LE(line.width, width);
    // The line's own width must agree with measuring the same byte range in the shaped text, so
    // the space dropped at a break counts in neither.
    EXPECT_NEAR(line.width, shaped.width_of(line.begin, line.end), 0.01f);
    EXPECT_NE(PARAGRAPH[line.begin], ' ');
    EXPECT_NE(PARAGRAPH[line.end - 1], ' ');
    for (const auto& g : layout.line_glyphs(i)) {
      // Every glyph listed for a line must come from that line's bytes, even though bidi may have
      // reordered them.
      EXPECT_GE(g.cluster, line.begin);
      EXPECT_LT(g.cluster, line.end);
    }
    glyphs += line.glyph_count;
    for (auto& w : split_words(line_text(PARAGRAPH, line))) words.push_back(w);
    // Greedy: the next line's first word would not have fitted on this one.
    if (i + 1 < layout.lines.size()) {
      const auto& next = layout.lines[i + 1];
      // The last word of the paragraph has no space after it, so find returns npos and the minimum
      // falls back to the end of the next line.
      const std::size_t next_word_end =
          std::min<std::size_t>(PARAGRAPH.find(' ', next.begin), next.end);
      // Measures from the start of this line through the first word of the next, including the
      // space between them. If that fitted, the break came too early.
      EXPECT_GT(shaped.width_of(line.begin, static_cast<std::uint32_t>(next_word_end)), width);
    }
  }
  EXPECT_EQ(words, split_words(PARAGRAPH)) << "every word once, in order, none broken";
  // Bytes that lie between the end of one line and the start of the next belong to no line. Here
  // they are single spaces with one glyph each, so the byte gaps can be subtracted from the glyph
  // count.
  std::size_t break_spaces = 0;
  for (std::size_t i = 1; i < layout.lines.size(); ++i)
    break_spaces += layout.lines[i].begin - layout.lines[i - 1].end;
  EXPECT_EQ(glyphs, shaped.glyphs.size() - break_spaces) << "only the spaces at breaks are dropped";
}

TEST_F(TextLayoutTest, WordWiderThanTheWidthGetsItsOwnLine) {
  const std::string text = "من المستكشفونالمغامرون في";
  // At a width of 40 the long middle word cannot fit. It must not be split or dropped: it
  // overflows on a line of its own, and the short words on either side keep their own lines.
  const auto layout = lay(text, {}, box(40));
  ASSERT_EQ(layout.lines.size(), 3u);
  EXPECT_EQ(line_text(text, layout.lines[0]), "من");
  EXPECT_EQ(line_text(text, layout.lines[1]), "المستكشفونالمغامرون");
  EXPECT_GT(layout.lines[1].width, 40);
  EXPECT_EQ(line_text(text, layout.lines[2]), "في");
}

TEST_F(TextLayoutTest, HardBreaksMakeLinesAndHeightCountsThem) {
  // Three newlines make four lines: a word, an empty line, a word with two trailing spaces, and a
  // single letter.
  const std::string text = "ألغاز\n\nمحلولة  \nأ";
  const auto layout = lay(text, {}, box(500));
  ASSERT_EQ(layout.lines.size(), 4u);
  EXPECT_EQ(line_text(text, layout.lines[0]), "ألغاز");
  // The empty line has no glyphs but still takes a full line of height, which is why the total
  // below is four line heights.
  EXPECT_EQ(layout.lines[1].glyph_count, 0u);
  EXPECT_FLOAT_EQ(layout.lines[1].width, 0);
  EXPECT_EQ(line_text(text, layout.lines[2]), "محلولة") << "trailing spaces are not shown";
  EXPECT_FLOAT_EQ(layout.height, 4 * layout.line_height);
  for (std::size_t i = 0; i < layout.lines.size(); ++i)
    EXPECT_FLOAT_EQ(layout.lines[i].baseline,
                    layout.ascent + static_cast<float>(i) * layout.line_height);
  // Glyph positions are in layout coordinates, not relative to their line. The 30 units leave room
  // for marks placed off the baseline.
  for (const auto& g : layout.line_glyphs(2)) EXPECT_NEAR(g.y, layout.lines[2].baseline, 30);
}

TEST_F(TextLayoutTest, LinesAlignWithinTheWidthOrTheWidestLine) {
  const std::string text = "ألغاز محلولة\nمن";
  struct Case {
    TextAlign align;
    float fraction;  // of the spare room that lies left of the line
  };
  for (const Case c :
       {Case{TextAlign::Left, 0}, Case{TextAlign::Center, 0.5f}, Case{TextAlign::Right, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.align));
    for (const float width : {400.0f, 0.0f}) {
      const auto layout = lay(text, {}, box(width, c.align));
      ASSERT_EQ(layout.lines.size(), 2u);
      // Without a width limit the box shrinks to the widest line, which is the first one here, so
      // only the shorter second line has room to move.
      const float box_width = width > 0 ? width : layout.lines[0].width;
      EXPECT_FLOAT_EQ(layout.box_width, box_width);
      // The text width is that of the widest line and does not grow with the box.
      EXPECT_FLOAT_EQ(layout.width, layout.lines[0].width);
      for (std::size_t i = 0; i < 2; ++i) {
        const auto& line = layout.lines[i];
        EXPECT_NEAR(line.x, c.fraction * (box_width - line.width), 0.01f);
        const Extent e = extent_of(layout, line.begin, line.end);
        // The glyphs themselves must have moved with the line, not just its recorded x.
        EXPECT_NEAR(e.left, line.x, 0.5f);
        EXPECT_NEAR(e.right, line.x + line.width, 0.5f);
      }
    }
  }
}

TEST_F(TextLayoutTest, CentredSpanCentresItsParagraphsOnly) {
  // The tags are gone from the text, and the centring arrives as a span over the middle paragraph.
  // It overrides the right alignment of the box for that line only.
  const auto rich = eng::parse_markup("عنوان\n[center]الحقيبة فارغة[/center]\nنهاية");
  const auto layout = lay(rich.text, {}, box(400, TextAlign::Right), rich.spans);
  ASSERT_EQ(layout.lines.size(), 3u);
  EXPECT_EQ(layout.lines[0].align, TextAlign::Right);
  EXPECT_EQ(layout.lines[1].align, TextAlign::Center);
  EXPECT_NEAR(layout.lines[1].x, (400 - layout.lines[1].width) / 2, 0.01f);
  EXPECT_EQ(layout.lines[2].align, TextAlign::Right);
  EXPECT_NEAR(layout.lines[2].x + layout.lines[2].width, 400, 0.01f);
}

TEST_F(TextLayoutTest, RewrappingAShapedTextMatchesLayingItOutAfresh) {
  const auto shaped = eng::shape_text(font(), PARAGRAPH);
  // The same output object goes through all three passes, so lines or glyphs left over from an
  // earlier width would show up as a wrong count or position.
  eng::TextLayout reused;
  // The widths go narrow, wide, then unlimited, so the number of lines shrinks from pass to pass.
  for (const float width : {180.0f, 420.0f, 0.0f}) {
    eng::layout_lines(shaped, box(width, TextAlign::Right), reused);
    const auto fresh = lay(PARAGRAPH, {}, box(width, TextAlign::Right));
    // The counts must match before the loop indexes both layouts together.
    ASSERT_EQ(reused.lines.size(), fresh.lines.size());
    ASSERT_EQ(reused.glyphs.size(), fresh.glyphs.size());
    for (std::size_t i = 0; i < fresh.glyphs.size(); ++i) {
      EXPECT_EQ(reused.glyphs[i].id, fresh.glyphs[i].id);
      EXPECT_FLOAT_EQ(reused.glyphs[i].x, fresh.glyphs[i].x);
    }
  }
}

TEST_F(TextLayoutTest, MissingOrBrokenFontGivesEmptyLinesAndNoCrash) {
  const TempDir temp("text-layout");
  const auto junk = temp / "not_a_font.ttf";
  std::ofstream(junk) << "this is not a font";
  // Three ways to fail: a path that does not exist, a file whose content is not a font, and a
  // directory.
  for (const auto& path : {std::filesystem::path("fonts/no-such-font.ttf"), junk, temp.path()}) {
    SCOPED_TRACE(path.string());
    eng::Font missing;
    EXPECT_FALSE(missing.load(path));
    EXPECT_FALSE(missing.loaded());
    const auto layout =
        eng::layout_text(missing, "ألغاز محلولة\nمن ١٠", {}, box(100, TextAlign::Right));
    // The newline still splits the text without a font, so callers get their two lines, with no
    // glyphs and no width.
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_TRUE(layout.glyphs.empty());
    for (const auto& line : layout.lines) EXPECT_FLOAT_EQ(line.width, 0);
    EXPECT_FLOAT_EQ(layout.height, 0);
    EXPECT_FALSE(missing.has_glyph(U'ا'));
    EXPECT_EQ(missing.glyph_bitmap({1, 20}).width, 0);
    const auto image = eng::render_text_image(missing, layout, {.outline = 6});
    // The buffer must match the reported size even when there is nothing to draw.
    EXPECT_EQ(image.rgba.size(), static_cast<std::size_t>(image.width * image.height * 4));
  }
  std::filesystem::remove(junk);

  // A font that failed to load again after a good load is empty, not half the old one.
  eng::Font reloaded;
  // The first load has to succeed, or the failed second load would have nothing to clear.
  ASSERT_TRUE(reloaded.load(ARABIC_FONT));
  EXPECT_FALSE(reloaded.load("fonts/no-such-font.ttf"));
  EXPECT_TRUE(eng::layout_text(reloaded, "ألغاز").glyphs.empty());
}

}  // namespace
