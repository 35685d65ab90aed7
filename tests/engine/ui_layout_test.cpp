// Layout: the logical window, anchors and offsets, minimum sizes, stacks, centring, margins, text
// that wraps, resize notifications, and layout kept until something changes.
#include <cmath>

#include "ui_fixture.h"

namespace {

using eng::ui::AnchorPreset;
using eng::ui::Control;
using eng::ui::Rect;
using eng::ui::Vec2;

void expect_rect(const Rect& r, Rect want) {
  EXPECT_NEAR(r.pos.x, want.pos.x, 0.01f);
  EXPECT_NEAR(r.pos.y, want.pos.y, 0.01f);
  EXPECT_NEAR(r.size.x, want.size.x, 0.01f);
  EXPECT_NEAR(r.size.y, want.size.y, 0.01f);
}

class UiLayout : public UiFixture {};

TEST_F(UiLayout, LogicalSpaceScalesTheConstrainingSideAndWidensTheOther) {
  struct Case {
    Vec2 window;
    Vec2 logical;
    float scale;
  };
  const Case cases[] = {
      {{1280, 720}, {1280, 720}, 1.0f},           {{1920, 1080}, {1280, 720}, 1.5f},
      {{2400, 1080}, {1600, 720}, 1.5f},           // a wide phone: more room to the sides
      {{1080, 2400}, {1280, 2844.44f}, 0.84375f},  // portrait: more room below
      {{1024, 768}, {1280, 960}, 0.8f},
  };
  auto* corner = add<Control>("corner");
  corner->place(AnchorPreset::BottomRight, {132, 132}, {40, 40});
  int resized = 0;
  Vec2 told{0, 0};
  auto conn = ui.viewport_resized.connect([&](Vec2 s) {
    ++resized;
    told = s;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y);
    ui.set_window(c.window);
    layout();
    EXPECT_NEAR(ui.scale(), c.scale, 1e-4f);
    EXPECT_NEAR(ui.logical_size().x, c.logical.x, 0.01f);
    EXPECT_NEAR(ui.logical_size().y, c.logical.y, 0.01f);
    EXPECT_GE(ui.logical_size().x, 1280 - 0.01f);
    EXPECT_GE(ui.logical_size().y, 720 - 0.01f);
    // A bottom-right button keeps its distances to that corner.
    expect_rect(corner->global_rect(), {c.logical - Vec2(172, 172), {132, 132}});
  }
  EXPECT_NEAR(told.x, 1280, 0.01f);
  EXPECT_EQ(resized, 3) << "1280x720 is the starting size; 1920x1080 keeps the logical size";

  // A high-density screen: mouse points and framebuffer pixels differ, the layout does not.
  ui.set_window({1280, 720}, {2560, 1440});
  EXPECT_FLOAT_EQ(ui.scale(), 2.0f);
  EXPECT_EQ(ui.logical_size(), Vec2(1280, 720));
  EXPECT_EQ(ui.points_to_logical({640, 360}), Vec2(640, 360));
}

TEST_F(UiLayout, AnchorsOffsetsAndPresetsPlaceInTheParent) {
  struct Case {
    AnchorPreset preset;
    Vec2 size, margin;
    Rect want;
  };
  const Case cases[] = {
      {AnchorPreset::TopLeft, {220, 60}, {12, 12}, {{12, 12}, {220, 60}}},
      {AnchorPreset::TopRight, {418, 80}, {12, 12}, {{850, 12}, {418, 80}}},
      {AnchorPreset::BottomLeft, {100, 50}, {10, 20}, {{10, 650}, {100, 50}}},
      {AnchorPreset::CenterBottom, {520, 40}, {0, 130}, {{380, 550}, {520, 40}}},
      {AnchorPreset::CenterTop, {520, 0}, {0, 16}, {{380, 16}, {520, 0}}},
      {AnchorPreset::Center, {100, 100}, {0, 0}, {{590, 310}, {100, 100}}},
      {AnchorPreset::FullRect, {0, 0}, {0, 0}, {{0, 0}, {1280, 720}}},
      {AnchorPreset::TopWide, {0, 30}, {0, 5}, {{0, 5}, {1280, 30}}},
  };
  for (const Case& c : cases) {
    auto* ctl = add<Control>();
    ctl->place(c.preset, c.size, c.margin);
    layout();
    SCOPED_TRACE(int(c.preset));
    expect_rect(ctl->global_rect(), c.want);
  }

  // Raw anchors and offsets, nested: the child's anchors are fractions of its parent.
  auto* parent = add<Control>();
  parent->set_anchors(0.25f, 0.5f, 0.75f, 1.0f);
  parent->set_offsets(10, 0, -10, -20);
  auto* child = parent->add<Control>();
  child->set_anchors(0.5f, 0, 1, 0);
  child->set_offsets(0, 4, 0, 24);
  layout();
  expect_rect(parent->global_rect(), {{330, 360}, {620, 340}});
  expect_rect(child->rect(), {{310, 4}, {310, 20}});
  expect_rect(child->global_rect(), {{640, 364}, {310, 20}});
}

TEST_F(UiLayout, SafeAreaKeepsChosenControlsClearOfTheInsets) {
  // A phone held sideways at 915 × 412 points, 2.625 pixels a point: the logical space is
  // 1600 × 720, 1.75 logical pixels a point. A notch on the left, the home bar at the bottom.
  ui.set_window({915, 412}, {2401, 1081});
  const float k = ui.logical_size().y / 412;
  auto* full = add<Control>("full");
  full->set_anchor_preset(AnchorPreset::FullRect);
  auto* safe = add<Control>("safe");
  safe->set_anchor_preset(AnchorPreset::FullRect);
  safe->set_keep_to_safe_area(true);
  auto* corner = add<Control>("corner");
  corner->place(AnchorPreset::BottomRight, {100, 100}, {10, 10});
  corner->set_keep_to_safe_area(true);
  // Nested: a child of a control that already keeps clear loses nothing more; a child of a
  // full-window control that keeps clear does.
  auto* inner = safe->add<Control>("inner");
  inner->place(AnchorPreset::TopLeft, {50, 50}, {12, 12});
  inner->set_keep_to_safe_area(true);
  auto* nested = full->add<Control>("nested");
  nested->place(AnchorPreset::TopLeft, {50, 50}, {12, 12});
  nested->set_keep_to_safe_area(true);
  layout();
  const Vec2 logical = ui.logical_size();
  expect_rect(safe->global_rect(), {{0, 0}, logical});  // no insets yet

  ui.set_safe_insets({30, 0, 0, 20});
  layout();
  EXPECT_NEAR(ui.safe_insets().left, 30 * k, 0.01f);
  EXPECT_NEAR(ui.safe_insets().bottom, 20 * k, 0.01f);
  expect_rect(full->global_rect(), {{0, 0}, logical});
  expect_rect(safe->global_rect(), {{30 * k, 0}, logical - Vec2(30 * k, 20 * k)});
  expect_rect(corner->global_rect(), {logical - Vec2(110, 110 + 20 * k), {100, 100}});
  expect_rect(inner->global_rect(), {{30 * k + 12, 12}, {50, 50}});
  expect_rect(nested->global_rect(), {{30 * k + 12, 12}, {50, 50}});

  // The insets are kept in points: a larger interface keeps them the same on the screen.
  ui.set_interface_scale(1.5f);
  layout();
  EXPECT_NEAR(ui.safe_insets().left * ui.scale(), 30 * 2401.0f / 915, 0.01f);

  // What no screen has counts as nothing; insets wider than the window leave an empty area.
  ui.set_interface_scale(1);
  for (float bad : {-5.0f, NAN, INFINITY}) {
    ui.set_safe_insets({bad, bad, bad, bad});
    layout();
    expect_rect(safe->global_rect(), {{0, 0}, logical});
  }
  ui.set_safe_insets({600, 0, 600, 0});
  layout();
  EXPECT_EQ(ui.safe_rect().size.x, 0);
  EXPECT_GE(safe->global_rect().size.x, 0);
}

TEST_F(UiLayout, MinimumSizeGrowsAwayFromTheAnchoredEdges) {
  auto* right = add<Control>();
  right->place(AnchorPreset::TopRight, {418, 40}, {12, 12});
  right->set_min_size({500, 60});
  auto* bottom = add<Control>();
  bottom->place(AnchorPreset::CenterBottom, {520, 40}, {0, 130});
  bottom->set_min_size({600, 50});
  auto* left = add<Control>();
  left->place(AnchorPreset::TopLeft, {100, 20}, {12, 12});
  left->set_min_size({150, 0});
  layout();
  expect_rect(right->global_rect(), {{768, 12}, {500, 60}});    // right edge and top stay
  expect_rect(bottom->global_rect(), {{340, 540}, {600, 50}});  // centred across, bottom stays
  expect_rect(left->global_rect(), {{12, 12}, {150, 20}});
}

TEST_F(UiLayout, StacksPlaceChildrenApartAndShareSpareRoom) {
  auto* col = add<eng::ui::VStack>();
  col->place(AnchorPreset::TopLeft, {200, 300});
  col->set_separation(6);
  auto* a = col->add<Control>();
  a->set_min_size({120, 40});
  auto* b = col->add<Control>();
  b->set_min_size({80, 20});
  b->set_h_size(eng::ui::SizeMode::Center);
  auto* c = col->add<Control>();
  c->set_min_size({0, 10});
  layout();
  expect_rect(a->rect(), {{0, 0}, {200, 40}});   // fills the width
  expect_rect(b->rect(), {{60, 46}, {80, 20}});  // keeps its width, centred
  expect_rect(c->rect(), {{0, 72}, {200, 10}});
  EXPECT_EQ(col->minimum_size(), Vec2(120, 82));

  // A hidden child leaves no gap.
  b->hide();
  layout();
  expect_rect(c->rect(), {{0, 46}, {200, 10}});

  // A horizontal row, left to right, 8 apart; spare room goes to the child that expands.
  auto* row = add<eng::ui::HStack>();
  row->place(AnchorPreset::TopLeft, {0, 0}, {12, 96});
  row->set_separation(8);
  std::vector<Control*> buttons;
  for (int i = 0; i < 4; ++i) {
    buttons.push_back(row->add<Control>());
    buttons.back()->set_min_size({78, 46});
  }
  layout();
  expect_rect(row->global_rect(), {{12, 96}, {336, 46}});
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(buttons[i]->global_position().x, 12 + 86 * i);

  row->set_offsets(12, 96, 412, 150);
  buttons[1]->set_h_size(eng::ui::SizeMode::Fill, true);
  layout();
  EXPECT_FLOAT_EQ(buttons[1]->size().x, 78 + 64);
  EXPECT_FLOAT_EQ(buttons[3]->rect().pos.x, 400 - 78);

  // Without an expanding child the row can stand in the middle of its room.
  buttons[1]->set_h_size(eng::ui::SizeMode::Fill, false);
  row->set_alignment(eng::ui::StackAlign::Center);
  layout();
  EXPECT_FLOAT_EQ(buttons[0]->rect().pos.x, 32);

  // Right to left: the first child at the right end, the expander's share and the alignment
  // mirrored with it.
  row->set_right_to_left(true);
  row->set_alignment(eng::ui::StackAlign::Begin);
  layout();
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(buttons[i]->rect().right(), 400 - 86 * i);
  buttons[1]->set_h_size(eng::ui::SizeMode::Fill, true);
  layout();
  EXPECT_FLOAT_EQ(buttons[1]->rect().right(), 400 - 86);
  EXPECT_FLOAT_EQ(buttons[3]->rect().pos.x, 0);
}

TEST_F(UiLayout, PanelMarginsAndCentringContainer) {
  auto* centre = add<eng::ui::CenterBox>();
  centre->set_anchor_preset(AnchorPreset::FullRect);
  eng::ui::FlatStyle frame;
  frame.margins = {14, 8, 14, 8};
  auto* panel = centre->add<eng::ui::Panel>(frame);
  panel->set_min_size({760, 0});
  auto* inner = panel->add<eng::ui::VStack>();
  inner->set_separation(14);
  auto* title = inner->add<Control>();
  title->set_min_size({0, 40});
  auto* body = inner->add<Control>();
  body->set_min_size({700, 240});
  layout();
  // 40 + 14 + 240 inside, 8 above and below.
  expect_rect(panel->global_rect(), {{260, 205}, {760, 310}});
  expect_rect(inner->global_rect(), {{274, 213}, {732, 294}});
  expect_rect(body->global_rect(), {{274, 267}, {732, 240}});

  // The content grows: the panel grows with it and stays centred.
  body->set_min_size({900, 300});
  layout();
  expect_rect(panel->global_rect(), {{176, 175}, {928, 370}});
}

TEST_F(UiLayout, WrappedTextMakesItsContainerTallerWhenNarrower) {
  const std::string text =
      "تم العثور على مفتاح برونزي قديم في الصندوق الحجري عند طرف القرية المنسية";
  auto* panel = add<eng::ui::Panel>();
  panel->place(AnchorPreset::TopRight, {418, 0}, {12, 12});
  auto* label = panel->add<eng::ui::Label>(text);
  label->set_wrap(true);
  label->set_font_size(19);
  layout();
  const float line = label->text_layout().line_height;
  ASSERT_GT(line, 10);
  const std::size_t wide_lines = label->text_layout().lines.size();
  EXPECT_GE(wide_lines, 2u);
  EXPECT_FLOAT_EQ(panel->size().y, line * float(wide_lines));

  panel->place(AnchorPreset::TopRight, {160, 0}, {12, 12});
  layout();
  const std::size_t narrow_lines = label->text_layout().lines.size();
  EXPECT_GT(narrow_lines, wide_lines);
  EXPECT_FLOAT_EQ(panel->size().y, line * float(narrow_lines));
  for (const auto& l : label->text_layout().lines) EXPECT_LE(l.width, 160.01f);

  // A label that does not wrap needs its whole line.
  label->set_wrap(false);
  layout();
  EXPECT_GT(panel->size().x, 418);
  EXPECT_EQ(label->text_layout().lines.size(), 1u);
}

class CountingControl : public Control {
 public:
  using Control::Control;
  int layouts = 0;
  int resizes = 0;

