#pragma once
// The world with the player and the camera rig, a HUD in a 1280 x 720 UI window, the Game and Sfx
// services registered with the tree, and every puzzle, stele, chest and secret room built by
// spawn_all at the game's anchors, in the session's order, with notices that open their dialogs
// on the HUD. Helpers find interaction points, use them, and record toasts.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/ui/ui_root.h"
#include "game/hud/hud.h"
#include "game/player/interactable.h"
#include "game/player/player_world_fixture.h"
#include "game/puzzles/notices_relay.h"
#include "game/puzzles/puzzle_kit.h"
#include "game/puzzles/secret_room.h"
#include "game/session/session.h"
#include "game/world/door.h"

namespace puzzle_test {

using namespace player_world_test;

// The anchors as the session sets them.
inline const std::map<std::string, glm::vec3>& anchors() { return game::Session::anchor_table(); }

class PuzzleFixture : public PlayerWorldFixture {
 protected:
  void SetUp() override {
    PlayerWorldFixture::SetUp();
    tree_.set_service<game::Game>(game_.get());
    tree_.set_service<game::Sfx>(sfx_.get());
    ui_.attach(tree_);
    ui_.set_window({1280, 720});
    for (const auto& [name, p] : anchors()) world_->anchors[name] = p;
    hud_ = scene_->add<game::HUD>(*game_, *sfx_, "HUD");
    notices_.dialogs = hud_;
    notices_.toasts = &toasts_;
    puzzles_ = game::PuzzleKit::spawn_all(world_, world_->anchors, player_, &notices_);
    toast_conn_ = game_->toast.connect([this](const std::string& m) { toasts_.push_back(m); });
    take_sounds();
  }
  void TearDown() override {
    toast_conn_.disconnect();
    PlayerWorldFixture::TearDown();
  }

  // Every interaction point under `node` with this prompt, in scene order.
  static void points_under(const eng::Node& node, const std::string& prompt,
                           std::vector<game::Interactable*>& out) {
    for (const auto& c : node.children()) {
      if (auto* p = dynamic_cast<game::Interactable*>(c.get()); p && p->prompt == prompt)
        out.push_back(p);
      points_under(*c, prompt, out);
    }
  }
  std::vector<game::Interactable*> points(const std::string& prompt,
                                          const eng::Node* under = nullptr) const {
    std::vector<game::Interactable*> out;
    points_under(under ? *under : *world_, prompt, out);
    return out;
  }

  // The secret rooms in table order.
  std::vector<game::SecretRoom*> rooms() const {
    std::vector<game::SecretRoom*> out;
    for (const auto& c : world_->children())
      if (auto* r = dynamic_cast<game::SecretRoom*>(c.get())) out.push_back(r);
    return out;
  }

  // A point in the frame of `node`, in the world.
  static glm::vec3 world_of(const eng::Node3D& node, const glm::vec3& local) {
    return glm::vec3(node.global_transform() * glm::vec4(local, 1.0f));
  }

  // The sounds since the last call, as "name pitch dB", without the footsteps and landings.
  Strings sounds() {
    Strings out;
    for (std::string& s : take_sounds())
      if (s.rfind("step ", 0) != 0 && s.rfind("land ", 0) != 0) out.push_back(std::move(s));
    return out;
  }

  std::vector<std::string> take_toasts() {
    std::vector<std::string> out;
    out.swap(toasts_);
    return out;
  }

  eng::ui::UiRoot ui_;
  game::HUD* hud_ = nullptr;
  std::vector<std::string> toasts_;
  NoticesRelay notices_;
  std::map<std::string, game::Puzzle*> puzzles_;
  eng::Connection toast_conn_;
};

}  // namespace puzzle_test
