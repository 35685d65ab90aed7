// The glyph atlas: glyphs packed once and found again, the image growing when full and starting
// over at its largest, and a frame drawn across such a fresh start still pointing at real ink.
#include <set>

#include "engine/text/shaped_text.h"
#include "ui_fixture.h"

namespace {

using eng::ui::GlyphAtlas;

// Separate calls must give handles the atlas matches as one font, or looking a glyph up again
// would pack it twice.
std::shared_ptr<eng::Font> game_font() { return eng::ui::load_font(ARABIC_FONT); }

// Distinct glyph ids of a text, in order.
std::vector<std::uint32_t> glyphs_of(std::string_view text) {
  const auto shaped = eng::shape_text(*game_font(), text, {});
  std::vector<std::uint32_t> ids;
  std::set<std::uint32_t> seen;
  // insert reports true only for a new id: glyphs 7, 9, 7 give 7, 9.
  for (const auto& g : shaped.glyphs)
    if (seen.insert(g.id).second) ids.push_back(g.id);
  return ids;
}

// Sizes are compared first because the loops index the bitmap by the entry's size. Rows step by
// each image's own width: in a 128-wide atlas, pixel (1, 1) of an entry at (5, 2) is 3 * 128 + 6 =
// 390.
bool same_pixels(const GlyphAtlas& atlas, const GlyphAtlas::Entry& e, const eng::GlyphBitmap& b) {
  if (e.w != b.width || e.h != b.height) return false;
  for (int y = 0; y < e.h; ++y)
    for (int x = 0; x < e.w; ++x)
      if (atlas.pixels()[std::size_t(e.y + y) * std::size_t(atlas.width()) +
                         std::size_t(e.x + x)] != b.alpha[std::size_t(y * b.width + x)])
        return false;
  return true;
}

TEST(UiAtlas, PacksOnceGrowsWhenFullAndStartsOverAtItsLargest) {
  ASSERT_TRUE(game_font()->loaded());
  // Width 128, starting height 32, largest height 128: two doublings, then a fresh start.
  GlyphAtlas atlas(128, 32, 128);
  const auto ids = glyphs_of("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789");
  ASSERT_GT(ids.size(), 50u);

  // Taking the dirty state also clears it, so the check after the first glyph sees only that
  // glyph's change.
  EXPECT_TRUE(atlas.take_dirty().resized) << "a new atlas is sent whole";
  const auto& first = atlas.find_or_add(game_font(), {ids[0], 24});
  const GlyphAtlas::Entry kept = first;
  ASSERT_GT(kept.w, 0);
  EXPECT_EQ(atlas.find_or_add(game_font(), {ids[0], 24}).x, kept.x);
  EXPECT_EQ(atlas.glyph_count(), 1u) << "found again, not packed twice";
  const auto dirty = atlas.take_dirty();
  EXPECT_FALSE(dirty.resized);
  EXPECT_LE(dirty.y0, kept.y);
  EXPECT_GE(dirty.y1, kept.y + kept.h);

  // Fill until it grows, then until it starts over.
  const std::uint64_t generation = atlas.generation();
  bool grew = false;
  std::size_t i = 1;
  for (; i < ids.size() && atlas.generation() == generation; ++i) {
    const int before = atlas.height();
    const GlyphAtlas::Entry e = atlas.find_or_add(game_font(), {ids[i], 24});
    // Leaves before ++i, so i still names the glyph that forced the fresh start and can be looked
    // up below; positions from the two atlases must not be compared either.
    if (atlas.generation() != generation) break;
    if (atlas.height() > before) {
      grew = true;
      EXPECT_EQ(atlas.height(), before * 2);
      EXPECT_TRUE(atlas.take_dirty().resized);
      EXPECT_TRUE(same_pixels(atlas, kept, game_font()->glyph_bitmap({ids[0], 24})))
          << "growing keeps what was packed";
    }
    // Entries never overlap the first one.
    if (e.w > 0) {
      // Touching edges pass. Entries without width cover nothing and are skipped.
      EXPECT_TRUE(e.x >= kept.x + kept.w || e.y >= kept.y + kept.h || e.y + e.h <= kept.y ||
                  e.x + e.w <= kept.x);
    }
  }
  EXPECT_TRUE(grew);
  // Must stop the test on failure: had the loop run out, i would equal ids.size() and ids[i] below
  // would read past the end.
  ASSERT_EQ(atlas.generation(), generation + 1) << "128 × 128 holds fewer than all of them";
  EXPECT_EQ(atlas.height(), 32);
  EXPECT_EQ(atlas.glyph_count(), 1u) << "the glyph that did not fit, in the fresh atlas";
  const auto& fresh = atlas.find_or_add(game_font(), {ids[i], 24});
  EXPECT_TRUE(same_pixels(atlas, fresh, game_font()->glyph_bitmap({ids[i], 24})));
}

TEST(UiAtlas, AFrameDrawnAcrossAFreshStartPointsAtRealInk) {
  eng::SceneTree tree;
  eng::ui::UiRoot ui(128, 128);
  ui.set_theme({game_font()});
  ui.attach(tree);
  tree.set_scene(std::make_unique<eng::Node>("scene"));
  auto* layer = tree.scene()->add<eng::ui::CanvasLayer>("layer", 1);
  auto* a = layer->add<eng::ui::Label>("abcdefghijklmnopqrstuvwxyz");
  a->set_font_size(24);
  ui.frame();
  const std::uint64_t generation = ui.atlas().generation();
  // Hidden, the first text adds no quads, yet its glyphs still fill the atlas when the second is
  // drawn.
  a->hide();
  auto* b = layer->add<eng::ui::Label>("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  b->set_font_size(24);
  const eng::ui::DrawList& list = ui.frame();
  EXPECT_GT(ui.atlas().generation(), generation) << "the second text did not fit beside the first";
  int glyph_quads = 0;
  // Corners q and q + 2 are opposite, and lx, ly count atlas texels. Quads made before the fresh
  // start must point into the new image too.
  for (std::size_t q = 0; q + 3 < list.vertices.size(); q += 4) {
    const eng::ui::Vertex& v = list.vertices[q];
    const eng::ui::Vertex& w = list.vertices[q + 2];
    int ink = 0;
    for (int y = int(v.ly); y < int(w.ly); ++y)
      for (int x = int(v.lx); x < int(w.lx); ++x)
        ink += ui.atlas().pixels()[std::size_t(y) * 128 + std::size_t(x)] > 0;
    EXPECT_GT(ink, 0) << "quad " << q / 4;
    ++glyph_quads;
  }
  EXPECT_EQ(glyph_quads, 26);
}

}  // namespace
