// The modal and its screens: opening and closing, the click of show_dialog, buttons that go at
// the end of the frame, the texts of the bag, notebook, settings, pause and ending screens, and a
// long notebook that scrolls while its button stays on screen.
#include "engine/platform/files.h"
#include "engine/text/text_layout.h"
#include "game/assets.h"
#include "game/hud/hud_fixture.h"
#include "game/session/story.h"

namespace hud_test {
namespace {

// Opens each screen through the HUD, presses its buttons with simulated fingers, and reads the
// outcome back from the widget tree and from what the fixture records: blocking changes, menu
// actions, toasts and played sounds. Opening a screen over another swaps the content of one shared
// modal, so most tests chain screens without closing. Two steps matter in that chain: rectangles
// are read after update_layout(), and replaced buttons leave the tree only after frame().
class HudScreens : public HudFixture {
 protected:
  std::string body() const { return hud->modal_body(); }
  std::string title() const { return hud->modal_title(); }
};

TEST_F(HudScreens, ModalIsAFramedCentredDialogOverABackdropThatTakesEveryTouch) {
  hud->show_dialog("لوح", "نص");
  ui.update_layout();
  EXPECT_TRUE(hud->modal_visible());
  // The logical window is 1280 × 720, so its centre is (640, 360).
  const eng::ui::Rect dialog = widget("frame")->global_rect();
  EXPECT_GE(dialog.size.x, 760);
  EXPECT_NEAR(dialog.center().x, 640, 0.5f);
  EXPECT_NEAR(dialog.center().y, 360, 0.5f);
  auto* text = widget<eng::ui::RichTextLabel>("body");
  EXPECT_GE(text->size().x, 700);
  EXPECT_GE(text->size().y, 240);
  EXPECT_FLOAT_EQ(widget<eng::ui::Label>("title")->font_size(), 30);
  EXPECT_FLOAT_EQ(text->font_size(), 21);
  auto* done = button("تم");
  ASSERT_NE(done, nullptr);
  EXPECT_GE(done->size().x, 150);
  EXPECT_GE(done->size().y, 54);
  EXPECT_FLOAT_EQ(done->global_rect().center().x, 640) << "the row is centred";

  // The menu row and the look rest while it is open.
  tap("حقيبة");
  // Finger 2 lands inside the dialog, on no button: a frame at least 760 wide around x = 640
  // reaches x = 1020. On the open screen such a press would become the look finger; here
  // look_index has to stay at -1.
  down({1000, 300}, 2);
  EXPECT_EQ(touch->look_index, -1);
  up({1000, 300}, 2);
  EXPECT_TRUE(actions.empty());
}

TEST_F(HudScreens, OnlyShowDialogClicksAndAnEmptyListGivesOneClosingButton) {
  hud->show_dialog_buttons("قرمنديس", "اختر طريقة البدء.", {});
  EXPECT_EQ(dialog_buttons(), (Strings{"تم"}));
  EXPECT_TRUE(sounds().empty());
  ASSERT_TRUE(tap("تم"));
  EXPECT_FALSE(hud->modal_visible());
  // One entry for each change: true when play is blocked, false when it is freed.
  EXPECT_EQ(blocking_events, (std::vector<bool>{true, false}));

  // Six screens in a row, each opened over the last, and the audio device must still have recorded
  // nothing. That also makes the click checked below the first play of the test.
  hud->open_inventory();
  hud->open_notebook();
  hud->open_settings();
  hud->open_pause();
  hud->show_ending("نهاية", "نص");
  hud->open_map();
  EXPECT_TRUE(sounds().empty());

  hud->show_dialog("لوح", "نص");
  ASSERT_EQ(device_.plays.size(), 1u);
  EXPECT_EQ(eng::RecordingAudioDevice::stem(device_.plays[0]), "click");
  EXPECT_FLOAT_EQ(device_.plays[0].pitch, 1.0f);
  EXPECT_FLOAT_EQ(device_.plays[0].gain_db, -10.0f);
}

TEST_F(HudScreens, OpeningWhileOpenReplacesEverythingAndOneCloseReturnsToPlay) {
  int first = 0;
  hud->show_dialog_buttons("أ", "الأول", {{"واحد", [&] { ++first; }}, {"اثنان", [] {}}});
  hud->show_dialog_buttons("ب", "الثاني", {{"ثلاثة", [] {}}});
  EXPECT_EQ(title(), "ب");
  EXPECT_EQ(body(), "الثاني");
  EXPECT_EQ(dialog_buttons(), (Strings{"ثلاثة"}));
  // One new button plus the two replaced ones, which are still in the tree but can no longer be
  // tapped.
  EXPECT_EQ(widget("buttons")->child_count(), 3u) << "the old buttons go at the end of the frame";
  EXPECT_FALSE(tap("واحد"));
  frame();
  EXPECT_EQ(widget("buttons")->child_count(), 1u);
  // Replacing the content of an open modal reports no second blocking; play was already held.
  EXPECT_EQ(blocking_events, (std::vector<bool>{true}));
  hud->close_modal();
  EXPECT_FALSE(hud->modal_visible());
  EXPECT_EQ(blocking_events, (std::vector<bool>{true, false}));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(title(), "ب") << "the content stays until the next opening";
}

TEST_F(HudScreens, ButtonsStandRightToLeftAndAnActionMayOpenAnotherScreen) {
  hud->open_pause();
  EXPECT_EQ(title(), "إيقاف مؤقت");
  EXPECT_EQ(dialog_buttons(), (Strings{"استكمال", "حفظ اللعبة", "الإعدادات", "القائمة الرئيسية"}));
  ui.update_layout();
  // Starts far beyond any screen edge so that the first button passes; after that, each button's
  // right edge must lie left of its predecessor's left edge.
  float left = 1e9f;
  for (const auto& c : widget("buttons")->children()) {
    auto* b = static_cast<eng::ui::Button*>(c.get());
    EXPECT_LT(b->global_rect().right(), left) << b->text() << " stands left of the one before it";
    left = b->global_rect().left();
  }
  // The focus starts on the first, at the right end, and the left arrow walks on in reading order.
  Strings order;
  // Down brings the focus into the row, on the first button; the three Left presses then visit the
  // other three.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(hud->navigate(i == 0 ? eng::ui::NavKey::Down : eng::ui::NavKey::Left));
    order.push_back(hud->focused_text());
  }
  EXPECT_EQ(order, dialog_buttons());
  EXPECT_FALSE(hud->navigate(eng::ui::NavKey::Left)) << "nothing beyond the last";

