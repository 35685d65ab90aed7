// The draw list, without GL: opacity that children inherit, what hidden controls leave out, draw
// order, text rasterized at the window's pixel size, shadows, and clipping.
#include <cmath>

#include "ui_fixture.h"

namespace {

using eng::ui::AnchorPreset;
using eng::ui::ColorRect;
using eng::ui::DrawList;
using eng::ui::ShapeKind;
using eng::ui::Vec2;
using eng::ui::Vertex;

// fill packs premultiplied colour as 0xAABBGGRR: alpha in the top byte, red in the lowest, so
// opaque blue is 0xffff0000.
int alpha_of(const Vertex& v) { return int(v.fill >> 24); }
int red_of(const Vertex& v) { return int(v.fill & 0xff); }

// The first vertex of each quad of a kind.
std::vector<const Vertex*> quads(const DrawList& list, ShapeKind kind) {
  // The pointers reach into list.vertices, so they hold only until that list is rebuilt. Each is
  // the first of four vertices in a row, which lets a caller read the opposite corner as v + 2.
  std::vector<const Vertex*> out;
  for (std::size_t i = 0; i + 3 < list.vertices.size(); i += 4)
    if (list.vertices[i].kind == float(kind)) out.push_back(&list.vertices[i]);
  return out;
}

class UiDraw : public UiFixture {
 protected:
  ColorRect* rect(eng::Node* parent, Vec2 pos, Vec2 size, eng::ui::Color c = {1, 0, 0, 1}) {
    auto* r = parent->add<ColorRect>(c);
    r->place(AnchorPreset::TopLeft, size, pos);
    return r;
  }
};

TEST_F(UiDraw, OpacityMultipliesDownTheTreeAndHiddenControlsDrawNothing) {
  // Only opacity is inherited, not a colour's own alpha. The panel shows 0.5 × 0.5 = 0.25, or 64
  // of 255; the child, opaque red, 0.5, or 128; the grandchild 0.5 × 0.5, or 64.
  auto* panel = rect(layer, {0, 0}, {400, 400}, {0, 0, 1, 0.5f});
  auto* child = rect(panel, {10, 10}, {100, 100});
  auto* grandchild = rect(child, {10, 10}, {10, 10});
  panel->set_opacity(0.5f);
  grandchild->set_opacity(0.5f);
  const DrawList& list = ui.frame();
  auto boxes = quads(list, ShapeKind::Box);
  ASSERT_EQ(boxes.size(), 3u);
  // Drawn parent first; premultiplied: red 255 at alpha 0.5 is 128, 128.
  EXPECT_NEAR(alpha_of(*boxes[0]), 64, 1);
  EXPECT_NEAR(alpha_of(*boxes[1]), 128, 1);
  EXPECT_NEAR(red_of(*boxes[1]), 128, 1);
  EXPECT_NEAR(alpha_of(*boxes[2]), 64, 1);

  // A fade (a toast's timeline) reaches everything under the faded control.
  panel->set_opacity(1);
  // The tween reads its start through the getter, so opacity goes back to 1 first. Halfway through
  // its second it is 0.5 and the child is at 128 again, the grandchild at 64.
  panel->create_tween().property<float>([panel] { return panel->opacity(); },
                                        [panel](const float& v) { panel->set_opacity(v); }, 0.0f,
                                        1.0);
  tree.advance(0.5);
  boxes = quads(ui.frame(), ShapeKind::Box);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NEAR(alpha_of(*boxes[1]), 128, 2);
  EXPECT_NEAR(alpha_of(*boxes[2]), 64, 2);
  tree.advance(0.5);
  EXPECT_TRUE(ui.frame().vertices.empty()) << "fully faded";

  panel->set_opacity(1);
  child->hide();
  EXPECT_EQ(quads(ui.frame(), ShapeKind::Box).size(), 1u) << "a hidden child hides its children";
  // Shown again, so that only the hidden layer can explain the empty list.
  child->show();
  layer->set_visible(false);
  EXPECT_TRUE(ui.frame().vertices.empty());
}

TEST_F(UiDraw, LayersDrawByIndexAndChildrenInOrder) {
  // The green box is made first yet must come last, so boxes in different layers are not drawn in
  // the order they were made.
  auto* top = tree.scene()->add<eng::ui::CanvasLayer>("top", 9);
  rect(top, {0, 0}, {10, 10}, {0, 1, 0, 1});
  rect(layer, {0, 0}, {10, 10}, {1, 0, 0, 1});
  rect(layer, {0, 0}, {10, 10}, {0, 0, 1, 1});
  const auto boxes = quads(ui.frame(), ShapeKind::Box);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0]->fill, 0xff0000ffu);  // red, from layer 5
  EXPECT_EQ(boxes[1]->fill, 0xffff0000u);  // blue
  EXPECT_EQ(boxes[2]->fill, 0xff00ff00u);  // green, layer 9 on top
}

