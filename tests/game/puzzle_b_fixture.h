#pragma once
// The built world with the player and the camera rig (player_world_fixture.h), plus what the
// combination puzzles and the mirror beam reach at run time: the Game and Sfx services of the
// tree and a HUD tagged `hud` on a 1280 x 720 UI. Puzzles are attached to the world before they
// build, as at the game's placement, or all of them at once by that placement. Helpers bring the
// player up to an interaction point and use it.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/ui/ui.h"
#include "game/hud.h"
#include "game/interactable.h"
#include "game/puzzle_kit.h"
#include "player_world_fixture.h"
#include "puzzle_fixture.h"

namespace puzzle_b_test {

using player_world_test::Near;
using player_world_test::Strings;

class PuzzleBFixture : public player_world_test::PlayerWorldFixture {
 protected:
  void SetUp() override {
    ui_ = std::make_unique<eng::ui::UiRoot>();
    ui_->attach(tree_);
    ui_->set_window({1280, 720});
    PlayerWorldFixture::SetUp();
    tree_.set_service<game::Game>(game_.get());
    tree_.set_service<game::Sfx>(sfx_.get());
    hud_ = scene_->add<game::HUD>(*game_, *sfx_, "HUD");
    hud_->add_tag("hud");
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
    T* p = world_->add<T>(*game_, *sfx_);
    p->build(std::forward<Args>(args)...);
    return p;
  }

  // Every puzzle, stele, chest and room at the game's anchors; puzzle id -> puzzle.
  std::map<std::string, game::Puzzle*> place_all() {
    for (const auto& [name, p] : puzzle_test::anchors()) world_->anchors[name] = p;
    return game::PuzzleKit::spawn_all(world_, world_->anchors, player_);
  }

  // One frame of 1/60 s: its physics step, then the frame update and tweens.
  void frame() { tree_.advance(1.0 / 60.0); }
  void frames_for(double seconds) {
    for (int i = 0, n = int(seconds * 60.0 + 0.5); i < n; ++i) frame();
  }

  // Every interaction point under `node` with this prompt, in scene order.
  static std::vector<game::Interactable*> points(const eng::Node& node, const std::string& prompt) {
    std::vector<game::Interactable*> out;
    collect(node, prompt, out);
    return out;
  }

  // Lets the player come to rest at `feet` (x, z; on the ground), with the camera turned by
  // `rig_yaw`, and uses what it targets. Returns the point it used, or null.
  game::Interactable* use_from(const glm::vec3& feet, float rig_yaw = 0.0f) {
    rig_->set_yaw(rig_yaw);
    stand_at({feet.x, 0.3f, feet.z});
    step(2);
    game::Interactable* target = player_->interact_target.get();
    if (!player_->try_interact()) return nullptr;
    return target;
  }

  static glm::vec3 world_of(const eng::Node3D& node, const glm::vec3& local) {
    return glm::vec3(node.global_transform() * glm::vec4(local, 1.0f));
  }

  // The sounds since the last call without the player's own (steps, jumps, landings).
  Strings puzzle_sounds() {
    Strings out;
    for (std::string& s : take_sounds())
      if (s.rfind("step ", 0) != 0 && s.rfind("land ", 0) != 0 && s.rfind("jump ", 0) != 0)
        out.push_back(std::move(s));
    return out;
  }

  Strings take_toasts() { return std::exchange(toasts_, {}); }

  std::unique_ptr<eng::ui::UiRoot> ui_;
  game::HUD* hud_ = nullptr;
  Strings toasts_;
  eng::Connection toast_conn_;

 private:
  static void collect(const eng::Node& node, const std::string& prompt,
                      std::vector<game::Interactable*>& out) {
    for (const auto& c : node.children()) {
      if (auto* p = dynamic_cast<game::Interactable*>(c.get()); p && p->prompt == prompt)
        out.push_back(p);
      collect(*c, prompt, out);
    }
  }
};

}  // namespace puzzle_b_test