  ASSERT_TRUE(tap("الإعدادات"));  // its own button is removed at the end of this frame
  EXPECT_EQ(title(), "الإعدادات");
  EXPECT_EQ(dialog_buttons(), (Strings{"إغلاق"}));
  frame();
  ASSERT_TRUE(tap("إغلاق"));
  EXPECT_FALSE(hud->modal_visible());
  // Pause, then settings, then closing gives a single pair, since the settings took over a modal
  // that was already open.
  EXPECT_EQ(blocking_events, (std::vector<bool>{true, false}));

  hud->open_pause();
  ASSERT_TRUE(tap("القائمة الرئيسية"));
  EXPECT_EQ(actions, (Strings{"main_menu"}));
  hud->show_ending("نهاية المرحلة الأولى", "نص");
  EXPECT_EQ(dialog_buttons(), (Strings{"العودة للقائمة الرئيسية", "استكمال الاستكشاف"}));
  ASSERT_TRUE(tap("العودة للقائمة الرئيسية"));
  EXPECT_EQ(actions, (Strings{"main_menu", "main_menu"}));
  // This tap can only succeed because the main menu button reported its action and left the ending
  // open.
  ASSERT_TRUE(tap("استكمال الاستكشاف"));
  EXPECT_FALSE(hud->modal_visible());
}

TEST_F(HudScreens, InventoryListsEntriesInOrderWithCountsAboveOne) {
  hud->open_inventory();
  EXPECT_EQ(title(), "الحقيبة");
  EXPECT_EQ(body(), "[center]الحقيبة فارغة حتى الآن.[/center]");
  game_->add_item("bronze_key", "المفتاح البرونزي");
  game_->add_item("seal_a", "ختم الشمس", 3);
  // Opened again over the empty bag, the screen shows the items added since. A single key carries
  // no count, while three seals get (×٣).
  hud->open_inventory();
  EXPECT_EQ(body(),
            "[color=#d9b45a]•[/color] المفتاح البرونزي\n"
            "[color=#d9b45a]•[/color] ختم الشمس  (×٣)\n");
  EXPECT_EQ(widget<eng::ui::RichTextLabel>("body")->plain_text(),
            "• المفتاح البرونزي\n• ختم الشمس  (×٣)\n");
  EXPECT_EQ(dialog_buttons(), (Strings{"تم"}));
}

TEST_F(HudScreens, NotebookAndSettingsTexts) {
  hud->open_notebook();
  EXPECT_EQ(title(), "دفتر الأدلة");
  EXPECT_EQ(body(), "[center]الدفتر فارغ. اقرأ النقوش واللوحات الحجرية لتسجّل الأدلة.[/center]");
  game_->add_note("لوح الترتيب", "[b]اثنان[/b] ثم أربعة.");
  game_->add_note("لغز الأشعة", "الشعاع.");
  hud->open_notebook();
  // A note's own markup goes into the body as it is, so [b] inside a note still works. Each note
  // ends with a blank line, the last one included.
  EXPECT_EQ(body(),
            "[color=#d9b45a][b]لوح الترتيب[/b][/color]\n[b]اثنان[/b] ثم أربعة.\n\n"
            "[color=#d9b45a][b]لغز الأشعة[/b][/color]\nالشعاع.\n\n");

  hud->open_settings();
  EXPECT_EQ(title(), "الإعدادات");
  EXPECT_EQ(
      body(),
      "[b]الصوت[/b]: اضبط مستوى الصوت العام من الشريط أدناه.\n"
      "[b]الظلال[/b]: تؤثر على الأداء على الهواتف المتوسطة.\n"
      "[b]الحساسية[/b]: سرعة دوران الكاميرا بالسحب.\n"
      "[b]اللغة[/b]: العربية (الإنجليزية في تحديث قادم).\n"
      "\n"
      "التحكم: عصا التحكم يسار الشاشة للحركة، اسحب بأي مكان آخر لتدوير الكاميرا، وأزرار (قفز / جري / "
      "تفاعل) يمين الشاشة.");
  EXPECT_EQ(dialog_buttons(), (Strings{"إغلاق"}));
}

TEST_F(HudScreens, PauseShowsProgressInArabicIndicDigitsAndReportsTheSave) {
  hud->open_pause();
  EXPECT_EQ(body(), "المستوى: ١   |   الخبرة: ٠\nألغاز محلولة: ٠ من ١٠\nالمكان: القرية المنسية");

  game_->solve("plates", "ألواح", 60);
  game_->solve("mirror", "أشعة", 150);
  game_->set_area("كهف المفتاح");
  hud->open_pause();
  // 60 + 150 gives the 210 points shown, which is enough for level 2.
  EXPECT_EQ(body(), "المستوى: ٢   |   الخبرة: ٢١٠\nألغاز محلولة: ٢ من ١٠\nالمكان: كهف المفتاح");

  // Toasts are counted from here, so any raised by the solving above do not disturb the indices
  // below.
  const std::size_t before = hud->toasts().size();
  ASSERT_TRUE(tap("حفظ اللعبة"));
  EXPECT_FALSE(hud->modal_visible());
  EXPECT_TRUE(game_->has_save);
  // Makes the next save fail on writing. The switch lives outside the fixture, so it is set back
  // to -1 right after the tap.
  eng::platform::testing::fail_writes_after(0);
  hud->open_pause();
  ASSERT_TRUE(tap("حفظ اللعبة"));
  eng::platform::testing::fail_writes_after(-1);
  const Strings t = hud->toasts();
  ASSERT_EQ(t.size(), before + 2);
  EXPECT_EQ(t[before], "تم الحفظ");
  EXPECT_EQ(t[before + 1], "تعذر الحفظ");

  // The session may hold the save back.
  hud->pause_save = [] { return false; };
  hud->open_pause();
  ASSERT_TRUE(tap("حفظ اللعبة"));
  // Writing works again by now, so this failure toast comes from the hook's refusal alone.
  EXPECT_EQ(hud->toasts().back(), "تعذر الحفظ");
}

TEST_F(HudScreens, ALongNotebookScrollsInsideTheFrameAndItsButtonStaysOnScreen) {
  for (int i = 0; i < 17; ++i)
    game_->add_note(
        "لوح رقم " + std::to_string(i + 1),
        "نص طويل يصف ما نقش على الحجر ويذكر الترتيب الصحيح للألواح والرموز، ثم يعيد التذكير به.");
  hud->open_notebook();
  ui.update_layout();
  const eng::ui::Rect frame_rect = widget("frame")->global_rect();
  EXPECT_GE(frame_rect.top(), 0);
  EXPECT_LE(frame_rect.bottom(), 720);
  eng::ui::Button* done = button("تم");
  ASSERT_NE(done, nullptr);
  EXPECT_LE(done->global_rect().bottom(), 720);
  auto* scroll = widget<eng::ui::ScrollBox>("scroll");
  // Also leaves room for the drag of 250 below, which would otherwise stop early at the end of the
  // text.
  ASSERT_GT(scroll->max_scroll(), 500) << "the body is much taller than its frame";

  // Dragging the text up scrolls it; the button does not move.
  const Vec2 button_at = done->global_rect().center();
  const Vec2 on_text = scroll->global_rect().center();
  down(on_text, 0);
  move(on_text - Vec2(0, 100), 0);
  // Offsets count from the press, not from the previous move: the finger ends 250 above its start,
  // and the text must have scrolled by exactly that.
  move(on_text - Vec2(0, 250), 0);
  up(on_text - Vec2(0, 250), 0);
  EXPECT_FLOAT_EQ(scroll->scroll(), 250);
  ui.update_layout();
  EXPECT_EQ(done->global_rect().center(), button_at);
  ASSERT_TRUE(tap("تم"));
  EXPECT_FALSE(hud->modal_visible());

  // The next opening starts at the top.
  hud->open_notebook();
  ui.update_layout();
  // The same ScrollBox serves every opening, so the 250 from before would still be there if
  // opening did not reset it.
  EXPECT_FLOAT_EQ(scroll->scroll(), 0);

  // On a taller screen the body gets the room.
  ui.set_window({1280, 1000});
  ui.update_layout();
  EXPECT_LE(widget("frame")->global_rect().bottom(), 1000);
  EXPECT_GT(scroll->size().y, 700);
}

}  // namespace
// The settings' names and the About lead-ins, marked bold, are laid out in the game font's bold
// cut, which the build lays beside the regular one; the rest of each body in the regular face.
TEST_F(HudScreens, BoldMarkupInTheDialogsIsDrawnInTheBoldCut) {
  EXPECT_TRUE(fs::is_regular_file(eng::platform::asset_dir() / game::BOLD_FONT_FILE));
  auto* body = widget<eng::ui::RichTextLabel>("body");
  ASSERT_NE(body, nullptr);
  for (const std::string& name : {std::string("settings"), std::string("about")}) {
    SCOPED_TRACE(name);
    if (name == "settings")
      hud->open_settings();
    else
      hud->show_dialog("قرمنديس", game::story::about_body());
    frame();
    const eng::ui::TextBlock& block = body->text_block();
    ASSERT_TRUE(block.font() && block.font()->has_bold_face());
    // The bold cut is the last face of the font, so its index is one less than the face count.
    const auto bold_face = std::uint8_t(block.font()->face_count() - 1);
    eng::TextStyle style;
    style.size = block.size();
    // With emboldening off in the base style, bold can come only from the spans of the block's own
    // markup.
    style.synthetic_bold = false;
    const eng::TextLayout layout =
        eng::layout_text(*block.font(), block.plain(), style, {}, block.spans());
    int bold = 0, regular = 0;
    for (const eng::LaidGlyph& g : layout.glyphs) {
      // Checks both directions: a bold glyph must use the bold face, and a regular glyph must not.
      EXPECT_EQ(g.face == bold_face, g.bold) << g.cluster;
      (g.bold ? bold : regular)++;
    }
    // Without these counts the loop above would also pass on an empty layout, or on one where
    // everything is bold or nothing is.
    EXPECT_GT(bold, 8);
    EXPECT_GT(regular, bold);
  }
}

}  // namespace hud_test
