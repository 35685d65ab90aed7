#pragma once
// Player: the kinematic body the user steers, named `Adam` by the session. Every physics step it
// turns the stick, the run switch and the jump request into movement relative to the camera, in
// one of three modes (on land, climbing, in water); plays the jump, landing and water sounds;
// turns its figure toward the heading; picks the interaction point in reach; and returns to its
// spawn point when it falls out of the world. Its origin, the player's position, is at its soles.
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/bodies.h"

namespace game {

class Sfx;
class CameraRig;
class Interactable;
class PlayerFigure;

class Player : public eng::KinematicBody3D {
 public:
  static constexpr float WALK = 4.2f;
  static constexpr float RUN = 7.2f;
  static constexpr float SWIM = 2.8f;
  static constexpr float JUMP = 6.4f;
  static constexpr float GRAV = 18.0f;

  static constexpr float RADIUS = 0.34f;
  static constexpr float HEIGHT = 1.72f;
  static constexpr float REACH = 3.4f;          // the farthest an interaction point can be
  static constexpr float BEHIND_DOT = -0.1f;    // points further behind the view are ignored
  static constexpr float CHEST_HEIGHT = 1.25f;  // the sight line to a point starts this high
  static constexpr float SIGHT_SLACK = 0.02f;   // and ends this far short of the point
  static constexpr float FALL_LIMIT = -20.0f;   // below it the body returns to its spawn point
  static constexpr float TURN_RATE = 12.0f;     // heading easing per second, capped at 1 a step
  static constexpr float HEADING_MIN_INPUT = 0.05f;

  explicit Player(Sfx& sfx, std::string name = "Adam");

  // Puts the body at pos at rest, makes pos the spawn point, and turns the figure to yaw at once.
  void teleport(const glm::vec3& pos, float yaw = 0.0f);
  // Water mode; entering (every call with on) plays the splash.
  void set_in_water(bool on, float level = 0.0f);
  // Uses the targeted interaction point. False while frozen or with nothing in reach.
  bool try_interact();
  // The rig whose applied yaw steers the stick and whose camera's view the targeting uses.
  void set_camera_rig(CameraRig* rig);

  // Inputs, written by the session.
  glm::vec2 input_dir{0.0f};  // x to the screen's right, y to its bottom; stick up gives -y
  bool run_held = false;
  bool jump_pressed = false;  // one pending request, cleared by the controller
  bool frozen = false;
  eng::Handle<CameraRig> camera_rig;

  bool in_water = false;
  float water_level = 0.0f;
  bool climbable = false;

  glm::vec3 velocity{0.0f};  // requested for the current step, m/s
  float facing_yaw = 0.0f;   // turns +z toward the direction of travel
  float speed_now = 0.0f;    // horizontal speed of the last step
  eng::Handle<Interactable> interact_target;
  glm::vec3 spawn_point{0.0f};

  PlayerFigure* model = nullptr;  // the child `Model`

 protected:
  void physics_process(double dt) override;

 private:
  // The gait of the figure for one step at horizontal speed s.
  void _update_anim(double dt, float s);
  // The nearest enabled interaction point in reach, not behind the view and in sight.
  void _update_interact_target();
  // Whether nothing solid of the world stands between the player's chest and the point; the
  // point's own carrier and the player's body are left out.
  bool _in_sight(const Interactable& point);
  // The turn about +y that the camera rig has applied to itself; 0 without a rig.
  float _camera_yaw() const;
  // The user's view direction in the world (the rig's, without its framing), or north without
  // a rig and camera.
  glm::vec3 _view_forward() const;

  Sfx& sfx_;
  std::vector<const eng::CollisionObject3D*> sight_exclude_;  // kept, so a step allocates nothing
};

}  // namespace game
