#pragma once
// Glints: a soft sparkle on each interaction point within a few metres of the player that has not
// been used yet (a stele not read, a lever not pulled, a chest not opened), so a first-time player
// sees what can be used. Nothing glints once its puzzle is solved. The sparkle sits on the side of
// the thing that faces the player (where the line from his chest to the point first meets it), and
// swells and fades gently. A few small glowing spheres, reused every frame: no light, no shadow.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/material.h"
#include "engine/render/nodes.h"
#include "engine/scene/node3d.h"

namespace game {

class Interactable;

class Glints : public eng::Node3D {
 public:
  static constexpr float RANGE = 6.0f;         // metres from the player's soles to the point
  static constexpr std::size_t MOST = 6;       // sparkles at once, the nearest points first
  static constexpr float SIZE = 0.05f;         // the sparkle's radius at its fullest
  static constexpr float PULSE = 3.2f;         // radians per second of its swell
  static constexpr float OFF_SURFACE = 0.06f;  // how far before the face it stands
  static constexpr float CHEST = 1.25f;        // where the line to the point starts

  explicit Glints(std::string name = "Glints");

  // Follows this player; none: nothing glints.
  void watch(eng::Node3D* player);
  // Places the sparkles now (the frame update does this every frame).
  void update(float dt);

  // The points glinting after the last update, nearest first.
  const std::vector<Interactable*>& shown() const { return shown_; }
  // Whether this point glints when in range: enabled, unused, its puzzle not solved.
  static bool wants_glint(const Interactable& point);

 protected:
  void process(double dt) override { update(float(dt)); }

 private:
  glm::vec3 place_for(const Interactable& point, const glm::vec3& chest) const;

  eng::Handle<eng::Node3D> player_;
  std::array<eng::MeshInstance3D*, MOST> sparks_{};
  std::vector<Interactable*> shown_;
  std::vector<std::pair<float, Interactable*>> near_;
  float time_ = 0.0f;
};

}  // namespace game
