// Fallback faces: the arrow of the carved texts, which the Arabic face lacks, comes from the
// fallback beside it, in the right place and drawn; everything the own face has stays as it was.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/gl_window.h"
#include "engine/text/text_image.h"
#include "engine/ui/glyph_atlas.h"
#include "temp_dir.h"
#include "text_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string ARROW = "←";
const std::string DIGITS = "٢ ← ٤ ← ١ ← ٣";
const std::string WORDS = "قمر ← شمس ← نجم";

int ink(const eng::GlyphBitmap& b) {
  int n = 0;
  for (auto a : b.alpha) n += a > 127;
  return n;
}

// The glyphs whose cluster is the byte `at`.
std::vector<eng::LaidGlyph> glyphs_at(const eng::TextLayout& layout, std::size_t at) {
  std::vector<eng::LaidGlyph> out;
  for (const auto& g : layout.glyphs)
    if (g.cluster == at) out.push_back(g);
  return out;
}

// The space-separated pieces of a text as byte ranges, in reading order.
std::vector<std::pair<std::size_t, std::size_t>> pieces_of(const std::string& text) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t j = std::min(text.find(' ', i), text.size());
    out.emplace_back(i, j);
    i = j + 1;
  }
  return out;
}

class TextFallback : public TextFixture {
 protected:
  static void SetUpTestSuite() {
    TextFixture::SetUpTestSuite();
    ASSERT_TRUE(alone_.load_from_memory(read_text(ARABIC_FONT)));
    ASSERT_TRUE(fallback_.load(FALLBACK_FONT));
  }
  static void TearDownTestSuite() {
    alone_ = {};
    fallback_ = {};
    TextFixture::TearDownTestSuite();
  }
  // The game font without fallbacks, and the fallback face on its own.
  static inline eng::Font alone_;
  static inline eng::Font fallback_;
};

TEST_F(TextFallback, ArrowBetweenDigitsComesFromTheFallbackInRightToLeftOrder) {
  ASSERT_EQ(font().face_count(), 2) << "the build puts DejaVu Sans in fonts/fallback/";
  ASSERT_FALSE(font().has_glyph(U'←'));
  eng::TextStyle style;
  style.size = 40;
  const std::string text = "٢ ← ٤";
  const auto layout = lay(text, style);
  ASSERT_EQ(layout.lines.size(), 1u);

  const auto arrow = glyphs_at(layout, text.find(ARROW));
  ASSERT_EQ(arrow.size(), 1u);
  EXPECT_EQ(arrow[0].face, 1);
  EXPECT_NE(arrow[0].id, 0u);
  EXPECT_GT(arrow[0].advance, 0);
  // Shaped at the same pixel size as the face would shape it on its own.
  const auto own = eng::layout_text(fallback_, ARROW, style);
  ASSERT_EQ(own.glyphs.size(), 1u);
  EXPECT_EQ(arrow[0].id, own.glyphs[0].id);
  EXPECT_FLOAT_EQ(arrow[0].advance, own.glyphs[0].advance);
  EXPECT_FLOAT_EQ(arrow[0].y, layout.lines[0].baseline) << "baselines are shared";

  // Its bitmap is the fallback's glyph, not the own face's glyph of the same index.
  const eng::GlyphBitmap& bitmap = font().glyph_bitmap({arrow[0].id, 40, false, 0, 0, 1});
  EXPECT_GT(ink(bitmap), 30);
  EXPECT_EQ(bitmap.alpha, fallback_.glyph_bitmap({arrow[0].id, 40}).alpha);
  EXPECT_EQ(font().glyph_bitmap({arrow[0].id, 40, false, 0, 0, 2}).width, 0) << "no third face";

  for (const std::string digit : {"٢", "٤"}) {
    const auto g = glyphs_at(layout, text.find(digit));
    ASSERT_EQ(g.size(), 1u) << digit;
    EXPECT_EQ(g[0].face, 0) << digit;
    EXPECT_NE(g[0].id, 0u) << digit;
  }
  EXPECT_LE(extent_of(layout, text, ARROW).right, extent_of(layout, text, "٢").left + 0.01f);
  EXPECT_LE(extent_of(layout, text, "٤").right, extent_of(layout, text, ARROW).left + 0.01f);
}

