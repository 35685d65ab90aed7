// The HUD frame: where the status widgets stand and what they show, the menu row's actions, the
// level and experience, the blocking flag, the toast column's timelines, the digit conversion and
// the markup bound for dialog bodies.
#include "engine/text/markup.h"
#include "game/hud/hud_fixture.h"
#include "game/hud/style.h"

namespace hud_test {
namespace {

class HudTest : public HudFixture {
 protected:
  std::vector<eng::ui::Control*> toast_panels() {
    std::vector<eng::ui::Control*> out;
    for (const auto& c : widget("toast_box")->children())
      if (auto* k = dynamic_cast<eng::ui::Control*>(c.get())) out.push_back(k);
    return out;
  }
  static std::string toast_text(eng::ui::Control* panel) {
    return static_cast<eng::ui::Label*>(panel->child(0))->text();
  }
};

TEST_F(HudTest, StatusWidgetsStartWithTheirTextsInTheirCorners) {
  EXPECT_EQ(hud->draw_index(), game::HUD::DRAW_INDEX);
  EXPECT_EQ(hud->area_text(), "القرية المنسية");
  EXPECT_EQ(hud->objective_text(), "ابحث عن مدخل الكهف شمال القرية");
  EXPECT_EQ(hud->level_text(), "المستوى 1");
  EXPECT_EQ(hud->prompt_text(), "");
  EXPECT_FALSE(hud->modal_visible());
  EXPECT_FALSE(hud->blocking);

  // Area and objective: top right, 12 in, a 418-wide column.
  auto* area = widget<eng::ui::Label>("area");
  auto* objective = widget<eng::ui::Label>("objective");
  const eng::ui::Rect area_panel =
      static_cast<eng::ui::Control*>(area->parent()->parent())->global_rect();
  EXPECT_FLOAT_EQ(area_panel.top(), 12);
  EXPECT_FLOAT_EQ(area_panel.right(), 1280 - 12);
  EXPECT_FLOAT_EQ(area->size().x, 418);
  EXPECT_FLOAT_EQ(objective->global_rect().top() - area->global_rect().bottom(), 6);
  EXPECT_FLOAT_EQ(area->font_size(), 20);
  EXPECT_EQ(area->color(), game::GOLD);
  EXPECT_EQ(objective->color(), game::PARCH);

  // Level: top left, a column at least 220 wide, the bar 190 × 10.
  auto* level = widget<eng::ui::Label>("level");
  const eng::ui::Rect level_panel =
      static_cast<eng::ui::Control*>(level->parent()->parent())->global_rect();
  EXPECT_EQ(level_panel.pos, Vec2(12, 12));
  EXPECT_GE(level->size().x, 220);
  EXPECT_EQ(widget("xp_bar")->size(), Vec2(190, 10));
  EXPECT_FLOAT_EQ(hud->xp_max(), 200);
  EXPECT_LT(level_panel.bottom(), 96) << "the menu row stands below the level panel";

  // The menu row: 12 from the left, 96 from the top, four buttons 8 apart, the first at the
  // right end as a right-to-left row reads.
  Strings texts;
  float left = -1;
  for (const auto& c : widget("menu_row")->children()) {
    auto* b = static_cast<eng::ui::Button*>(c.get());
    texts.push_back(b->text());
    EXPECT_GE(b->size().x, 78);
    EXPECT_GE(b->size().y, 46);
    EXPECT_FLOAT_EQ(b->font_size(), 18);
    if (left >= 0) {
      EXPECT_FLOAT_EQ(left - b->global_rect().right(), 8);
    }
    left = b->global_rect().left();
  }
  EXPECT_FLOAT_EQ(left, 12) << "the last button stands at the row's left end";
  EXPECT_EQ(texts, (Strings{"حقيبة", "دفتر", "خريطة", "إيقاف"}));
  EXPECT_EQ(widget("menu_row")->global_rect().pos, Vec2(12, 96));

  // The prompt: 520 × 40, centred, its top 170 above the bottom; the toast column 16 from the top.
  EXPECT_EQ(widget<eng::ui::Label>("prompt")->global_rect(),
            (eng::ui::Rect{{380, 550}, {520, 40}}));
  EXPECT_FLOAT_EQ(widget("toast_box")->global_rect().center().x, 640);
}

TEST_F(HudTest, ToastsStandClearOfTheObjectiveAndAboveAnOpenDialog) {
  auto* panel = static_cast<eng::ui::Control*>(widget("objective")->parent()->parent());
  auto clear = [&] {
    ui.update_layout();
    return widget("toast_box")->global_rect().top() - panel->global_rect().bottom();
  };
  EXPECT_GE(clear(), 8);
  // A longer objective makes the panel a line taller: the column moves down with it.
  const float one_line = panel->global_rect().bottom();
  hud->set_objective(
      "اقرأ النقوش الأربعة حول القرية، ثم عد إلى قفل الأرقام شرق الساحة وأدر عجلاته");
  ui.update_layout();
  ASSERT_GT(panel->global_rect().bottom(), one_line);
  EXPECT_GE(clear(), 8);
  // Where the screen is wide enough to pass beside the panel, the column stays at the top.
  ui.set_window({2400, 720});
  ui.update_layout();
  EXPECT_FLOAT_EQ(widget("toast_box")->global_rect().top(), 16);
  // On a phone's large interface the column would reach over the menu row: it goes beneath it.
  ui.set_window({2402, 1082});
  ui.set_interface_scale(1.75f);
  hud->toast("حصلت على: المفتاح البرونزي");
  ui.update_layout();
  EXPECT_GE(widget("toast_box")->global_rect().top(), widget("menu_row")->global_rect().bottom());
  ui.set_interface_scale(1);
  ui.set_window({2400, 720});
  ui.update_layout();

  // Raised while a dialog is open, a toast is drawn above the modal's backdrop.
  hud->show_dialog("نسخة ثانية", "نص");
  hud->toast("تحذير");
  const auto& kids = hud->children();
  auto index_of = [&](const eng::Node* n) {
    while (n->parent() != hud) n = n->parent();
    for (std::size_t i = 0; i < kids.size(); ++i)
      if (kids[i].get() == n) return i;
    return kids.size();
  };
  EXPECT_GT(index_of(widget("toast_box")), index_of(widget("modal")));
  EXPECT_LT(index_of(widget("toast_box")), index_of(touch)) << "beneath the touch controls";
}

TEST_F(HudTest, MenuRowRaisesItsActionsInOrder) {
  for (const char* text : {"حقيبة", "دفتر", "خريطة", "إيقاف"}) ASSERT_TRUE(tap(text)) << text;
  EXPECT_EQ(actions, (Strings{"inventory", "notes", "map", "pause"}));
}

// Escape and B press a dialog's button by its role, whatever its label says: the Close button,
// else the Cancel one; a dialog of named actions alone has nothing to close with.
TEST_F(HudTest, BackPressesTheCloseButtonElseTheCancelOneByRole) {
  using game::ButtonRole;
  Strings pressed;
  auto open = [&](std::vector<std::pair<const char*, ButtonRole>> buttons) {
    std::vector<game::DialogButton> list;
    for (const auto& [text, role] : buttons)
      list.push_back({text, [&pressed, t = std::string(text)] { pressed.push_back(t); }, role});
    hud->show_dialog_buttons("عنوان", "نص", std::move(list));
    frame();
  };
  open({{"تم", ButtonRole::Action}, {"ثانٍ", ButtonRole::Cancel}, {"أخير", ButtonRole::Close}});
  EXPECT_TRUE(hud->back());
  open({{"تم", ButtonRole::Confirm}, {"تراجع", ButtonRole::Cancel}});
  EXPECT_TRUE(hud->back());
  open({{"إغلاق", ButtonRole::Action}, {"استكمال", ButtonRole::Confirm}});
  EXPECT_FALSE(hud->back()) << "labels alone close nothing";
  EXPECT_EQ(pressed, (Strings{"أخير", "تراجع"}));
  // A plain dialog's own button is its Close.
  hud->show_dialog("عنوان", "نص");
  frame();
  EXPECT_TRUE(hud->back());
  EXPECT_FALSE(hud->modal_visible());
  EXPECT_FALSE(hud->back()) << "no dialog open";
}

TEST_F(HudTest, UpdateXpShowsTheLevelInArabicIndicDigitsAndTheProgressWithinIt) {
  struct Case {
    int xp, level;
    const char* label;
    float bar;
  };
  for (Case c : {Case{260, 2, "المستوى ٢", 60}, Case{400, 3, "المستوى ٣", 0},
                 Case{0, 1, "المستوى ١", 0}, Case{2199, 11, "المستوى ١١", 199}}) {
    hud->update_xp(c.xp, c.level);
    EXPECT_EQ(hud->level_text(), c.label);
    EXPECT_FLOAT_EQ(hud->xp_value(), c.bar);
  }
  hud->set_area("كهف المفتاح");
  hud->set_objective("ادخل الكهف");
  hud->set_prompt("[ اقرأ ]");
  EXPECT_EQ(hud->area_text(), "كهف المفتاح");
  EXPECT_EQ(hud->objective_text(), "ادخل الكهف");
  EXPECT_EQ(hud->prompt_text(), "[ اقرأ ]");
}

TEST_F(HudTest, SetBlockingRaisesOnlyOnAChange) {
  hud->set_blocking(false);
  hud->set_blocking(true);
  hud->set_blocking(true);
  EXPECT_TRUE(hud->blocking);
  hud->set_blocking(false);
  hud->set_blocking(false);
  EXPECT_EQ(blocking_events, (std::vector<bool>{true, false}));
}

TEST_F(HudTest, ToastsStackInOrderFadeAndLeaveEach3Point2SecondsAfterTheyCame) {
  hud->toast("أول");
  hud->toast("ثان");
  hud->toast("ثالث");
  ui.update_layout();
  auto t = toast_panels();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(toast_text(t[0]), "أول");
  EXPECT_EQ(toast_text(t[2]), "ثالث");
  const float top = widget("toast_box")->global_rect().top();
  EXPECT_FLOAT_EQ(t[0]->global_rect().top(), top);
  for (int i = 1; i < 3; ++i)
    EXPECT_FLOAT_EQ(t[i]->global_rect().top() - t[i - 1]->global_rect().bottom(), 4);
  auto* label = static_cast<eng::ui::Label*>(t[0]->child(0));
  EXPECT_GE(label->size().x, 500);
  EXPECT_FLOAT_EQ(label->font_size(), 19);

  frames_for(1.0);
  hud->toast("رابع");  // a second later, its own timeline; three at most: the oldest goes at once
  EXPECT_EQ(hud->toasts(), (Strings{"ثان", "ثالث", "رابع"}));
  EXPECT_FALSE(toast_panels()[0]->visible()) << "gone from sight at once";
  frame();  // removed at the end of the frame
  ASSERT_EQ(toast_panels().size(), 3u);
  EXPECT_FLOAT_EQ(toast_panels()[0]->global_rect().top(), top) << "the column closed up";
  frames_for(1.6 - 1.0 / 60);  // 2.6 s for the first three
  EXPECT_FLOAT_EQ(toast_panels()[0]->opacity(), 1.0f);
  frames_for(0.3);
  EXPECT_NEAR(toast_panels()[0]->opacity(), 0.5f, 0.02f) << "halfway through the fade";
  EXPECT_FLOAT_EQ(toast_panels()[2]->opacity(), 1.0f);
  frames_for(0.25);  // 3.15 s
  EXPECT_EQ(hud->toasts(), (Strings{"ثان", "ثالث", "رابع"}));
  frames_for(0.1);  // 3.25 s: the two left together, the fourth moved up
  t = toast_panels();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(toast_text(t[0]), "رابع");
  EXPECT_FLOAT_EQ(t[0]->global_rect().top(), top);
  frames_for(1.0);
  EXPECT_TRUE(toast_panels().empty());
  EXPECT_TRUE(hud->toasts().empty());
}

TEST_F(HudTest, ALongToastWrapsAndItsPanelGrowsDownward) {
  hud->toast("قصير");
  std::string long_text;
  for (int i = 0; i < 30; ++i) long_text += "كلمة طويلة ";
  hud->toast(long_text);
  ui.update_layout();
  const auto t = toast_panels();
  ASSERT_EQ(t.size(), 2u);
  auto* long_label = static_cast<eng::ui::Label*>(t[1]->child(0));
  EXPECT_GT(long_label->text_layout().lines.size(), 2u);
  EXPECT_GT(t[1]->size().y, 2.5f * t[0]->size().y);
  EXPECT_FLOAT_EQ(t[1]->global_rect().top() - t[0]->global_rect().bottom(), 4);
  EXPECT_FLOAT_EQ(t[1]->size().x, t[0]->size().x) << "the column keeps one width";
}

TEST_F(HudTest, ArabicNumKeepsEveryOtherCharacter) {
  struct Case {
    long long n;
    const char* want;
  };
  for (Case c : {Case{0, "٠"}, Case{200, "٢٠٠"}, Case{-15, "-١٥"}, Case{1234567890, "١٢٣٤٥٦٧٨٩٠"}})
    EXPECT_EQ(game::HUD::_arabic_num(c.n), c.want) << c.n;
}

TEST_F(HudTest, DialogMarkupKeepsOnlyTheThreeTagsWithinABoundedDepth) {
  const std::string wj = "\xE2\x81\xA0";
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"[b]ا[/b] [center]ب[/center] [color=#d9b45a]ج[/color]",
       "[b]ا[/b] [center]ب[/center] [color=#d9b45a]ج[/color]"},
      {"[i]x[/i] [color=#d9b45a80]y[/color] [color=red]z", "[" + wj + "i]x[" + wj + "/i] [" + wj +
                                                               "color=#d9b45a80]y[" + wj +
                                                               "/color] [" + wj + "color=red]z"},
      {"[/b]x [b", "[" + wj + "/b]x [b"},
      {"[[b]x]", "[[b]x]"},
  };
  for (const Case& c : cases) EXPECT_EQ(game::bound_markup(c.in), c.out) << c.in;

