// The rich-text markup: tags out, spans in, anything unknown kept as it was written.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/text/markup.h"

namespace {

using eng::TextAlign;

// What a parsed span should look like. Offsets count bytes of the plain text after the tags are
// removed, not bytes of the markup.
struct Span {
  std::size_t begin, end;
  std::optional<glm::vec4> color;
  bool bold;
  std::optional<TextAlign> align;
};

Span bold(std::size_t b, std::size_t e) { return {b, e, std::nullopt, true, std::nullopt}; }
Span centre(std::size_t b, std::size_t e) { return {b, e, std::nullopt, false, TextAlign::Center}; }
Span colour(std::size_t b, std::size_t e, glm::vec4 c) { return {b, e, c, false, std::nullopt}; }

// The colour written #d9b45a in the cases: 0xd9 is 217, 0xb4 is 180 and 0x5a is 90, each divided
// by 255.
const glm::vec4 GOLD(217 / 255.0f, 180 / 255.0f, 90 / 255.0f, 1);
const glm::vec4 RED(1, 0, 0, 1);
const glm::vec4 GREEN(0, 1, 0, 1);

struct Case {
  const char* markup;
  std::string text;
  std::vector<Span> spans;
};

TEST(TextMarkup, ParsesTagsIntoPlainTextAndSpans) {
  const std::string word = "الحقيبة";  // 14 bytes
  // Arabic letters take two bytes and the bullet three, so a three-letter word ends at 6. Spans
  // are listed in the order their tags open: the outer red comes before the inner green that
  // closes first. Tags may overlap without nesting, an unclosed tag runs to the end of the text,
  // and a pair around nothing leaves no span. Closing tags with no opener stay as text.
  const Case cases[] = {
      {"plain text", "plain text", {}},
      {"[b]قوي[/b] عادي", "قوي عادي", {bold(0, 6)}},
      {"[color=#d9b45a]•[/color] اسم", "• اسم", {colour(0, 3, GOLD)}},
      {"[color=#D9B45A]•", "•", {colour(0, 3, GOLD)}},
      {"[center]الحقيبة[/center]", word, {centre(0, 14)}},
      {"[color=#d9b45a][b]عنوان[/b][/color]\nنص", "عنوان\nنص", {colour(0, 10, GOLD), bold(0, 10)}},
      {"[color=#ff0000]a[color=#00ff00]b[/color]c[/color]",
       "abc",
       {colour(0, 3, RED), colour(1, 2, GREEN)}},
      {"[b]a[color=#ff0000]b[/b]c[/color]", "abc", {bold(0, 2), colour(1, 3, RED)}},
      {"[color=#ff000080]a", "a", {colour(0, 1, glm::vec4(1, 0, 0, 128 / 255.0f))}},
      {"[b]لم يغلق", "لم يغلق", {bold(0, 13)}},
      {"[i]x[/i] [u]", "[i]x[/i] [u]", {}},
      {"[B]x[/B]", "[B]x[/B]", {}},
      {"[color=red]x[/color]", "[color=red]x[/color]", {}},
      {"[color=#12345]x", "[color=#12345]x", {}},
      {"[color=#12345g]x", "[color=#12345g]x", {}},
      {"a[/b]b[/center]", "a[/b]b[/center]", {}},
      {"[[b]x[/b]]", "[x]", {bold(1, 2)}},
      {"a [b", "a [b", {}},
      {"[b][/b]x[center][/center]", "x", {}},
      {"[b]a[/b][/b]", "a[/b]", {bold(0, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    const eng::RichText rich = eng::parse_markup(c.markup);
    EXPECT_EQ(rich.text, c.text);
    // Stops this test on a wrong count, since the loop indexes both lists.
    ASSERT_EQ(rich.spans.size(), c.spans.size());
    for (std::size_t i = 0; i < c.spans.size(); ++i) {
      SCOPED_TRACE(i);
      const eng::TextSpan& got = rich.spans[i];
      const Span& want = c.spans[i];
      EXPECT_EQ(got.begin, want.begin);
      EXPECT_EQ(got.end, want.end);
      EXPECT_EQ(got.bold, want.bold);
      EXPECT_EQ(got.align, want.align);
      // Both sides must agree on having a colour before either optional is read.
      ASSERT_EQ(got.color.has_value(), want.color.has_value());
      if (want.color) {
        for (int k = 0; k < 4; ++k) EXPECT_NEAR((*got.color)[k], (*want.color)[k], 1e-6f);
      }
    }
  }
}

}  // namespace
