// Glyph bitmaps (fill, outline, bold, cache) and whole-text images, with a PNG to look at.
#include <filesystem>

#include "engine/render/gl_window.h"
#include "engine/text/markup.h"
#include "engine/text/text_image.h"
#include "text_fixture.h"

namespace {

class TextRender : public TextFixture {
 protected:
  // Shapes the letter on its own, so the id is that of its isolated form. It returns 0 if shaping
  // gave no glyph.
  static std::uint32_t glyph_of(std::string_view letter) {
    const auto shaped = eng::shape_text(font(), letter);
    EXPECT_EQ(shaped.glyphs.size(), 1u);
    return shaped.glyphs.empty() ? 0 : shaped.glyphs[0].id;
  }
  static int ink(const eng::GlyphBitmap& b) {
    int n = 0;
    // Counts pixels covered by more than half, so faint antialiased edges do not sway the
    // comparisons.
    for (auto a : b.alpha) n += a > 127;
    return n;
  }
};

TEST_F(TextRender, GlyphBitmapsForFillOutlineAndBoldAreCached) {
  const std::uint32_t id = glyph_of("ب");
  // These references are held while more bitmaps are requested, and the address checks below use
  // them again, so a cached bitmap must not move when the cache grows.
  const eng::GlyphBitmap& fill = font().glyph_bitmap({id, 40});
  ASSERT_GT(fill.width, 5);
  ASSERT_GT(fill.height, 5);
  EXPECT_EQ(fill.alpha.size(), static_cast<std::size_t>(fill.width * fill.height));

  // The outline is the glyph grown by its width on every side.
  const eng::GlyphBitmap& outline = font().glyph_bitmap({id, 40, false, 4});
  // An outline of 4 adds 4 on each of two sides, hence 8. The left edge moves out by 4, and top
  // grows by 4 because it counts upwards.
  EXPECT_NEAR(outline.width, fill.width + 8, 1);
  EXPECT_NEAR(outline.height, fill.height + 8, 1);
  EXPECT_NEAR(outline.left, fill.left - 4, 1);
  EXPECT_NEAR(outline.top, fill.top + 4, 1);
  EXPECT_GT(ink(outline), ink(fill));

  const eng::GlyphBitmap& bold = font().glyph_bitmap({id, 40, true});
  EXPECT_NEAR(bold.width, fill.width + font().bold_strength(40), 1);
  EXPECT_EQ(bold.left, fill.left) << "bold grows to the right, into the widened advance";
  EXPECT_GT(ink(bold), ink(fill));

  const eng::GlyphBitmap& shifted = font().glyph_bitmap({id, 40, false, 0, 2});
  EXPECT_NE(shifted.alpha, fill.alpha) << "a half-pixel phase is a different bitmap";

  // Taken after every variant has been requested once; asking for two of them again must return
  // the same objects and add no entries.
  const std::size_t cached = font().cached_glyph_count();
  EXPECT_EQ(&font().glyph_bitmap({id, 40}), &fill);
  EXPECT_EQ(&font().glyph_bitmap({id, 40, false, 4}), &outline);
  EXPECT_EQ(font().cached_glyph_count(), cached);
  // A size that differs by only 0.001 must give the same pixels.
  EXPECT_EQ(font().glyph_bitmap({id, 40, false, 0, 2}).alpha,
            font().glyph_bitmap({id, 40.001f, false, 0, 2}).alpha);

  // A space, a glyph id the font does not have and a size of zero all give an empty bitmap.
  EXPECT_EQ(font().glyph_bitmap({glyph_of(" "), 40}).width, 0);
  EXPECT_EQ(font().glyph_bitmap({0xFFFFFF, 40}).width, 0);
  EXPECT_EQ(font().glyph_bitmap({id, 0}).width, 0);
}

struct Rgba {
  int r, g, b, a;
};
Rgba pixel(const eng::TextImage& im, int x, int y) {
  // Rows run one after another with four bytes a pixel: in an image 10 wide, x 2 on row 1 starts
  // at byte (10 + 2) * 4 = 48.
  const auto* p = &im.rgba[static_cast<std::size_t>((y * im.width + x) * 4)];
  return {p[0], p[1], p[2], p[3]};
}

TEST_F(TextRender, ImageColoursEachSpanAndDrawsTheOutlineUnderneath) {
  const std::string text = "ألغاز محلولة";
  const std::size_t at = text.find("محلولة");
  eng::TextSpan red;
  red.begin = at;
  red.end = text.size();
  red.color = glm::vec4(1, 0, 0, 1);
  eng::TextStyle style;
  style.size = 48;
  const auto layout = lay(text, style, {}, {&red, 1});

  const auto plain = eng::render_text_image(font(), layout);
  const auto outlined =
      eng::render_text_image(font(), layout, {.outline = 6, .outline_color = {0, 0, 0, 0.85f}});
  ASSERT_EQ(outlined.rgba.size(), static_cast<std::size_t>(outlined.width * outlined.height * 4));
  // The outline of 6 needs room on both sides, so the image is at least 12 wider than the layout
  // box, and the text starts at least 6 in.
  EXPECT_GE(outlined.width, static_cast<int>(layout.box_width) + 12);
  EXPECT_GE(outlined.origin_x, 6);

  // Red pixels only over the red word, white only over the first word, in image columns.
  const Extent word = extent_of(layout, red.begin, red.end);
  // Takes in the space after the first word too, since the range runs up to the second word.
  const Extent first = extent_of(layout, 0, at);
  int reds = 0, whites = 0, dark = 0;
  for (int y = 0; y < outlined.height; ++y) {
    for (int x = 0; x < outlined.width; ++x) {
      const Rgba p = pixel(outlined, x, y);
      // Turns an image column back into a layout position, so it can be compared with the glyph
      // extents.
      const float lx = static_cast<float>(x - outlined.origin_x);
      // Only nearly opaque pixels are sorted by colour. Blended edges fall through, and the
      // extents allow 2 pixels of slack.
      if (p.a > 250 && p.r > 240 && p.g < 20) {
        ++reds;
        EXPECT_TRUE(lx >= word.left - 2 && lx <= word.right + 2) << x << "," << y;
      } else if (p.a > 250 && p.r > 240 && p.g > 240) {
        ++whites;
        EXPECT_TRUE(lx >= first.left - 2 && lx <= first.right + 2) << x << "," << y;
      } else if (p.a > 0 && p.r == 0 && p.g == 0 && p.b == 0) {
        // An alpha of 0.85 is 216.75 out of 255, so a full outline pixel is 216 or 217. Blending
        // two overlapping outlines would give about 249 and fail the check below.
        dark += p.a >= 216;
        EXPECT_LE(p.a, 217) << "outline alpha, also where neighbours' outlines overlap";
      }
    }
  }
  // Without these floors the checks inside the loop could pass on an image with no letters in it.
  EXPECT_GT(reds, 200);
  EXPECT_GT(whites, 100);
  EXPECT_GT(dark, reds) << "a 6-pixel outline covers more than the letters";

  int plain_dark = 0;
  for (int y = 0; y < plain.height; ++y)
    for (int x = 0; x < plain.width; ++x)
      plain_dark += pixel(plain, x, y).a > 0 && pixel(plain, x, y).r < 10;
  // With no outline asked for, no visible pixel may be dark, so the dark pixels counted above came
  // from the outline.
  EXPECT_EQ(plain_dark, 0);
}

// The sample paragraph over a grey ground, for a person to check: joined, right to left, readable.
TEST_F(TextRender, SampleParagraphPng) {
  const auto rich = eng::parse_markup(
      "[center][color=#d9b45a][b]ألغاز محلولة: 6 من ١٠[/b][/color][/center]\n"
      "في قديم الزمان كانت هناك قرية صغيرة بين الجبال والنخيل، وعلى كل باب نقش غامض يحمل "
      "[color=#d9b45a]١٠ رموز[/color] قديمة (×٢). قال الحكيم: من يحل الألغاز يفتح طريق الكهف.");
  eng::TextStyle style;
  style.size = 40;
  style.color = glm::vec4(0.95f, 0.9f, 0.75f, 1);
  eng::TextBox box;
  box.max_width = 760;
  box.align = eng::TextAlign::Right;
  const auto layout = lay(rich.text, style, box, rich.spans);
  ASSERT_GE(layout.lines.size(), 3u);
  const auto image = eng::render_text_image(
      font(), layout, {.outline = 6, .outline_color = {0, 0, 0, 0.85f}, .padding = 8});

  std::vector<std::uint8_t> opaque(image.rgba.size());
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    const float a = image.rgba[i + 3] / 255.0f;
    const float ground[3] = {118, 122, 128};
    // Blends the image over the grey by its alpha, and the added 0.5 rounds to nearest. A channel
    // of 242 at alpha 51 (0.2) over 118 gives 48.4 + 94.4, stored as 143.
    for (int c = 0; c < 3; ++c)
      opaque[i + c] = static_cast<std::uint8_t>(image.rgba[i + c] * a + ground[c] * (1 - a) + 0.5f);
    opaque[i + 3] = 255;
  }
  const std::filesystem::path dir = QARM_ARTIFACT_DIR;
  std::filesystem::create_directories(dir);
  const auto path = dir / "text_sample_paragraph.png";
  ASSERT_TRUE(eng::write_png(path, image.width, image.height, opaque));
  // Catches only an empty or cut-off file; the look of the text is left to the person.
  EXPECT_TRUE(std::filesystem::file_size(path) > 1000);
}

}  // namespace
