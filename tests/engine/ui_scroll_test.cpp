// The scroll box: it fits its content up to a height, scrolls by dragging (also from a button
// inside it) and by the wheel, keeps the offset within the content, and cuts off what lies outside.
#include "ui_fixture.h"

namespace {

using eng::ui::AnchorPreset;
using eng::ui::Vec2;

class UiScroll : public UiFixture {
 protected:
  void SetUp() override {
    box = add<eng::ui::ScrollBox>();
    box->place(AnchorPreset::TopLeft, {700, 0}, {100, 100});
    box->set_max_height(440);
    column = box->add<eng::ui::VStack>();
    column->set_separation(0);
  }
  void fill(int items, float height = 50) {
    for (int i = 0; i < items; ++i) {
      auto* item = column->add<eng::ui::Control>();
      item->set_min_size({0, height});
      item->set_touch_filter(eng::ui::TouchFilter::Ignore);
    }
  }
  eng::ui::ScrollBox* box = nullptr;
  eng::ui::VStack* column = nullptr;
};

TEST_F(UiScroll, FitsShortContentAndScrollsLongContentWithinItsEnds) {
  fill(3);
  layout();
  EXPECT_FLOAT_EQ(box->size().y, 150) << "short: as tall as its content";
  EXPECT_FLOAT_EQ(box->max_scroll(), 0);
  down({200, 150});
  move({200, 50});
  up({200, 50});
  EXPECT_FLOAT_EQ(box->scroll(), 0) << "nothing to scroll";

  fill(14);  // 17 items of 50: 850 tall
  layout();
  EXPECT_FLOAT_EQ(box->size().y, 440);
  EXPECT_FLOAT_EQ(box->max_scroll(), 410);
  struct Case {
    float set, want;
  };
  for (Case c : {Case{-50, 0}, Case{100, 100}, Case{1e6f, 410}}) {
    box->set_scroll(c.set);
    layout();
    EXPECT_FLOAT_EQ(box->scroll(), c.want);
    EXPECT_FLOAT_EQ(column->global_position().y, 100 - c.want);
  }

  // Dragging up by 120 scrolls 120 further down the content, no further than the end.
  box->set_scroll(0);
  down({300, 400});
  move({300, 350});
  move({300, 280});
  EXPECT_FLOAT_EQ(box->scroll(), 120);
  move({300, -400});
  EXPECT_FLOAT_EQ(box->scroll(), 410);
  up({300, -400});

  ui.wheel({300, 300}, 2);  // toward the top
  layout();
  EXPECT_FLOAT_EQ(box->scroll(), 410 - 2 * eng::ui::ScrollBox::WHEEL_STEP);
}

TEST_F(UiScroll, ADragThatBeganOnAButtonScrollsAndTheButtonDoesNotAct) {
  fill(4);
  auto* button = column->add<eng::ui::Button>("تم");
  button->set_min_size({150, 54});
  fill(10);
  int acted = 0;
  auto conn = button->pressed.connect([&] { ++acted; });
  layout();
  const Vec2 on = button->global_rect().center();

  // A small wobble is still a tap.
  down(on);
  move(on + Vec2(0, 4));
  up(on + Vec2(0, 4));
  EXPECT_EQ(acted, 1);
  EXPECT_FLOAT_EQ(box->scroll(), 0);

  down(on);
  move(on - Vec2(0, 30));
  EXPECT_EQ(ui.finger_holder(0), box);
  EXPECT_FALSE(button->is_held());
  EXPECT_FLOAT_EQ(box->scroll(), 30);
  up(on - Vec2(0, 30));
  EXPECT_EQ(acted, 1);
}

TEST_F(UiScroll, ContentOutsideTheFrameIsCutOff) {
  for (int i = 0; i < 17; ++i) {
    auto* row = column->add<eng::ui::ColorRect>(eng::ui::Color{1, 1, 1, 1});
    row->set_min_size({0, 50});
  }
  const eng::ui::DrawList& list = ui.frame();
  ASSERT_EQ(list.commands.size(), 2u) << "the clipped rows, then the indicator over them";
  const auto& cmd = list.commands[0];
  EXPECT_TRUE(cmd.clipped);
  EXPECT_FALSE(list.commands[1].clipped);
  EXPECT_EQ(cmd.clip, (eng::ui::ClipRect{100, 100, 700, 440}));
  EXPECT_EQ(cmd.index_count, 9u * 6) << "rows below the frame are not even sent";
  EXPECT_EQ(list.commands[1].index_count, 6u);
  // Hidden rows are not offered touches either.
  EXPECT_EQ(ui.control_at({300, 600}), nullptr);
  EXPECT_NE(ui.control_at({300, 500}), nullptr);
}

}  // namespace
