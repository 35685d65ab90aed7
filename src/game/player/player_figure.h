#pragma once
// PlayerFigure: the player's jointed person, the body's child named `Model`, built from primitive
// shapes. The controller turns it toward the heading; the gait swings the limbs, bobs and rolls
// the body in proportion to speed, plays a footstep every 2.1 m, and settles everything at rest.
#include <string>

#include <glm/vec3.hpp>

#include "engine/render/material.h"
#include "engine/scene/node3d.h"

namespace game {

class Sfx;

class PlayerFigure : public eng::Node3D {
 public:
  static constexpr float STEP_METRES = 2.1f;   // travel between footsteps
  static constexpr float MOVING_SPEED = 0.3f;  // at or below it the figure stands

  explicit PlayerFigure(Sfx& sfx, std::string name = "Model");

  // A pivot under `parent` at `pos` with a capsule of `length` hanging from it, and a sleeve over
  // its upper 0.42 when `top_mat` is another material object than `limb_mat`.
  static eng::Node3D* _limb(eng::Node* parent, const glm::vec3& pos, float length,
                            const eng::MaterialRef& limb_mat, const eng::MaterialRef& top_mat);

  // One gait step of dt seconds at horizontal speed s (0 while the player is frozen).
  void _update_anim(double dt, float s);

  float anim_time = 0.0f;   // the gait phase, radians
  float step_timer = 0.0f;  // metres left until the next footstep
  eng::Node3D* body_pivot = nullptr;
  eng::Node3D* arm_l = nullptr;
  eng::Node3D* arm_r = nullptr;
  eng::Node3D* leg_l = nullptr;
  eng::Node3D* leg_r = nullptr;

 private:
  void _build();

  Sfx& sfx_;
};

}  // namespace game
