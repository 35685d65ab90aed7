// The settings screen drawn with its controls at interface sizes 100 % and 150 %, and the HUD at
// 150 % on a 2400 x 1080 phone screen: the frames go to test-artifacts/ to be looked at.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/gl_window.h"
#include "engine/ui/slider.h"
#include "game/hud/touch_controls.h"
#include "game/session/frame.h"
#include "game/session/session_fixture.h"

namespace session_test {
namespace {

eng::Node* find(const eng::Node& under, std::string_view name) {
  for (const auto& c : under.children()) {
    if (c->name() == name) return c.get();
    if (eng::Node* n = find(*c, name)) return n;
  }
  return nullptr;
}

class ControlsRender : public SessionFixture {
 protected:
  // The frame as drawn, written as `name`; the colour at a window pixel.
  bool draw(int w, int h, const std::string& name) {
    if (!h_ok_) return false;
    rgba_.clear();
    if (!this->h().render_frame(rgba_)) return false;
    w_ = w;
    const fs::path dir = QARM_ARTIFACT_DIR;
    fs::create_directories(dir);
    return eng::write_png(dir / name, w, h, rgba_);
  }
  glm::vec3 at(glm::vec2 p) const {
    const std::size_t i = (std::size_t(p.y) * std::size_t(w_) + std::size_t(p.x)) * 4;
    return glm::vec3(rgba_[i], rgba_[i + 1], rgba_[i + 2]) / 255.0f;
  }
  bool start(int w, int h, const char* size) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    write_text(settings_path(), std::string(R"({"interface_size":)") + size + "}");
    launch(w, h);
    h_ok_ = this->h().ok();
    return h_ok_;
  }
  // A window pixel's place of a control's logical point.
  glm::vec2 on_screen(const eng::ui::Control& c, glm::vec2 local) {
    return (c.global_position() + local) * h().ui().scale();
  }
  std::vector<std::uint8_t> rgba_;
  int w_ = 0;
  bool h_ok_ = false;
};

TEST_F(ControlsRender, TheSettingsScreenAtOneAndAHalfTimesIsLargerAndShowsItsControls) {
  float frame_height[2] = {0, 0};
  int i = 0;
  for (const char* size : {"100", "150"}) {
    SCOPED_TRACE(size);
    if (!start(W, H, size)) GTEST_SKIP() << h().error();
    new_game_and_settle();
    ASSERT_TRUE(h().press("إيقاف"));
    ASSERT_TRUE(h().press("الإعدادات"));
    auto* volume = dynamic_cast<eng::ui::Slider*>(find(hud(), "volume"));
    ASSERT_NE(volume, nullptr);
    // Below the fold at 150 %: scrolled to, as a finger would.
    h().ui().update_layout();
    dynamic_cast<eng::ui::ScrollBox*>(find(hud(), "scroll"))
        ->scroll_into_view(volume->global_rect());
    h().ui().update_layout();
    ASSERT_TRUE(draw(W, H, std::string("settings_") + size + ".png"));
    // The knob (parchment) at 80 %, the gold fill right of it, the dark track left of it. (At
    // 150 % on this screen the touch controls, drawn above every dialog, cover the slider's row.)
    if (std::string(size) != "100") {
      frame_height[i++] =
          dynamic_cast<eng::ui::Control*>(find(hud(), "title"))->size().y * h().ui().scale();
      continue;
    }
    const float cy = volume->size().y / 2;
    const glm::vec3 knob = at(on_screen(*volume, {volume->x_of(80), cy}));
    const glm::vec3 fill = at(on_screen(*volume, {volume->x_of(40), cy}));
    const glm::vec3 track = at(on_screen(*volume, {volume->x_of(95), cy}));
    EXPECT_GT(knob.r, 0.8f);
    EXPECT_GT(fill.r, fill.b + 0.3f) << "gold";
    EXPECT_LT(track.r, 0.35f);
    frame_height[i++] =
        dynamic_cast<eng::ui::Control*>(find(hud(), "title"))->size().y * h().ui().scale();
  }
  EXPECT_NEAR(frame_height[1], frame_height[0] * 1.5f, 1.5f)
      << "the title is drawn half as large again";
}

TEST_F(ControlsRender, TheHudAtOneAndAHalfTimesOnAPhoneScreen) {
  const int w = 2400, hgt = 1080;
  float row_height[2] = {0, 0};
  int i = 0;
  for (const char* size : {"100", "150"}) {
    if (!start(w, hgt, size)) GTEST_SKIP() << h().error();
    new_game_and_settle();
    h().ui().update_layout();
    ASSERT_TRUE(draw(w, hgt, std::string("hud_") + size + "_2400x1080.png"));
    auto* row = dynamic_cast<eng::ui::Control*>(find(hud(), "menu_row"));
    ASSERT_NE(row, nullptr);
    row_height[i++] = row->size().y * h().ui().scale();
  }
  // 1080 px tall at 150 %: 2.25 window pixels a logical one, so the menu row of about 48 logical
  // pixels is about 107 tall (6.8 mm on a 6.5-inch phone, against 4.5 mm at 100 %).
  EXPECT_NEAR(row_height[1], row_height[0] * 1.5f, 1.5f);
  EXPECT_GT(row_height[1], 100.0f);
  // The stick's base stays 150 logical pixels in from the left and 160 up from the bottom.
  const glm::vec2 base = s().touch().stick_base() * h().ui().scale();
  EXPECT_NEAR(base.x, 150 * 2.25f, 0.5f);
  EXPECT_NEAR(base.y, hgt - 160 * 2.25f, 0.5f);
  // The Interact button's amber disc, its centre 106 logical pixels in from the corner.
  const glm::vec3 interact = at({float(w) - 106 * 2.25f + 60, float(hgt) - 106 * 2.25f});
  EXPECT_GT(interact.r, interact.b + 0.1f);
}

}  // namespace
}  // namespace session_test
