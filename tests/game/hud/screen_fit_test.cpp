// Every screen at every interface size a window offers, on a desktop window, a wide one and a
// phone's browser page: the dialog fits the window or its body scrolls, and every control in it
// can be brought into view and is what a tap on its centre reaches. On the phone the default
// size gives every touch target 44 CSS pixels and the body text 2.5 mm.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/scroll_box.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/hud/interface_fit.h"
#include "game/player/interactable.h"
#include "game/session/session_fixture.h"
#include "game/session/story.h"

namespace session_test {
namespace {

struct Window {
  const char* name;
  int width, height;
  float pixel_ratio;  // 0: a desktop window
};
const Window WINDOWS[] = {{"1280x720", 1280, 720, 0},
                          {"2400x1080", 2400, 1080, 0},
                          {"phone 915x412 at 2.625", 2402, 1082, 2.625f}};

template <class F>
void each_control(eng::Node& n, F&& f) {
  if (auto* c = dynamic_cast<eng::ui::Control*>(&n)) {
    if (!c->visible() || c->is_queued_for_deletion()) return;
    f(*c);
  }
  for (const auto& child : n.children()) each_control(*child, f);
}

bool is_target(const eng::ui::Control& c) {
  return dynamic_cast<const eng::ui::Button*>(&c) || dynamic_cast<const eng::ui::Toggle*>(&c) ||
         dynamic_cast<const eng::ui::Slider*>(&c);
}

bool inside(const eng::Node* n, const eng::Node* under) {
  for (; n; n = n->parent())
    if (n == under) return true;
  return false;
}

std::string label_of(const eng::ui::Control& c) {
  if (auto* b = dynamic_cast<const eng::ui::Button*>(&c)) return b->text();
  return c.name();
}

class ScreenFit : public SessionFixture {
 protected:
  // The program starting on this window, with no save (New game then begins at once).
  void launch_on(const Window& w) {
    h_.reset();
    fs::remove(save_path());
    game::HarnessOptions o;
    o.data_dir = data_dir_;
    o.seed = 7;
    o.pixel_ratio = w.pixel_ratio;
    h_.reset();
    h_ = std::make_unique<game::Harness>(o);
    h_->ui().set_window(w.pixel_ratio > 0 ? glm::vec2(w.width, w.height) / w.pixel_ratio
                                          : glm::vec2(w.width, w.height),
                        {float(w.width), float(w.height)});
  }

  // 0: automatic.
  void use_size(int size) {
    if (size == 0) {
      ASSERT_TRUE(h().setting("interface_auto", "true"));
    } else {
      ASSERT_TRUE(h().setting("interface_auto", "false"));
      ASSERT_TRUE(h().setting("interface_size", std::to_string(size)));
    }
  }

  // A window's CSS pixels (its points) per logical pixel.
  float points_per_logical() { return h().ui().point_size().x / h().ui().logical_size().x; }

  struct Measure {
    float smallest_target_points = 1e9f;
    std::string smallest;
  };

  // The open screen: the frame within the window, each target brought into view and reached by
  // a tap on its centre, and the smallest of them.
  void check_screen(const std::string& screen, Measure& m) {
    SCOPED_TRACE(screen);
    eng::ui::UiRoot& ui = h().ui();
    ui.update_layout();
    const glm::vec2 logical = ui.logical_size();
    const eng::ui::Rect window{{0, 0}, logical};
    eng::Node* modal = nullptr;
    eng::ui::ScrollBox* scroll = nullptr;
    each_control(hud(), [&](eng::ui::Control& c) {
      if (c.name() == "modal") modal = &c;
      if (c.name() == "scroll") scroll = dynamic_cast<eng::ui::ScrollBox*>(&c);
    });
    const bool dialog = hud().modal_visible();
    std::vector<eng::ui::Control*> targets;
    each_control(dialog ? *modal : static_cast<eng::Node&>(hud()), [&](eng::ui::Control& c) {
      if (is_target(c) && c.visible_in_tree()) targets.push_back(&c);
    });
    ASSERT_FALSE(targets.empty());
    if (dialog) {
      eng::ui::Control* frame = nullptr;
      each_control(*modal, [&](eng::ui::Control& c) {
        if (c.name() == "frame") frame = &c;
      });
      ASSERT_NE(frame, nullptr);
      const eng::ui::Rect f = frame->global_rect();
      EXPECT_GE(f.left(), -0.5f) << "the frame fits across";
      EXPECT_LE(f.right(), logical.x + 0.5f);
      EXPECT_GE(f.top(), -0.5f) << "the frame fits down (its body scrolls)";
      EXPECT_LE(f.bottom(), logical.y + 0.5f);
    }
    for (eng::ui::Control* c : targets) {
      const std::string what = label_of(*c);
      if (scroll && inside(c, scroll)) {
        scroll->scroll_into_view(c->global_rect());
        ui.update_layout();
      }
      const eng::ui::Rect r = c->global_rect();
      EXPECT_EQ(r.intersect(window), r) << what << " lies within the window";
      EXPECT_EQ(ui.control_at(r.center()), c) << what << " is what a tap on it reaches";
      const float side = std::min(r.size.x, r.size.y) * points_per_logical();
      if (side < m.smallest_target_points) {
        m.smallest_target_points = side;
        m.smallest = screen + ": " + what;
      }
    }
  }