 protected:
  void layout_children() override {
    ++layouts;
    Control::layout_children();
  }
  void on_resized() override { ++resizes; }
};

TEST_F(UiLayout, ResizeIsNotifiedAndLayoutIsKeptUntilSomethingChanges) {
  auto* full = add<CountingControl>();
  full->set_anchor_preset(AnchorPreset::FullRect);
  auto* label = full->add<eng::ui::Label>("المستوى 1");
  int signalled = 0;
  auto conn = full->resized.connect([&] { ++signalled; });

  const auto& first = ui.frame();
  const auto version = first.version;
  EXPECT_EQ(full->layouts, 1);
  EXPECT_EQ(signalled, 1);
  EXPECT_EQ(full->resizes, 1);

  // Nothing changed: no layout, no new draw list.
  ui.frame();
  ui.frame();
  EXPECT_EQ(full->layouts, 1);
  EXPECT_EQ(ui.frame().version, version);
  EXPECT_FALSE(ui.needs_redraw());

  // A colour change redraws without laying out; a text change lays out.
  label->set_color({1, 0, 0, 1});
  EXPECT_GT(ui.frame().version, version);
  EXPECT_EQ(full->layouts, 1);
  label->set_text("المستوى ٢");
  ui.frame();
  EXPECT_EQ(full->layouts, 2);
  EXPECT_EQ(signalled, 1) << "the same size is no resize";

  ui.set_window({2400, 1080});
  ui.frame();
  EXPECT_EQ(signalled, 2);
  EXPECT_EQ(full->size(), Vec2(1600, 720));
}

}  // namespace
