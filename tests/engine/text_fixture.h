/*
 * Gives the text suites a font that loads and frees with each suite, a short way to lay text out
 * with it, and helpers that turn the result into numbers a test can compare. The tests name a
 * piece of text by its bytes, and the extent helpers find its glyphs through their clusters, which
 * holds even after bidi reordering.
 */
#pragma once
// Shared by the text_* suites: the game font, loaded once, and ways to look at where glyphs landed.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/font.h"
#include "engine/text/text_layout.h"
#include "font_files.h"

class TextFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    font_ = std::make_unique<eng::Font>();
    ASSERT_TRUE(font_->load(ARABIC_FONT)) << "tests run from <build>/bin";
  }
  static void TearDownTestSuite() { font_.reset(); }
  static eng::Font& font() { return *font_; }

  static eng::TextLayout lay(std::string_view text, eng::TextStyle style = {},
                             eng::TextBox box = {}, std::span<const eng::TextSpan> spans = {}) {
    return eng::layout_text(*font_, text, style, box, spans);
  }

 private:
  static inline std::unique_ptr<eng::Font> font_;
};

// The horizontal extent of the glyphs that show the bytes [begin, end) of the logical text.
struct Extent {
  // The limits start inverted, so the first matching glyph sets both. When nothing matches, left
  // stays above right, so check glyphs first.
  float left = std::numeric_limits<float>::max();
  float right = std::numeric_limits<float>::lowest();
  int glyphs = 0;
};

inline Extent extent_of(const eng::TextLayout& layout, std::size_t begin, std::size_t end) {
  Extent e;
  for (const eng::LaidGlyph& g : layout.glyphs) {
    // The cluster is a byte offset into the logical text, and end is exclusive.
    if (g.cluster < begin || g.cluster >= end) continue;
    e.left = std::min(e.left, g.x);
    e.right = std::max(e.right, g.x + g.advance);
    ++e.glyphs;
  }
  return e;
}

inline Extent extent_of(const eng::TextLayout& layout, std::string_view text,
                        std::string_view word) {
  // Finds the first occurrence only, so a repeated word measures its earliest copy.
  const std::size_t at = text.find(word);
  EXPECT_NE(at, std::string_view::npos) << word;
  return extent_of(layout, at, at + word.size());
}

inline std::vector<std::string> split_words(std::string_view s) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < s.size();) {
    while (i < s.size() && s[i] == ' ') ++i;
    // A run of spaces gives no empty words.
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) words.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return words;
}