// The carved texts: every piece left of the one read before it, arrows from the fallback, all
// else from the own face.
TEST_F(TextFallback, CarvedTextsReadRightToLeftWithEveryArrowFromTheFallback) {
  for (const std::string& text : {DIGITS, WORDS}) {
    SCOPED_TRACE(text);
    const auto layout = lay(text);
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto pieces = pieces_of(text);
    ASSERT_EQ(pieces.size(), 5u + 2 * (text == DIGITS));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const auto [begin, end] = pieces[i];
      const bool arrow = text.compare(begin, end - begin, ARROW) == 0;
      const Extent e = extent_of(layout, begin, end);
      ASSERT_GT(e.glyphs, 0) << i;
      if (i > 0) {
        const Extent before = extent_of(layout, pieces[i - 1].first, pieces[i - 1].second);
        EXPECT_LE(e.right, before.left + 0.01f) << i;
      }
      for (const auto& g : layout.glyphs) {
        if (g.cluster < begin || g.cluster >= end) continue;
        EXPECT_EQ(g.face, arrow ? 1 : 0) << "cluster " << g.cluster;
        EXPECT_NE(g.id, 0u) << "cluster " << g.cluster;
      }
    }
  }
}

TEST_F(TextFallback, WithoutAFallbackTheArrowIsTheMissingGlyphAndAllElseIsUnchanged) {
  EXPECT_EQ(alone_.face_count(), 1);
  const auto bare = eng::layout_text(alone_, WORDS);
  const auto arrows = glyphs_at(bare, WORDS.find(ARROW));
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_EQ(arrows[0].id, 0u);
  EXPECT_EQ(arrows[0].face, 0);
  EXPECT_EQ(alone_.glyph_bitmap({1, 40, false, 0, 0, 1}).width, 0);

  // A text the own face covers lays out identically with or without the fallback.
  const std::string text = "ألغاز محلولة: 6 من ١٠ (×٢) • abc";
  eng::TextBox box;
  box.max_width = 150;
  box.align = eng::TextAlign::Right;
  const auto with = lay(text, {}, box);
  const auto without = eng::layout_text(alone_, text, {}, box);
  ASSERT_EQ(with.glyphs.size(), without.glyphs.size());
  ASSERT_EQ(with.lines.size(), without.lines.size());
  for (std::size_t i = 0; i < with.glyphs.size(); ++i) {
    EXPECT_EQ(with.glyphs[i].face, 0);
    EXPECT_EQ(with.glyphs[i].id, without.glyphs[i].id);
    EXPECT_EQ(with.glyphs[i].cluster, without.glyphs[i].cluster);
    EXPECT_EQ(with.glyphs[i].x, without.glyphs[i].x);
    EXPECT_EQ(with.glyphs[i].y, without.glyphs[i].y);
    EXPECT_EQ(with.glyphs[i].advance, without.glyphs[i].advance);
  }
}

// Letters beside an arrow, with spaces or glued to it, keep the forms the word has on its own.
TEST_F(TextFallback, ArabicWordsBesideTheArrowStillJoin) {
  for (const std::string& text : {WORDS, std::string("نجم←قمر←شمس")}) {
    SCOPED_TRACE(text);
    const auto layout = lay(text);
    for (const std::string word : {"قمر", "شمس", "نجم"}) {
      const std::size_t at = text.find(word);
      std::vector<std::uint32_t> in_text, alone;
      for (const auto& g : layout.glyphs)
        if (g.cluster >= at && g.cluster < at + word.size()) in_text.push_back(g.id);
      for (const auto& g : lay(word).glyphs) alone.push_back(g.id);
      EXPECT_EQ(in_text, alone) << word;
    }
  }
}

struct FaceCase {
  const char* text;
  std::vector<std::string> fallback;  // pieces expected from the fallback; all else is face 0
};

