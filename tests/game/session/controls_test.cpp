// The settings screen's controls taking effect at once and surviving a restart, stored values out
// of range, Escape and the gamepad's B and Start closing dialogs and pausing, and the keys moving a
// dialog's focus.
#include <cmath>
#include <string>

#include "engine/platform/haptics.h"
#include "engine/render/nodes.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/hud/hud.h"
#include "game/player/camera_rig.h"
#include "game/session/pad.h"
#include "game/session/session_fixture.h"
#include "game/state/settings.h"
#include "game/world/world.h"

namespace session_test {
namespace {

using eng::ui::TouchPhase;

const std::string PAUSE_TITLE = "إيقاف مؤقت";

class Controls : public SessionFixture {
 protected:
  template <class T>
  T* widget(std::string_view name) {
    return dynamic_cast<T*>(find(hud(), name));
  }
  static eng::Node* find(const eng::Node& under, std::string_view name) {
    for (const auto& c : under.children()) {
      if (c->name() == name) return c.get();
      if (eng::Node* n = find(*c, name)) return n;
    }
    return nullptr;
  }
  void open_settings() {
    ASSERT_TRUE(h().press("إيقاف"));
    ASSERT_TRUE(h().press("الإعدادات"));
  }
  // The point of the slider's track where `value` lies, in overlay pixels.
  glm::vec2 on_slider(eng::ui::Slider& s, float value) {
    h().ui().update_layout();
    const eng::ui::Rect r = s.global_rect();
    return {r.pos.x + s.x_of(value), r.center().y};
  }
  void tap_centre(eng::ui::Control& c) {
    h().ui().update_layout();
    h().tap(c.global_rect().center());
  }
  // The settings' last rows lie below the fold at 100 %: scrolled to as a finger would.
  void scroll_to_end() {
    auto* scroll = widget<eng::ui::ScrollBox>("scroll");
    h().ui().update_layout();
    scroll->set_scroll(scroll->max_scroll());
    h().ui().update_layout();
  }
  // Scrolled until the named control shows, as a finger would scroll.
  void reveal(std::string_view name) {
    h().ui().update_layout();
    auto* c = widget<eng::ui::Control>(name);
    ASSERT_NE(c, nullptr) << name;
    widget<eng::ui::ScrollBox>("scroll")->scroll_into_view(c->global_rect());
    h().ui().update_layout();
  }
  eng::Json file() {
    const auto text = eng::platform::read_file(settings_path());
    const auto j = text ? eng::parse_json(*text) : std::nullopt;
    return j ? *j : eng::Json(nullptr);
  }
  std::string title() { return modal()["title"].get<std::string>(); }
};

TEST_F(Controls, EverySettingTakesEffectAtOnceIsWrittenAndSurvivesARestart) {
  write_text(settings_path(), R"({"lang":"ar"})");  // a key the game does not know stays
  launch();
  new_game_and_settle();
  open_settings();
  ASSERT_TRUE(hud().modal_visible());

  // Volume: heard while dragged, written once when the finger lifts.
  auto* volume = widget<eng::ui::Slider>("volume");
  ASSERT_NE(volume, nullptr);
  EXPECT_FLOAT_EQ(volume->value(), 80);
  ASSERT_TRUE(h().touch(TouchPhase::Down, 0, on_slider(*volume, 80)));
  ASSERT_TRUE(h().touch(TouchPhase::Move, 0, on_slider(*volume, 30)));
  h().frames(1);
  EXPECT_NEAR(h().device().master_gain_db, 20 * std::log10(0.3), 0.05);
  EXPECT_FALSE(file().contains("volume")) << "nothing written while the drag goes on";
  ASSERT_TRUE(
      h().touch(TouchPhase::Move, 0, on_slider(*volume, 0) + glm::vec2(40, 0)));  // past the end
  EXPECT_TRUE(h().device().master_muted);
  ASSERT_TRUE(h().touch(TouchPhase::Up, 0, on_slider(*volume, 0)));
  EXPECT_EQ(file()["volume"], eng::Json(0.0));
  EXPECT_EQ(file()["lang"], eng::Json("ar"));

  // Shadows and inverted look: toggles.
  tap_centre(*widget<eng::ui::Toggle>("shadows"));
  EXPECT_FALSE(s().world().sun->shadow);
  EXPECT_FALSE(h().state()["settings"]["shadows"].get<bool>());
  tap_centre(*widget<eng::ui::Toggle>("invert_y"));
  EXPECT_TRUE(s().camera().invert_y);

  // Sensitivity: the slider's range is the rig's; a look step follows it.
  auto* sens = widget<eng::ui::Slider>("sensitivity");
  EXPECT_FLOAT_EQ(sens->min_value(), game::SENSITIVITY_MIN);
  EXPECT_FLOAT_EQ(sens->max_value(), game::SENSITIVITY_MAX);
  h().drag(on_slider(*sens, 1.0f), on_slider(*sens, 2.0f));
  EXPECT_NEAR(s().camera().sensitivity, 2.0f, 0.051f);

  // Quality and interface size: choices.
  scroll_to_end();
  ASSERT_TRUE(h().press("منخفضة"));
  eng::Json st = h().state();
  EXPECT_EQ(st["settings"]["render_scale"], eng::Json(0.6));
  EXPECT_EQ(st["settings"]["shadow_map_size"], eng::Json(1024));
  EXPECT_EQ(st["settings"]["glow"], eng::Json(false)) << "low quality draws no glow";
  const float row_before = widget<eng::ui::Control>("root")->size().x;
  ASSERT_TRUE(h().press("١٥٠٪"));
  EXPECT_FLOAT_EQ(h().ui().interface_scale(), 1.5f);
  EXPECT_NEAR(h().ui().logical_size().y, 480, 0.01);
  h().ui().update_layout();
  EXPECT_NEAR(widget<eng::ui::Control>("root")->size().x, row_before / 1.5f, 0.5f)
      << "the HUD lays out in the smaller space";
  EXPECT_TRUE(hud().modal_visible()) << "the settings stay open, laid out anew";

  const eng::Json written = file();
  EXPECT_EQ(written["interface_size"], eng::Json(150));
  EXPECT_EQ(written["quality"], eng::Json(0));
  EXPECT_EQ(written["shadows"], eng::Json(false));
  EXPECT_EQ(written["invert_y"], eng::Json(true));
  EXPECT_EQ(written["lang"], eng::Json("ar"));

  // The next start applies what was stored.
  launch();
  EXPECT_TRUE(h().device().master_muted);
  EXPECT_FALSE(s().world().sun->shadow);
  EXPECT_TRUE(s().camera().invert_y);
  EXPECT_NEAR(s().camera().sensitivity, 2.0f, 0.051f);
  EXPECT_FLOAT_EQ(h().ui().interface_scale(), 1.5f);
  EXPECT_EQ(h().state()["settings"]["quality"], eng::Json(0));
}

// The interface's size is automatic unless the player picks one the screen holds; a picked size
// the window can no longer hold is drawn at the largest it can. The resolution follows the frame
// rate unless asked full, and the buzzes can be turned off.
TEST_F(Controls, InterfaceSizeResolutionAndBuzzesAreChosenOnTheSettingsScreen) {
  launch();
  h().ui().set_window({2400, 1080});
  new_game_and_settle();
  eng::Json st = h().state();
  EXPECT_TRUE(st["settings"]["interface_auto"]);
  EXPECT_EQ(st["ui"]["interface_sizes"], eng::Json({100, 125, 150, 175}));
  open_settings();
  reveal("interface_auto");
  EXPECT_TRUE(widget<eng::ui::Button>("interface_auto")->is_on());
  ASSERT_TRUE(h().press("١٧٥٪"));
  EXPECT_FLOAT_EQ(h().ui().interface_scale(), 1.75f);
  EXPECT_EQ(file()["interface_auto"], eng::Json(false));
  EXPECT_EQ(file()["interface_size"], eng::Json(175));
  h().ui().set_window({1280, 720});
  EXPECT_FLOAT_EQ(h().ui().interface_scale(), 1.5f) << "brought to the largest this window holds";
  EXPECT_EQ(h().state()["settings"]["interface_size"], eng::Json(150));
  h().ui().set_window({2400, 1080});
  EXPECT_FLOAT_EQ(h().ui().interface_scale(), 1.75f) << "the choice is kept";
  reveal("interface_auto");
  ASSERT_TRUE(h().press("تلقائي"));
  EXPECT_FLOAT_EQ(h().ui().interface_scale(), 1.0f);
  EXPECT_EQ(file()["interface_auto"], eng::Json(true));

  reveal("resolution_full");
  ASSERT_TRUE(h().press("كاملة"));
  EXPECT_EQ(file()["adaptive_resolution"], eng::Json(false));
  EXPECT_FALSE(h().state()["settings"]["adaptive_resolution"]);

  const int before = eng::platform::testing::haptic_ticks();
  ASSERT_TRUE(h().press("إغلاق"));
  EXPECT_EQ(eng::platform::testing::haptic_ticks(), before + 1) << "a buzz for a button";
  state().solve("plates", "لوح", 60);
  EXPECT_EQ(eng::platform::testing::haptic_ticks(), before + 2) << "and one for a solve";
  open_settings();
  reveal("haptics");
  auto* buzz = widget<eng::ui::Toggle>("haptics");
  ASSERT_NE(buzz, nullptr);
  EXPECT_TRUE(buzz->is_on());
  tap_centre(*buzz);
  EXPECT_EQ(file()["haptics"], eng::Json(false));
  const int off = eng::platform::testing::haptic_ticks();
  ASSERT_TRUE(h().press("إغلاق"));
  state().solve("push", "صندوق", 60);
  EXPECT_EQ(eng::platform::testing::haptic_ticks(), off) << "turned off: none";
}

TEST_F(Controls, StoredValuesOutOfRangeAreClampedAndWrongKindsGiveDefaults) {
  struct Case {
    const char* file;
    int quality, interface_size;
    float render_scale;
    bool glow;
  };
  for (const Case& c : {Case{R"({"quality":7,"interface_size":130})", 2, 125, 1.0f, true},
                        Case{R"({"quality":-1,"interface_size":999})", 0, 150, 0.6f, false},
                        Case{R"({"quality":"best","interface_size":"big"})", 1, 100, 1.0f, true},
                        Case{R"({"quality":0.6,"interface_size":10})", 1, 100, 1.0f, true}}) {
    SCOPED_TRACE(c.file);
    write_text(settings_path(), c.file);
    launch();
    const eng::Json st = h().state();
    EXPECT_EQ(st["settings"]["quality"], eng::Json(c.quality));
    EXPECT_EQ(st["settings"]["interface_size"], eng::Json(c.interface_size));
    EXPECT_NEAR(st["settings"]["render_scale"].get<double>(), c.render_scale, 1e-6);
    EXPECT_EQ(st["settings"]["glow"], eng::Json(c.glow));
    EXPECT_FLOAT_EQ(h().ui().interface_scale(), float(c.interface_size) / 100.0f);
    // The settings screen shows the value in effect; the file keeps what it held until a change.
    EXPECT_EQ(file()["quality"], eng::parse_json(c.file).value()["quality"]);
  }
}

TEST_F(Controls, EscapeAndTheGamepadCloseADialogThenPause) {
  launch();
  h().key("escape", true);
  EXPECT_EQ(title(), "قرمنديس") << "the main menu has nothing to close";
  ASSERT_TRUE(h().press(NEW_GAME));
  ASSERT_TRUE(hud().modal_visible());  // the intro
  h().key("escape", true);
  EXPECT_FALSE(hud().modal_visible());
  EXPECT_FALSE(player().frozen);

  struct Step {
    const char* how;  // a key, or a pad button
    bool pad;
    bool open_after;
  };
  for (const Step& st :
       {Step{"escape", false, true}, Step{"b", true, false}, Step{"start", true, true},
        Step{"start", true, false}, Step{"back", true, true}, Step{"escape", false, false}}) {
    SCOPED_TRACE(st.how);
    if (st.pad) {
      h().pad(st.how, true);
      h().pad(st.how, false);
    } else {
      h().key(st.how, true);
      h().key(st.how, false);
    }
    h().frames(1);
    EXPECT_EQ(hud().modal_visible(), st.open_after);
    if (st.open_after) {
      EXPECT_EQ(title(), PAUSE_TITLE);
    }
  }
  // The settings from the pause screen, and the map, close the same way.
  open_settings();
  h().key("escape", true);
  EXPECT_FALSE(hud().modal_visible());
  ASSERT_TRUE(h().press("خريطة"));
  ASSERT_NE(hud().map_canvas(), nullptr);
  h().pad("b", true);
  h().frames(1);
  EXPECT_FALSE(hud().modal_visible());
  EXPECT_EQ(hud().map_canvas(), nullptr);
}

TEST_F(Controls, KeysAndTheDpadMoveAVisibleFocusAndPressIt) {
  launch();
  new_game_and_settle();
  h().key("escape", true);  // pause
  EXPECT_EQ(h().state()["hud"]["focused"], eng::Json(nullptr));
  h().key("left", true);  // the first key shows the focus on the first button, at the right end
  EXPECT_EQ(h().state()["hud"]["focused"], eng::Json("استكمال"));
  h().key("left", true);  // and leftward the next, as the row reads
  EXPECT_EQ(h().state()["hud"]["focused"], eng::Json("حفظ اللعبة"));
  h().pad("dpad_left", true);
  h().pad("dpad_left", false);
  EXPECT_EQ(h().state()["hud"]["focused"], eng::Json("الإعدادات"));
  h().pad("a", true);  // opens the settings: their first setting takes the focus
  h().pad("a", false);
  EXPECT_EQ(title(), "الإعدادات");
  EXPECT_EQ(h().state()["hud"]["focused"], eng::Json("volume"));
  h().pad("dpad_left", true);  // right to left: left raises the volume
  EXPECT_NEAR(state().settings.at("volume").get<double>(), 0.85, 1e-9);
  EXPECT_EQ(file()["volume"], eng::Json(0.85)) << "a key step is written at once";
  h().pad_axis("left_y", 1.0f);  // a push down moves the focus once
  h().pad_axis("left_y", 0.9f);
  EXPECT_EQ(h().state()["hud"]["focused"], eng::Json("shadows"));
  h().pad_axis("left_y", 0.0f);
  h().key("enter", true);
  EXPECT_FALSE(s().world().sun->shadow);
  h().key("space", true);  // space presses in a dialog, it does not jump
  EXPECT_TRUE(s().world().sun->shadow);
  EXPECT_FALSE(player().jump_pressed);
}

}  // namespace
}  // namespace session_test
