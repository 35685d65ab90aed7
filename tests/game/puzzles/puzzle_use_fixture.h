#pragma once
// The puzzle fixture (world, player, services, HUD; puzzle_world_fixture.h) with what the
// combination puzzles and the mirror beam need besides: all puzzles at once by the game's
// placement, and helpers that bring the player up to an interaction point and use it.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>

#include "game/player/interactable.h"
#include "game/puzzles/puzzle_fixture.h"
#include "game/puzzles/puzzle_kit.h"
#include "game/puzzles/puzzle_world_fixture.h"

namespace puzzle_use_test {

using player_world_test::Near;
using player_world_test::Strings;

class PuzzleUseFixture : public puzzle_world_test::PuzzleFixture {
 protected:
  // Every puzzle, stele, chest and room at the game's anchors; puzzle id -> puzzle.
  std::map<std::string, game::Puzzle*> place_all() {
    for (const auto& [name, p] : puzzle_test::anchors()) world_->anchors[name] = p;
    return game::PuzzleKit::spawn_all(world_, world_->anchors, player_, &notices_);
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

}  // namespace puzzle_use_test