TEST_F(TextFallback, OnlyCharactersWithInkTheOwnFaceLacksGoToTheFallback) {
  const FaceCase cases[] = {
      {"abc←", {"←"}},          // left to right, at the end of the run
      {"←←ب", {"←←"}},          // neighbours share one fallback piece
      {"ب←→↑ب", {"←→↑"}},       // other arrows too
      {"a\u0309b", {}},         // a mark stays with its letter
      {"a\u2060b\uFE0Fc", {}},  // word joiner, variation selector: no ink
      {"x\xFFy", {"\xFF"}},     // the replacement glyph for a broken byte
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    const auto layout = lay(text);
    std::vector<bool> wanted(text.size(), false);
    for (const auto& piece : c.fallback) {
      const std::size_t at = text.find(piece);
      ASSERT_NE(at, std::string::npos);
      std::fill(wanted.begin() + static_cast<std::ptrdiff_t>(at),
                wanted.begin() + static_cast<std::ptrdiff_t>(at + piece.size()), true);
    }
    ASSERT_FALSE(layout.glyphs.empty());
    for (const auto& g : layout.glyphs) {
      EXPECT_EQ(g.face, wanted[g.cluster] ? 1 : 0) << "cluster " << g.cluster;
      if (g.face == 1) {
        EXPECT_NE(g.id, 0u) << "cluster " << g.cluster;
      }
    }
  }
}

TEST_F(TextFallback, FallbacksComeFromTheFolderBesideTheFontInNameOrder) {
  const TempDir temp("text-fallback");
  const fs::path dir = temp.path();
  fs::create_directories(dir / "fallback");
  fs::copy_file(ARABIC_FONT, dir / "own.ttf");
  fs::copy_file(ARABIC_FONT, dir / "fallback" / "a.ttf");  // lacks the arrow: passed over
  fs::copy_file(FALLBACK_FONT, dir / "fallback" / "b.TTF");
  fs::copy_file(FALLBACK_FONT, dir / "fallback" / "c.txt");   // not a font file name
  std::ofstream(dir / "fallback" / "0.otf") << "not a font";  // skipped
  fs::create_directories(dir / "fallback" / "d.ttf");         // a folder: skipped

  eng::Font f;
  ASSERT_TRUE(f.load(dir / "own.ttf"));
  EXPECT_EQ(f.face_count(), 3);
  const auto arrows = glyphs_at(eng::layout_text(f, ARROW), 0);
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_EQ(arrows[0].face, 2);
  EXPECT_NE(arrows[0].id, 0u);

  // Loading anew drops the old fallbacks; a font with no folder beside it has none.
  ASSERT_TRUE(f.load_from_memory(read_text(ARABIC_FONT)));
  EXPECT_EQ(f.face_count(), 1);
  ASSERT_TRUE(f.load(dir / "fallback" / "a.ttf"));
  EXPECT_EQ(f.face_count(), 1);
}

TEST_F(TextFallback, AddFallbackRefusesWhatItCannotUse) {
  eng::Font empty;
  EXPECT_FALSE(empty.add_fallback(FALLBACK_FONT)) << "no own face to fall back from";
  EXPECT_EQ(empty.face_count(), 0);

  eng::Font f;
  ASSERT_TRUE(f.load_from_memory(read_text(ARABIC_FONT)));
  EXPECT_FALSE(f.add_fallback("fonts/no-such-font.ttf"));
  EXPECT_FALSE(f.add_fallback("fonts"));
  EXPECT_EQ(f.face_count(), 1);
  while (f.add_fallback(FALLBACK_FONT)) {
  }
  EXPECT_EQ(f.face_count(), eng::MAX_FONT_FACES);
  const auto arrows = glyphs_at(eng::layout_text(f, ARROW), 0);
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_EQ(arrows[0].face, 1) << "the first fallback that has it";
}

