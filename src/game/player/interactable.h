#pragma once
// Interactable: an invisible marker where the player can use something. It carries a prompt and a
// callback; the player's targeting finds it through the tag `interactable` and measures only to
// its position. It sits on layer 4 and takes no part in physics.
#include <functional>
#include <string>

#include "engine/physics/bodies.h"

namespace game {

class Interactable : public eng::Area3D {
 public:
  static constexpr const char* TAG = "interactable";

  explicit Interactable(std::string name = "Interactable");

  void setup(std::string prompt_text, std::function<void()> on_use, bool once = false);
  // Runs the callback unless the point is disabled or a spent one-shot; the player is not used.
  void interact(eng::Node* player);
  // A one-shot point that has been used: it is no longer targeted.
  bool spent() const { return one_shot && used; }

  std::string prompt = "تفاعل";
  bool enabled = true;
  std::function<void()> callback;
  bool one_shot = false;
  bool used = false;
};

}  // namespace game
