// Labels and rich-text labels: Arabic runs right to left and sits on the right, digits keep their
// order, lines break between words, colour spans land on the letters they name, rich text is as
// tall as its text, and text is shaped only when it changes.
#include <algorithm>
#include <limits>
#include <string>

#include "ui_fixture.h"

namespace {

using eng::ui::AnchorPreset;
using eng::ui::HAlign;
using eng::ui::Label;
using eng::ui::RichTextLabel;
using eng::ui::Vec2;

// The ends start inverted, so the first glyph found sets both. A span with no glyphs keeps left
// above right, and most order checks on it would pass, which is why callers also look at the glyph
// count. Both ends are pen positions, so right is where the last glyph starts, not its outer edge.
struct Span {
  float left = std::numeric_limits<float>::max();
  float right = std::numeric_limits<float>::lowest();
  int glyphs = 0;
};

// The pen positions of the glyphs that show the bytes of `word` (its first occurrence).
Span span_of(const eng::TextLayout& l, const std::string& text, const std::string& word) {
  // A missing word is reported but does not stop the test: at is then npos, no cluster reaches it,
  // and the span comes back empty.
  const std::size_t at = text.find(word);
  EXPECT_NE(at, std::string::npos) << word;
  Span s;
  for (const auto& g : l.glyphs) {
    // Clusters are compared as byte offsets into the UTF-8 text, so word.size() is the right
    // length even though an Arabic letter takes two bytes.
    if (g.cluster < at || g.cluster >= at + word.size()) continue;
    s.left = std::min(s.left, g.x);
    s.right = std::max(s.right, g.x);
    ++s.glyphs;
  }
  return s;
}

class UiText : public UiFixture {};

TEST_F(UiText, ArabicRunsRightToLeftAndStartsOnTheRight) {
  struct Case {
    const char* text;
    HAlign align;
    float want_x;  // where the text's box starts in a 418-wide label; -1: flush right
  };
  const Case cases[] = {
      {"القرية المنسية", HAlign::Start, -1}, {"القرية المنسية", HAlign::Right, -1},
      {"القرية المنسية", HAlign::Left, 0},   {"Level 1", HAlign::Start, 0},
      {"Level 1", HAlign::Right, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto* label = add<Label>(c.text);
    label->place(AnchorPreset::TopRight, {418, 0}, {12, 12});
    label->set_h_align(c.align);
    layout();
    const auto& l = label->text_layout();
    ASSERT_EQ(l.lines.size(), 1u);
    const float x = label->text_offset().x;
    // Flush right means the box's start plus its width reaches the label's 418.
    if (c.want_x < 0)
      EXPECT_NEAR(x + l.box_width, 418, 0.01f);
    else
      EXPECT_NEAR(x, c.want_x, 0.01f);
    // Clears this case's label out of the tree before the next one is added at the same place.
    label->queue_free();
    tree.advance(0);
  }

  // Centred within the width.
  const std::string text = "القرية المنسية";
  auto* centred = add<Label>(text);
  centred->place(AnchorPreset::TopLeft, {520, 40});
  centred->set_h_align(HAlign::Center);
  centred->set_v_align(eng::ui::VAlign::Center);
  layout();
  const auto& l = centred->text_layout();
  // Equal margins give x = (520 - box) / 2, so twice the offset plus the box is the full width: a
  // box of 100 would start at 210. The height works the same way.
  EXPECT_NEAR(centred->text_offset().x * 2 + l.box_width, 520, 0.01f);
  EXPECT_NEAR(centred->text_offset().y * 2 + l.height, 40, 0.01f);
  EXPECT_TRUE(l.lines[0].rtl);
  // The first word read is the one on the right.
  EXPECT_GT(span_of(l, text, "القرية").left, span_of(l, text, "المنسية").right);
}

TEST_F(UiText, DigitsKeepTheirOrderInsideArabic) {
  const std::string text = "المستوى 12";
  auto* label = add<Label>(text);
  label->place(AnchorPreset::TopLeft, {220, 40});
  layout();
  const auto& l = label->text_layout();
  const Span one = span_of(l, text, "1"), two = span_of(l, text, "2"),
             word = span_of(l, text, "المستوى");
  // Proves the digits were found; with an empty span the order checks below would hold for no
  // reason.
  ASSERT_EQ(one.glyphs, 1);
  ASSERT_EQ(two.glyphs, 1);
  EXPECT_LT(one.right, two.left) << "12 reads left to right";
  EXPECT_LT(two.right, word.left) << "and stands after (left of) the word";
  // A floor rather than an exact count, since a font may join letters into one glyph.
  EXPECT_GT(word.glyphs, 3);
}

TEST_F(UiText, WrappedLinesBreakBetweenWords) {
  const std::string text =
      "التحكم: عصا التحكم يسار الشاشة للحركة، اسحب بأي مكان آخر لتدوير الكاميرا، وأزرار (قفز / جري / تفاعل) يمين الشاشة.";
  auto* label = add<Label>(text);
  label->set_wrap(true);
  label->place(AnchorPreset::TopLeft, {300, 0});
  layout();
  const auto& l = label->text_layout();
  // At least three lines, so one of them has a break on both sides.
  ASSERT_GT(l.lines.size(), 2u);
  std::string rebuilt;
  for (const auto& line : l.lines) {
    // The space at a break belongs to neither line: it is the byte before one line's begin and the
    // byte at the previous line's end.
    EXPECT_TRUE(line.begin == 0 || text[line.begin - 1] == ' ') << "a line starts at a word";
    EXPECT_TRUE(line.end == text.size() || text[line.end] == ' ') << "and ends at one";
    EXPECT_LE(line.width, 300.01f);
    EXPECT_NEAR(line.x + line.width, 300, 0.01f) << "each line flush right";
    // Puts back the space dropped at the break. The text has single spaces between words, so the
    // result can match it byte for byte.
    if (!rebuilt.empty()) rebuilt += ' ';
    rebuilt += text.substr(line.begin, line.end - line.begin);
  }
  EXPECT_EQ(rebuilt, text) << "no word lost or split";
  EXPECT_FLOAT_EQ(label->size().y, l.height);
}

TEST_F(UiText, ColourSpanKeepsItsColourOnTheRightLetters) {
  // The markup's d9, b4 and 5a in decimal, so colours can be compared exactly.
  const eng::ui::Color gold(217 / 255.0f, 180 / 255.0f, 90 / 255.0f, 1);
  const std::string plain = "ابحث عن مدخل الكهف شمال القرية";
  auto* rich = add<RichTextLabel>("ابحث عن [color=#d9b45a]مدخل الكهف[/color] شمال القرية");
  rich->place(AnchorPreset::TopLeft, {700, 0});
  layout();
  ASSERT_EQ(rich->plain_text(), plain);
  const auto& l = rich->text_layout();
  // Offsets into the text without its tags, which is what clusters count. The end is the space
  // before the next word, so the range holds both gold words and the space between them.
  const std::size_t begin = plain.find("مدخل"), end = plain.find(" شمال");
  Span gold_span;
  for (const auto& g : l.glyphs) {
    const bool inside = g.cluster >= begin && g.cluster < end;
    if (inside && g.color == gold) {
      gold_span.left = std::min(gold_span.left, g.x);
      gold_span.right = std::max(gold_span.right, g.x);
      ++gold_span.glyphs;
    }
    if (inside) {
      EXPECT_EQ(g.color, gold) << "cluster " << g.cluster;
    } else {
      EXPECT_TRUE(eng::ui::is_ink(g.color)) << "cluster " << g.cluster;
    }
  }
  // Without gold glyphs the two order checks below would pass on the inverted empty span.
  EXPECT_GT(gold_span.glyphs, 6);
  // In the picture: left of "عن", right of "شمال", and flush right as a whole.
  EXPECT_LT(gold_span.right, span_of(l, plain, "عن").left);
  EXPECT_GT(gold_span.left, span_of(l, plain, "شمال").right);
  EXPECT_NEAR(l.lines[0].x + l.lines[0].width, 700, 0.01f);
}

TEST_F(UiText, RichTextIsAsTallAsItsTextAndShowsUnknownTagsAsWritten) {
  auto* body = add<RichTextLabel>();
  body->place(AnchorPreset::TopLeft, {700, 0}, {0, 0});
  body->set_min_size({700, 240});
  body->set_text("[center]الحقيبة فارغة حتى الآن.[/center]");
  layout();
  EXPECT_FLOAT_EQ(body->size().y, 240) << "at least its minimum";
  const auto& one = body->text_layout();
  ASSERT_EQ(one.lines.size(), 1u);
  EXPECT_NEAR(one.lines[0].x * 2 + one.lines[0].width, 700, 0.01f) << "[center] centres the line";

  // Seventeen notes: title line, body line, blank line each.
  std::string notes;
  for (int i = 0; i < 17; ++i)
    notes += "[color=#d9b45a][b]نقش " + std::to_string(i + 1) +
             "[/b][/color]\nقف على البلاطات بالترتيب الذي يقوله النقش.\n\n";
  body->set_text(notes);
  layout();
  const auto& many = body->text_layout();
  // A note has three newlines, so 17 notes have 51 and make 52 lines, the last one empty. This
  // also needs the body line to fit in 700 without wrapping.
  EXPECT_EQ(many.lines.size(), 17u * 3 + 1);
  EXPECT_FLOAT_EQ(body->size().y, many.height);
  EXPECT_GT(body->size().y, 720) << "taller than the screen: a scroll box holds it";

  struct Case {
    const char* markup;
    const char* shown;
  };
  // A tag that is not understood stays in the text, and so does its closing tag, as does a closing
  // tag with nothing open.
  const Case cases[] = {
      {"[i]مائل[/i]", "[i]مائل[/i]"},
      {"[color=gold]ذهب[/color]", "[color=gold]ذهب[/color]"},
      {"[b]قوي", "قوي"},  // left open: runs to the end
      {"[/b]نص", "[/b]نص"},
  };
  for (const Case& c : cases) {
    body->set_text(c.markup);
    EXPECT_EQ(body->plain_text(), c.shown) << c.markup;
  }

  // Nesting is bounded: the tag past the bound is text, the ones within it still work.
  std::string deep;
  // The loop runs to the bound inclusive, so it writes one tag more than may be nested.
  for (std::size_t i = 0; i <= eng::MAX_MARKUP_DEPTH; ++i) deep += "[color=#d9b45a]";
  body->set_text(deep + "ذهب");
  EXPECT_EQ(body->plain_text(), "[color=#d9b45a]ذهب");
  // The tags within the bound are left open, and each still yields its own span.
  EXPECT_EQ(body->text_block().spans().size(), eng::MAX_MARKUP_DEPTH);
}

TEST_F(UiText, TextIsShapedWhenItChangesNotWhenItIsLaidOutAgain) {
  auto* label = add<Label>("ابحث عن مدخل الكهف شمال القرية");
  label->set_wrap(true);
  label->set_anchor_preset(AnchorPreset::FullRect);
  ui.frame();
  const auto shaped = label->text_block().shape_count();
  EXPECT_EQ(shaped, 1u);
  // The label fills the window, so these sizes change its wrap width and force new line breaks
  // from glyphs already shaped.
  for (Vec2 w : {Vec2(2400, 1080), Vec2(1080, 2400), Vec2(1280, 720)}) {
    ui.set_window(w);
    ui.frame();
  }
  label->set_color({1, 1, 0, 1});
  ui.frame();
  EXPECT_EQ(label->text_block().shape_count(), shaped)
      << "re-wrapping and recolouring need no shaping";
  label->set_text("نص جديد");
  // The second frame has nothing new to shape, so the count may rise by one, not two.
  ui.frame();
  ui.frame();
  EXPECT_EQ(label->text_block().shape_count(), shaped + 1);
  // The text is the same, but a new size needs new glyph measures and so one more shaping.
  label->set_font_size(30);
  ui.frame();
  EXPECT_EQ(label->text_block().shape_count(), shaped + 2);
}

}  // namespace