  void close_dialog() {
    while (hud().modal_visible() && hud().back()) h().frames(1);
    h().frames(1);
  }

  // Each screen opened from play, checked, and closed again.
  void check_every_screen(Measure& m) {
    struct Screen {
      const char* name;
      std::function<void()> open;
    };
    const Screen screens[] = {
        {"play", [] {}},
        {"pause", [&] { hud().open_pause(); }},
        {"settings", [&] { hud().open_settings(); }},
        {"notebook", [&] { hud().open_notebook(); }},
        {"bag", [&] { hud().open_inventory(); }},
        {"map", [&] { hud().open_map(); }},
        {"stele", [&] { read_a_stele(); }},
        {"ending",
         [&] {
           hud().show_ending(std::string(game::story::ENDING_TITLE),
                             game::story::ending_body(10, 6, 1150));
         }},
    };
    for (const Screen& sc : screens) {
      sc.open();
      h().frames(1);
      check_screen(sc.name, m);
      close_dialog();
    }
  }

  // The steles' reading points, in scene order.
  std::vector<game::Interactable*> steles() {
    std::vector<game::Interactable*> out;
    for (eng::Node* n : h().tree().tagged("interactable"))
      if (auto* i = dynamic_cast<game::Interactable*>(n); i && i->prompt == "اقرأ" && i->callback)
        out.push_back(i);
    return out;
  }

  void read_a_stele() {
    const auto all = steles();
    ASSERT_FALSE(all.empty());
    all.front()->callback();
  }

  // Every stele read and the bag full: the longest notebook and bag there are.
  void fill_notebook_and_bag() {
    for (game::Interactable* i : steles()) {
      i->callback();
      close_dialog();
    }
    state().add_item("bronze_key", "المفتاح البرونزي");
    state().add_item("seal_a", "الختم الأول", 3);
  }
};

TEST_F(ScreenFit, EveryScreenFitsOrScrollsAndEveryControlIsReachableAtEveryOfferedSize) {
  for (const Window& w : WINDOWS) {
    SCOPED_TRACE(w.name);
    launch_on(w);
    std::vector<int> sizes{0};
    const eng::Json st = h().state();
    for (const auto& s : st["ui"]["interface_sizes"]) sizes.push_back(s.get<int>());
    if (w.width > 2000) {
      EXPECT_GT(sizes.back(), 150) << "a wide window holds more than 150 %";
    }
    for (int size : sizes) {
      SCOPED_TRACE(size == 0 ? std::string("automatic") : std::to_string(size) + " %");
      launch_on(w);
      use_size(size);
      Measure m;
      check_screen("main menu", m);
      ASSERT_TRUE(h().press(ABOUT));
      check_screen("About", m);
      close_dialog();
      ASSERT_TRUE(h().press(NEW_GAME));
      ASSERT_TRUE(h().press(DONE));
      h().frames(2);
      fill_notebook_and_bag();
      check_every_screen(m);
      const float mm = h().ui().pixel_mm() > 0 ? h().ui().pixel_mm() : game::FALLBACK_PIXEL_MM;
      const float body_mm = game::BODY_TEXT_SIZE * h().ui().scale() * mm;
      // The figures, for the record (--gtest_output=xml).
      const float body_points = game::BODY_TEXT_SIZE * points_per_logical();
      ::testing::Test::RecordProperty(
          std::string(w.name) + " " + std::to_string(size),
          "smallest target " + std::to_string(m.smallest_target_points) + " pt (" + m.smallest +
              "), body text " + std::to_string(body_points) + " pt, " + std::to_string(body_mm) +
              " mm");
      if (w.pixel_ratio > 0 && size == 0) {
        EXPECT_GE(m.smallest_target_points, 44.0f) << m.smallest;
        EXPECT_GE(body_mm, 2.5f);
      }
    }
  }
}

}  // namespace
}  // namespace session_test