  // Nine nested openings: the ninth and its closer show as written; open spans run to the end.
  std::string deep;
  for (int i = 0; i < 9; ++i) deep += "[b]";
  deep += "x";
  const eng::RichText rich = eng::parse_markup(game::bound_markup(deep + "[/b]"));
  EXPECT_EQ(rich.text, "[" + wj + "b]x");
  EXPECT_EQ(rich.spans.size(), 8u);

  hud->show_dialog("t", std::string(3000, '[') + "[b]" + std::string(3000, 'a'));
  EXPECT_EQ(widget<eng::ui::RichTextLabel>("body")->plain_text().size(), 6000u);
}

}  // namespace
// The prompt stands on a dark plate as wide as its text and a margin, centred on it, shown only
// with a prompt; a tap on the plate is reported once, a tap beside it or with no prompt is not.
TEST_F(HudTest, ThePromptStandsOnAPlateThatATapUses) {
  int taps = 0;
  const eng::Connection counted = hud->prompt_tapped.connect([&] { ++taps; });
  auto* plate = widget<eng::ui::Panel>("prompt_plate");
  auto* label = widget<eng::ui::Label>("prompt");
  ASSERT_TRUE(plate && label);
  EXPECT_FALSE(plate->visible());
  // Beneath the text: drawn first, in the panels' dark colour with a gold rim.
  const auto& kids = plate->parent()->children();
  const auto index = [&](const eng::Node* n) {
    return std::find_if(kids.begin(), kids.end(), [n](const auto& c) { return c.get() == n; }) -
           kids.begin();
  };
  EXPECT_LT(index(plate), index(label));
  EXPECT_EQ(plate->style().bg, game::DARK);
  EXPECT_GT(plate->style().border_width, 0.0f);

  float short_width = 0;
  for (const std::string text : {"[ اقرأ ]", "[ افتح الصندوق ]"}) {
    SCOPED_TRACE(text);
    hud->set_prompt(text);
    frame();
    ASSERT_TRUE(plate->visible_in_tree());
    const eng::ui::Rect r = plate->global_rect();
    EXPECT_NEAR(r.center().x, label->global_rect().center().x, 0.5f);
    EXPECT_NEAR(r.center().y, label->global_rect().center().y, 0.5f);
    eng::ui::TextBlock probe;
    probe.set_text(text);
    probe.set_font(hud->font_bold, 22);
    EXPECT_NEAR(r.size.x, probe.natural_size().x + 2 * game::HUD::PROMPT_PLATE_MARGIN, 1.0f);
    EXPECT_GT(r.size.x, short_width);
    short_width = r.size.x;
    EXPECT_EQ(label->global_rect(), (eng::ui::Rect{{380, 550}, {520, 40}})) << "the text stays put";

    down(r.center());
    up(r.center());
    EXPECT_EQ(taps, 1);
    down({r.left() - 30, r.center().y});  // beside it, on the label's empty width
    up({r.left() - 30, r.center().y});
    down(r.center());  // pressed on it, lifted off it
    up({r.center().x, r.top() - 40});
    EXPECT_EQ(taps, 1);
    taps = 0;
  }
  const Vec2 centre = plate->global_rect().center();
  hud->set_prompt("");
  frame();
  EXPECT_FALSE(plate->visible());
  down(centre);
  up(centre);
  EXPECT_EQ(taps, 0);
}

}  // namespace hud_test
