#pragma once
// The built world with the player, as in player_world_fixture.h, plus what the puzzles reach at
// run time: the Game and Sfx services of the tree, and notices that open dialogs on a HUD in a
// 1280 x 720 UI. Puzzles are attached to the world before they build, as the session's placement
// does. Every toast, of Game's and of the puzzles', is recorded.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/ui.h"
#include "game/hud/hud.h"
#include "game/player/player_world_fixture.h"
#include "game/puzzles/notices_relay.h"

namespace puzzle_world_test {

using player_world_test::Near;
using player_world_test::Strings;

class PuzzleFixture : public player_world_test::PlayerWorldFixture {
 protected:
  void SetUp() override {
    ui_ = std::make_unique<eng::ui::UiRoot>();
    ui_->attach(tree_);
    ui_->set_window({1280, 720});
    PlayerWorldFixture::SetUp();
    tree_.set_service<game::Game>(game_.get());
    tree_.set_service<game::Sfx>(sfx_.get());
    hud_ = scene_->add<game::HUD>(*game_, *sfx_, "HUD");
    notices_.dialogs = hud_;
    notices_.toasts = &toasts_;
    toast_conn_ = game_->toast.connect([this](const std::string& m) { toasts_.push_back(m); });
    ui_->update_layout();
  }
  void TearDown() override {
    toast_conn_.disconnect();
    PlayerWorldFixture::TearDown();
    ui_.reset();
  }

  // A puzzle of type T under the world, attached before its build(args...).
  template <class T, class... Args>
  T* spawn(Args&&... args) {
    T* p = world_->add<T>(*game_, *sfx_, &notices_);
    p->build(std::forward<Args>(args)...);
    return p;
  }

  // One frame of 1/60 s: its physics step, then the frame update and tweens.
  void frame() { tree_.advance(1.0 / 60.0); }
  void frames_for(double seconds) {
    for (int i = 0, n = int(seconds * 60.0 + 0.5); i < n; ++i) frame();
  }

  Strings take_toasts() { return std::exchange(toasts_, {}); }

  bool dialog_open() const { return hud_->modal_visible(); }
  std::string dialog_title() const { return hud_->modal_title(); }
  std::string dialog_body() const { return hud_->modal_body(); }

  std::unique_ptr<eng::ui::UiRoot> ui_;
  game::HUD* hud_ = nullptr;
  Strings toasts_;
  puzzle_test::NoticesRelay notices_;
  eng::Connection toast_conn_;
};

}  // namespace puzzle_world_test
