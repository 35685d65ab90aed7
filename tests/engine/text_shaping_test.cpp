// Shaping and bidi: joined Arabic, visual order of mixed Arabic and digits, paragraph direction,
// and span attributes carried through shaping by cluster.
#include <set>

#include "engine/text/markup.h"
#include "engine/text/shaped_text.h"
#include "text_fixture.h"

namespace {

using eng::TextDirection;

class TextShaping : public TextFixture {};

// Keeps the order of the layout, so two lists are equal only if the same glyphs come in the same
// places.
std::vector<std::uint32_t> ids_of(const eng::TextLayout& layout) {
  std::vector<std::uint32_t> ids;
  for (const auto& g : layout.glyphs) ids.push_back(g.id);
  return ids;
}

TEST_F(TextShaping, JoinedWordUsesContextualFormsNotIsolatedLetters) {
  const auto joined = ids_of(lay("محلولة"));
  // Shaped alone to learn the id of the space glyph, which is then filtered out of the spaced
  // letters.
  const auto space = eng::shape_text(font(), " ").glyphs;
  ASSERT_EQ(space.size(), 1u);
  std::vector<std::uint32_t> letters;
  // The spaces keep the letters from joining, so each one shows its isolated form.
  for (std::uint32_t id : ids_of(lay("م ح ل و ل ة")))
    if (id != space[0].id) letters.push_back(id);
  ASSERT_EQ(letters.size(), 6u);
  // One letter occurs twice in the word, so the set is smaller than the six letters.
  const std::set<std::uint32_t> isolated(letters.begin(), letters.end());

  ASSERT_FALSE(joined.empty());
  // Every letter of the word joins a neighbour, so none may keep its isolated form.
  for (std::uint32_t id : joined) EXPECT_EQ(isolated.count(id), 0u) << "glyph " << id;
}

TEST_F(TextShaping, MixedArabicAndDigitsReadRightToLeftWithDigitsLeftToRight) {
  const std::string text = "ألغاز محلولة: 6 من ١٠";
  const auto layout = lay(text);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_TRUE(layout.lines[0].rtl);

  // In reading order, each piece sits entirely to the left of the one before it.
  const std::vector<std::string> reading = {"ألغاز", "محلولة", ":", "6", "من", "١٠"};
  // Compares neighbours only; if each piece lies left of the one before, the whole line is in
  // order.
  for (std::size_t i = 1; i < reading.size(); ++i) {
    const Extent before = extent_of(layout, text, reading[i - 1]);
    const Extent after = extent_of(layout, text, reading[i]);
    ASSERT_GT(after.glyphs, 0) << reading[i];
    // Pieces may touch, as the colon does with the word before it, so the tolerance only absorbs
    // rounding.
    EXPECT_LE(after.right, before.left + 0.01f)
        << reading[i] << " should be left of " << reading[i - 1];
  }
  EXPECT_NEAR(extent_of(layout, text, "ألغاز").right, layout.width, 0.01f)
      << "first word at the right end";
  // Within the number, ١ comes before ٠ from left to right.
  EXPECT_LT(extent_of(layout, text, "١").right, extent_of(layout, text, "٠").left + 0.01f);
}

// One line of text, the direction asked for, and what the layout should make of it. Checking which
// word ends up at the right edge tests the actual glyph order as well as the reported flag.
struct DirectionCase {
  const char* text;
  TextDirection direction;
  bool rtl;
  const char* rightmost;  // the word at the right end of the line
};

TEST_F(TextShaping, ParagraphDirectionFromFirstStrongCharacterOrForced) {
  // Digits are not strong characters, so in the third case the Arabic after them decides, and the
  // number, being first, goes to the right end. The second and fourth cases share one text:
  // forcing the direction moves the Latin word from the left end to the right.
  const DirectionCase cases[] = {
      {"ألغاز abc", TextDirection::Auto, true, "ألغاز"},
      {"abc ألغاز", TextDirection::Auto, false, "ألغاز"},
      {"123 ألغاز", TextDirection::Auto, true, "123"},
      {"abc ألغاز", TextDirection::RightToLeft, true, "abc"},
      {"ألغاز abc", TextDirection::LeftToRight, false, "abc"},
      {"abc def", TextDirection::Auto, false, "def"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    eng::TextStyle style;
    style.direction = c.direction;
    const auto layout = lay(c.text, style);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].rtl, c.rtl);
    // The chosen word must reach the right edge of the whole line, since the line starts at 0 with
    // no box width set.
    EXPECT_NEAR(extent_of(layout, c.text, c.rightmost).right, layout.width, 0.01f);
  }
}

