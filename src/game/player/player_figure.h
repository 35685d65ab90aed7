#pragma once
// PlayerFigure: the player's jointed person, the body's child named `Model`, built from primitive
// shapes. The controller turns it toward the heading; the gait swings the limbs, bobs and rolls
// the body in proportion to speed, plays a footstep every 2.1 m, and settles everything at rest.
// Over the gait lie the poses: the chest breathes while he stands, he crouches as he springs into
// a jump, tucks his legs in the air and gives at the knees when he lands.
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

  static constexpr float BREATH_PERIOD = 3.6f;   // seconds per breath while standing
  static constexpr float BREATH_CHEST = 0.025f;  // the chest's swell at the top of a breath
  static constexpr float HIP_HEIGHT = 0.82f;     // the hips above the soles

  // One gait step of dt seconds at horizontal speed s (0 while the player is frozen).
  void _update_anim(double dt, float s);
  // One pose step after the gait's: `on_floor` from the body's last move, s as for the gait.
  void _update_pose(double dt, bool on_floor, float s);
  // The spring of a jump: a crouch that the body rises out of.
  void crouch_into_jump();
  // Touching down after a fall at `fall_speed` m/s: the harder, the deeper he gives.
  void land(float fall_speed);

  // The pose weights, each 0 at rest and 1 at its fullest.
  float breath_time = 0.0f;  // seconds of the breath's cycle
  float idle = 0.0f;         // how far the breath has faded in
  float crouch = 0.0f;       // the spring of a jump, fading as he rises
  float air = 0.0f;          // legs tucked and arms out, while off the ground
  float landing = 0.0f;      // the give at the knees, fading as he stands up

  float anim_time = 0.0f;   // the gait phase, radians
  float step_timer = 0.0f;  // metres left until the next footstep
  eng::Node3D* body_pivot = nullptr;
  eng::Node3D* arm_l = nullptr;
  eng::Node3D* arm_r = nullptr;
  eng::Node3D* leg_l = nullptr;
  eng::Node3D* leg_r = nullptr;

 private:
  void _build();
  // Writes the gait with the poses over it into the joints.
  void _apply();

  // The gait's own values, which the poses are added to.
  struct Gait {
    float leg_l = 0.0f, leg_r = 0.0f, arm_l = 0.0f, arm_r = 0.0f, bob = 0.0f, roll = 0.0f;
  } gait_;
  eng::Node3D* torso_ = nullptr;

  Sfx& sfx_;
};

}  // namespace game
