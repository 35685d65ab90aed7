#pragma once
// Door: a sliding stone door that stays shut until every puzzle on its requirement list is solved,
// then sinks into the ground. It re-examines its list when it joins the tree and on every
// puzzle_solved; using a shut door with requirements only shows its locked message.
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/signal.h"
#include "engine/physics/bodies.h"
#include "engine/render/material.h"
#include "engine/scene/node3d.h"

namespace game {

class Game;
class Sfx;
class Interactable;

class Door : public eng::Node3D {
 public:
  static constexpr double SLIDE_SECONDS = 1.6;

  Door(Game& game, Sfx& sfx, std::string name = "Door");

  // Places the door (pos is the centre of its box) and builds its body and interaction point.
  void setup(const glm::vec3& pos, const glm::vec3& size, const eng::MaterialRef& material,
             std::vector<std::string> reqs = {});
  // The interaction point's callback.
  void try_open();
  // Starts the slide; does nothing on an open door.
  void open();
  // After a Continue: a door whose requirements are all solved stands open at once, sunk and off
  // every layer, without slide, sound or callback.
  void restore_open();

  // The puzzle ids that must all be solved (`requires` is a keyword in C++20).
  std::vector<std::string> requirements;
  float open_offset = 4.0f;
  bool is_open = false;
  std::string locked_message = "الباب مغلق. عليك حل اللغز أولاً.";
  std::function<void()> on_opened;
  // A door that opens the way on (the seal gate) throws sparks along its top as it starts to sink.
  bool sparks_on_open = false;
  eng::StaticBody3D* body = nullptr;
  Interactable* point = nullptr;

 protected:
  void enter_tree() override;

 private:
  void _check_requirements();

  Game& game_;
  Sfx& sfx_;
  glm::vec3 size_{0.0f};
  eng::Connection solved_;  // ends with the door
};

}  // namespace game