TEST_F(UiDraw, TextIsRasterizedAtTheWindowsPixelSize) {
  auto* label = add<eng::ui::Label>("قرمنديس");
  label->place(AnchorPreset::TopLeft, {300, 60}, {100, 100});
  label->set_font_size(30);
  const auto at_one = quads(ui.frame(), ShapeKind::Glyph);
  ASSERT_GT(at_one.size(), 3u);
  float tall_one = 0;
  // Measured before the next frame, since at_one points into the list; afterwards only its size is
  // used.
  for (const Vertex* v : at_one) tall_one = std::max(tall_one, (v + 2)->y - v->y);

  // The same 1280 × 720 points over 2560 × 1440 pixels: the scale is 2, so size 30 is rasterized
  // at 60 pixels and not stretched.
  ui.set_window({1280, 720}, {2560, 1440});
  const DrawList& list = ui.frame();
  const auto at_two = quads(list, ShapeKind::Glyph);
  ASSERT_EQ(at_two.size(), at_one.size());
  float tall_two = 0;
  for (const Vertex* v : at_two) {
    tall_two = std::max(tall_two, (v + 2)->y - v->y);
    // Each glyph's quad is exactly its bitmap, on whole pixels: 1 texel to 1 pixel.
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(v[k].x, std::round(v[k].x));
      EXPECT_EQ(v[k].y, std::round(v[k].y));
    }
    EXPECT_EQ((v + 2)->x - v->x, (v + 2)->lx - v->lx);
    EXPECT_EQ((v + 2)->y - v->y, (v + 2)->ly - v->ly);
    EXPECT_GE(v->x, 199) << "the label is at 100 logical, 200 real pixels";
  }
  EXPECT_NEAR(tall_two / tall_one, 2.0f, 0.15f) << "glyphs drawn from a bitmap twice the size";
  EXPECT_EQ(list.pixel_width, 2560);
}

TEST_F(UiDraw, ShadowGoesUnderTheTextOffsetAndInItsOwnColour) {
  auto* label = add<eng::ui::Label>("ب");
  label->place(AnchorPreset::TopLeft, {100, 50}, {10, 10});
  label->set_color({1, 1, 1, 1});
  label->set_shadow({0, 0, 0, 0.8f}, {1, 1});
  ui.set_window({1920, 1080});
  const auto glyphs = quads(ui.frame(), ShapeKind::Glyph);
  // One letter gives two quads, the shadow first so that the text covers it.
  ASSERT_EQ(glyphs.size(), 2u);
  const Vertex& shadow = *glyphs[0];
  const Vertex& fill = *glyphs[1];
  EXPECT_EQ(fill.fill, 0xffffffffu);
  EXPECT_EQ(alpha_of(shadow), 204);
  EXPECT_EQ(red_of(shadow), 0);
  // One logical pixel right and down is 1.5 real pixels, rounded as the glyph grid allows.
  EXPECT_NEAR(shadow.x - fill.x, 1.5f, 0.5f);
  // Both quads sit on whole pixels, so the gap is 1 or 2, each within 0.5 of 1.5.
  EXPECT_NEAR(shadow.y - fill.y, 1.5f, 0.5f);
}

TEST_F(UiDraw, FlatStylesBecomeRoundedBoxesOnWholePixels) {
  eng::ui::FlatStyle s;
  s.bg = {0.09f, 0.07f, 0.05f, 0.92f};
  s.corner_radius = 10;
  s.border_color = {0.85f, 0.72f, 0.36f, 1};
  s.border_width = 2;
  auto* panel = add<eng::ui::Panel>(s);
  panel->place(AnchorPreset::TopRight, {418, 100}, {12, 12});
  ui.set_window({1920, 1080});
  const auto boxes = quads(ui.frame(), ShapeKind::Box);
  ASSERT_EQ(boxes.size(), 1u);
  const Vertex& v = *boxes[0];
  // params holds half width, half height, radius and border width in real pixels: at scale 1.5 the
  // half width is 313.5.
  EXPECT_FLOAT_EQ(v.params[0] * 2, 627);  // 418 × 1.5
  EXPECT_FLOAT_EQ(v.params[1] * 2, 150);
  EXPECT_FLOAT_EQ(v.params[2], 15);  // radius
  EXPECT_FLOAT_EQ(v.params[3], 3);   // border
  // The margin of 12 is 18 real pixels, so the box starts at 1275 and its quad at 1274.
  EXPECT_FLOAT_EQ(v.x, 1920 - 18 - 627 - 1) << "one pixel of fringe for the smoothed edge";
}

TEST_F(UiDraw, ArcsAndRingsAndLinesFromCustomDrawing) {
  auto* pad = add<eng::ui::DrawControl>([](eng::ui::Canvas& c, Vec2 size) {
    c.draw_circle(size * 0.5f, 42, {1, 1, 1, 0.55f});
    c.draw_ring(size * 0.5f, 110, 2, {1, 1, 1, 0.6f});
    c.draw_arc(size * 0.5f, 60, 0, 3.14159f, 4, {1, 0.8f, 0.3f, 1});
    c.draw_line({0, 0}, {100, 0}, {1, 1, 1, 1}, 2);
    c.draw_string({10, 30}, "الكهف", 16, {0.9f, 0.85f, 0.7f, 1});
  });
  pad->place(AnchorPreset::TopLeft, {300, 300});
  const DrawList& list = ui.frame();
  const auto boxes = quads(list, ShapeKind::Box);
  const auto arcs = quads(list, ShapeKind::Arc);
  // The disc, the ring and the line are boxes, in call order; only the arc has its own kind.
  ASSERT_EQ(boxes.size(), 3u);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_FLOAT_EQ(boxes[0]->params[2], 42) << "a disc is a box rounded all the way";
  // The stroke, 2 wide, is centred on radius 110, so it spans 109 to 111 and the box is rounded at
  // its outer edge.
  EXPECT_FLOAT_EQ(boxes[1]->params[2], 111);
  EXPECT_FLOAT_EQ(boxes[1]->params[3], 2);
  EXPECT_EQ(boxes[1]->fill, 0u) << "a ring has no fill";
  EXPECT_FLOAT_EQ(arcs[0]->params[0], 60);
  EXPECT_NEAR(arcs[0]->params[3], 0, 1e-4f) << "half the sweep of half a turn: cos 90°";
  // A lower bound, since shaping may join letters into fewer glyphs than the five typed.
  EXPECT_GT(quads(list, ShapeKind::Glyph).size(), 2u);
}

}  // namespace