TEST_F(TextShaping, ColourSpanStaysOnItsLettersAfterReordering) {
  const std::string text = "ألغاز محلولة: 6 من ١٠";
  const std::size_t at = text.find("محلولة");
  eng::TextSpan red;
  red.begin = at;
  red.end = at + std::string("محلولة").size();
  red.color = glm::vec4(1, 0, 0, 1);
  const auto plain = lay(text);
  // The single span is passed as a view of one element, so it has to outlive the call.
  const auto coloured = lay(text, {}, {}, {&red, 1});

  EXPECT_EQ(ids_of(coloured), ids_of(plain)) << "a span must not change shaping";
  int red_glyphs = 0;
  for (const auto& g : coloured.glyphs) {
    // Tested by cluster, not by position in the glyph list, because the list need not follow the
    // order of the bytes.
    const bool in_span = g.cluster >= red.begin && g.cluster < red.end;
    // Glyphs outside the span keep the default white.
    EXPECT_EQ(g.color, in_span ? *red.color : glm::vec4(1, 1, 1, 1)) << "cluster " << g.cluster;
    red_glyphs += in_span;
  }
  // The word has six letters; asking for four leaves room for shaping to merge some, while still
  // proving that the span reached the word.
  EXPECT_GE(red_glyphs, 4);
  // The red word lies between the first word (right of it) and the colon (left of it).
  const Extent word = extent_of(coloured, red.begin, red.end);
  EXPECT_LE(word.right, extent_of(coloured, text, "ألغاز").left + 0.01f);
  EXPECT_GE(word.left, extent_of(coloured, text, ":").right - 0.01f);
}

TEST_F(TextShaping, SpanInsideAJoinedWordKeepsTheJoiningAndColoursOnlyItsLetters) {
  const std::string text = "محلولة";
  eng::TextSpan span;
  // Starts after two letters of two bytes each, at byte 4, in the middle of the joined word.
  span.begin = text.find("لولة");
  span.end = text.size();
  span.color = glm::vec4(0.85f, 0.72f, 0.36f, 1);
  const auto plain = lay(text);
  const auto coloured = lay(text, {}, {}, {&span, 1});
  // Equal ids show that the word was not shaped in two pieces at the edge of the span, which would
  // have broken the joining there.
  ASSERT_EQ(ids_of(coloured), ids_of(plain));
  for (const auto& g : coloured.glyphs)
    EXPECT_EQ(g.color == *span.color, g.cluster >= span.begin) << "cluster " << g.cluster;
}

TEST_F(TextShaping, OverlappingSpansLaterColourWinsAndBoldAddsUp) {
  const std::string text = "abcd";
  eng::TextSpan spans[3];
  // The letters are one byte each, so clusters run from 0 to 3. The red covers all four, the green
  // replaces it on b and c, and the bold covers c and d. So c is green and bold, and d is red and
  // bold: colour and bold are resolved separately.
  spans[0].begin = 0, spans[0].end = 4, spans[0].color = glm::vec4(1, 0, 0, 1);
  spans[1].begin = 1, spans[1].end = 3, spans[1].color = glm::vec4(0, 1, 0, 1);
  spans[2].begin = 2, spans[2].end = 100, spans[2].bold = true;  // past the end: clipped
  const auto layout = lay(text, {}, {}, spans);
  ASSERT_EQ(layout.glyphs.size(), 4u);
  const glm::vec4 expect[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}};
  for (const auto& g : layout.glyphs) {
    // The cluster picks the expected colour, so the check does not depend on glyph order.
    EXPECT_EQ(g.color, expect[g.cluster]) << g.cluster;
    EXPECT_EQ(g.bold, g.cluster >= 2) << g.cluster;
  }
}