TEST_F(TextFallback, AtlasKeepsTheFacesOfOneGlyphIndexApart) {
  const auto shared = std::make_shared<eng::Font>();
  ASSERT_TRUE(shared->load(ARABIC_FONT));
  const auto arrow = glyphs_at(eng::layout_text(*shared, ARROW), 0);
  ASSERT_EQ(arrow.size(), 1u);
  const std::uint32_t id = arrow[0].id;
  eng::ui::GlyphAtlas atlas;
  const auto fallback_entry = atlas.find_or_add(shared, {id, 24, false, 0, 0, 1});
  const auto own_entry = atlas.find_or_add(shared, {id, 24});
  EXPECT_EQ(atlas.glyph_count(), 2u);
  const eng::GlyphBitmap& b = shared->glyph_bitmap({id, 24, false, 0, 0, 1});
  ASSERT_GT(b.width, 0);
  EXPECT_EQ(fallback_entry.w, b.width);
  EXPECT_EQ(fallback_entry.h, b.height);
  EXPECT_EQ(own_entry.w, shared->glyph_bitmap({id, 24}).width);
}

// The arrow's head is at its left end: the left quarter of its ink is taller than the right.
bool points_left(const eng::TextImage& im, const eng::TextLayout& layout, std::size_t at,
                 std::size_t end) {
  const Extent e = extent_of(layout, at, end);
  const auto line = std::find_if(layout.lines.begin(), layout.lines.end(),
                                 [&](const eng::TextLine& l) { return at < l.end; });
  if (line == layout.lines.end()) return false;
  const int x0 = im.origin_x + static_cast<int>(std::floor(e.left));
  const int x1 = im.origin_x + static_cast<int>(std::ceil(e.right));
  const int y0 = im.origin_y + static_cast<int>(line->baseline - layout.ascent);
  const int y1 = im.origin_y + static_cast<int>(line->baseline + layout.descent);
  const auto column_height = [&](int x) {
    int top = im.height, bottom = -1;
    for (int y = std::max(0, y0); y < std::min(im.height, y1); ++y)
      if (im.rgba[static_cast<std::size_t>((y * im.width + x) * 4 + 3)] > 200)
        top = std::min(top, y), bottom = std::max(bottom, y);
    return bottom < top ? 0 : bottom - top + 1;
  };
  const int quarter = std::max(1, (x1 - x0) / 4);
  int left = 0, right = 0;
  for (int x = x0; x < x0 + quarter; ++x) left = std::max(left, column_height(x));
  for (int x = x1 - quarter; x < x1; ++x) right = std::max(right, column_height(x));
  return left > 2 * right && right > 0;
}

// The carved texts over a grey ground, for a person to check: arrows shown, pointing left.
TEST_F(TextFallback, CarvedTextsPng) {
  eng::TextStyle style;
  style.size = 48;
  style.color = glm::vec4(0.95f, 0.9f, 0.75f, 1);
  eng::TextBox box;
  box.align = eng::TextAlign::Right;
  const std::string text = WORDS + "\n" + DIGITS;
  const auto layout = lay(text, style, box);
  ASSERT_EQ(layout.lines.size(), 2u);
  const auto image = eng::render_text_image(font(), layout, {.padding = 8});

  int arrows = 0;
  for (std::size_t at = text.find(ARROW); at != std::string::npos;
       at = text.find(ARROW, at + 1), ++arrows) {
    SCOPED_TRACE(at);
    EXPECT_TRUE(points_left(image, layout, at, at + ARROW.size()));
  }
  EXPECT_EQ(arrows, 5);

  std::vector<std::uint8_t> opaque(image.rgba.size());
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    const float a = image.rgba[i + 3] / 255.0f;
    const float ground[3] = {92, 86, 80};
    for (int c = 0; c < 3; ++c)
      opaque[i + c] = static_cast<std::uint8_t>(image.rgba[i + c] * a + ground[c] * (1 - a) + 0.5f);
    opaque[i + 3] = 255;
  }
  const fs::path dir = QARM_ARTIFACT_DIR;
  fs::create_directories(dir);
  const auto path = dir / "text_fallback_arrows.png";
  ASSERT_TRUE(eng::write_png(path, image.width, image.height, opaque));
}

}  // namespace
