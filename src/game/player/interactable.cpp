#include "game/player/interactable.h"

#include <utility>

#include "game/world/util.h"

namespace game {

Interactable::Interactable(std::string name) : eng::Area3D(std::move(name)) {
  add_tag(TAG);
  collision_layer = LAYER_INTERACT;
  collision_mask = 0;
  // Only the position matters: it neither watches bodies nor can be found by other volumes.
  monitoring = false;
  monitorable = false;
}

void Interactable::setup(std::string prompt_text, std::function<void()> on_use, bool once) {
  prompt = std::move(prompt_text);
  callback = std::move(on_use);
  one_shot = once;
}

void Interactable::interact(eng::Node* /*player*/) {
  if (!enabled || (one_shot && used)) return;
  // Spent before the callback runs, so a one-shot point is used up even by a callback that does
  // nothing.
  used = true;
  if (!callback) return;
  const std::function<void()> fn = callback;  // a copy survives a callback that replaces its own
  fn();
}

}  // namespace game