TEST_F(TextShaping, SyntheticBoldWidensBoldGlyphsUnlessTurnedOff) {
  const std::string text = "ألغاز محلولة";
  eng::TextSpan bold;
  bold.begin = 0;
  bold.end = text.size();
  bold.bold = true;
  const float regular = lay(text).width;
  const auto widened = lay(text, {}, {}, {&bold, 1});
  int advancing = 0;
  for (const auto& g : widened.glyphs) {
    EXPECT_TRUE(g.bold && g.embolden);
    // Only glyphs that advance the pen are widened; marks with no advance must not add to the
    // width.
    advancing += g.advance > 0;
  }
  // Each advancing glyph adds one bold strength, taken at 20, the default text size.
  EXPECT_NEAR(widened.width, regular + advancing * font().bold_strength(20), 0.05f);

  eng::TextStyle plain_bold;
  // The glyphs still say they are bold, but nothing is emboldened and the width goes back to the
  // regular one.
  plain_bold.synthetic_bold = false;
  const auto same = lay(text, plain_bold, {}, {&bold, 1});
  EXPECT_FLOAT_EQ(same.width, regular);
  for (const auto& g : same.glyphs) EXPECT_TRUE(g.bold && !g.embolden);
}

TEST_F(TextShaping, ShapingScalesWithSizeAndMetricsComeFromTheFont) {
  const std::string text = "ألغاز محلولة: 6 من ١٠";
  const auto small = lay(text);
  eng::TextStyle big_style;
  big_style.size = 40;
  const auto big = lay(text, big_style);
  // The default size is 20, so 40 should double the width. The small tolerance allows for rounding
  // in the shaping.
  EXPECT_NEAR(big.width, 2 * small.width, 0.1f);

  const eng::FontMetrics m = font().metrics(40);
  EXPECT_GT(m.ascent, 0);
  EXPECT_GT(m.descent, 0);
  // A layout of a single size takes its line metrics straight from the font at that size.
  EXPECT_FLOAT_EQ(big.ascent, m.ascent);
  EXPECT_FLOAT_EQ(big.descent, m.descent);
  EXPECT_FLOAT_EQ(big.line_height, m.line_height);
  EXPECT_NEAR(m.line_height, 2 * font().metrics(20).line_height, 0.05f);
  EXPECT_TRUE(font().has_glyph(U'١'));
}

TEST_F(TextShaping, MalformedUtf8IsShapedWithoutCrashing) {
  // The bytes are a lead byte with nothing valid after it, a byte that never occurs in UTF-8, and
  // a three-byte sequence cut after two. The last literal is separate because "\x82cd" would be
  // read as one long hex escape.
  const std::string text = std::string("ab\xC3") + "\xFF" + "\xE2\x82" + "cd";
  const auto layout = lay(text);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_GT(layout.width, 0);
  // Clusters must stay inside the original eight bytes, even where the decoder met bad input, or
  // slicing the text by them would go out of range.
  for (const auto& g : layout.glyphs) EXPECT_LT(g.cluster, text.size());
}

// A font with its bold cut shapes and draws bold spans in that face, synthetic bold on or off;
// the rest of the text, the letters' joining and a font without the cut are as they were.
TEST_F(TextShaping, ABoldFaceTakesTheBoldSpansInPlaceOfSyntheticBold) {
  // Uses a font of its own, because setting a bold face changes the font and the shared one has to
  // stay without it for the comparison.
  eng::Font with_bold;
  ASSERT_TRUE(with_bold.load(ARABIC_FONT));
  EXPECT_FALSE(with_bold.has_bold_face());
  ASSERT_TRUE(with_bold.set_bold_face(BOLD_FONT));
  ASSERT_TRUE(with_bold.has_bold_face());
  // The bold face is the last one added, so its index is one less than the count.
  const auto bold_face = std::uint8_t(with_bold.face_count() - 1);

  const eng::RichText rich = eng::parse_markup("[b]الحساسية[/b]: سرعة دوران الكاميرا");
  // Once the tags are removed the bold word starts at 0, so its length in bytes is also where it
  // ends.
  const std::size_t bold_end = std::string("الحساسية").size();
  eng::TextStyle plain_bold;
  plain_bold.synthetic_bold = false;  // as the HUD draws
  for (const eng::TextStyle& style : {eng::TextStyle{}, plain_bold}) {
    const auto cut = eng::layout_text(with_bold, rich.text, style, {}, rich.spans);
    const auto synthetic = lay(rich.text, style, {}, rich.spans);
    const auto regular = lay(rich.text, style);
    // The loop walks both layouts side by side, so they need the same number of glyphs and, below,
    // the same clusters.
    ASSERT_EQ(cut.glyphs.size(), regular.glyphs.size()) << "the bold word still joins";
    float cut_bold = 0, regular_bold = 0, cut_rest = 0, regular_rest = 0;
    int cut_ink = 0, regular_ink = 0;
    for (std::size_t i = 0; i < cut.glyphs.size(); ++i) {
      const eng::LaidGlyph& g = cut.glyphs[i];
      const eng::LaidGlyph& r = regular.glyphs[i];
      ASSERT_EQ(g.cluster, r.cluster);
      const bool in_bold = g.cluster < bold_end;
      // The regular face is index 0.
      EXPECT_EQ(g.face, in_bold ? bold_face : 0) << g.cluster;
      EXPECT_FALSE(g.embolden) << "the cut is bold already";
      EXPECT_EQ(g.bold, in_bold);
      if (!in_bold) {
        // Glyph ids are compared only outside the bold word, since an id belongs to its face and
        // the two faces may number theirs differently.
        EXPECT_EQ(g.id, r.id);
        cut_rest += g.advance;
        regular_rest += r.advance;
        continue;
      }
      cut_bold += g.advance;
      regular_bold += r.advance;
      // Adds up the coverage of the same letter in both fonts. The face goes into the request with
      // the id, or the bold glyph's id would be looked up in the regular face.
      for (const auto& [font, glyph, sum] :
           {std::tuple{&with_bold, g, &cut_ink}, std::tuple{&font(), r, &regular_ink}}) {
        const eng::GlyphBitmap& b = font->glyph_bitmap({glyph.id, 20, false, 0, 0, glyph.face});
        for (auto a : b.alpha) *sum += a;
      }
    }
    EXPECT_FLOAT_EQ(cut_rest, regular_rest);
    EXPECT_NEAR(cut_bold, regular_bold, 0.05f * regular_bold) << "the cut sets as wide";
    // The regular ink is the baseline: at least 15 percent more coverage at nearly the same width
    // means heavier strokes, not larger letters.
    EXPECT_GT(cut_ink, regular_ink * 1.15) << "but darker";
    // The game font alone still makes bold synthetically when asked to.
    for (const auto& g : synthetic.glyphs)
      EXPECT_EQ(g.embolden, g.cluster < bold_end && style.synthetic_bold) << g.cluster;
  }

  // A bold face that cannot be had leaves the font as it was.
  eng::Font empty, other;
  // A font with no regular face loaded refuses a bold one.
  EXPECT_FALSE(empty.set_bold_face(BOLD_FONT));
  ASSERT_TRUE(other.load(ARABIC_FONT));
  // The count is taken first, so that a failed attempt, with a missing file or a directory, can be
  // shown to leave no extra face behind.
  const int faces = other.face_count();
  EXPECT_FALSE(other.set_bold_face("fonts/no-such-face.ttf"));
  EXPECT_FALSE(other.set_bold_face("fonts"));
  EXPECT_FALSE(other.has_bold_face());
  EXPECT_EQ(other.face_count(), faces);
}

}  // namespace
