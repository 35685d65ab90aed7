#pragma once
// CameraRig: the third-person follow camera. The rig (the pivot) eases toward a point above the
// target's feet and turns by `yaw`; its child `Boom` tilts by `pitch` and keeps its child `Camera`
// behind the pivot, pulled in when a swept sphere meets a world solid, so the camera never sits
// inside a wall. The look drag turns and tilts it; `shake` jitters the picture briefly.
//
// The framing keeps the hero and what he uses in view. Where the boom finds little room behind
// him (a wall at his back, a corner) the camera rises and leans over his shoulder instead of
// closing in on his head. Within reach of an interaction point it turns a little round him,
// rises and leans to that point's side, until the line from the camera to the point passes clear
// of his body. Both are eased, so the view never jumps; the steering keeps the user's own yaw.
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/nodes.h"
#include "engine/scene/node3d.h"
#include "game/world/layers.h"

namespace game {

// The boom: every physics step it sweeps a sphere from its origin toward the camera's full place,
// `length` along its local +z and `lean` to its side (+x), and sets the camera on that line at
// the free part, less `MARGIN`. The sphere is wider than the camera's near plane reaches from the
// eye, so that plane never cuts into what the sweep met.
class CameraBoom : public eng::Node3D {
 public:
  static constexpr float RADIUS = 0.28f;
  static constexpr float MARGIN = 0.12f;

  CameraBoom(float length, std::string name = "Boom");

  // Sweeps now and places the camera; the boom's own physics step does this every step.
  void update_length();
  // The free part of the line toward `lean` and `length` from here, as the sweep would find it
  // with the boom turned by `rotation` instead (the camera is not moved).
  float free_length_for(const glm::vec3& rotation, float side) const;
  float free_length() const { return free_length_; }

  float length;
  float lean = 0.0f;  // metres to the side at the full length
  std::uint32_t collision_mask = LAYER_WORLD | LAYER_CAMERA;  // not the player

 protected:
  void physics_process(double dt) override;

 private:
  float free_length_;
};

class CameraRig : public eng::Node3D {
 public:
  static constexpr float FOLLOW_HEIGHT = 1.55f;
  static constexpr float FOLLOW_RATE = 10.0f;  // each step closes min(1, rate * dt) of the gap
  static constexpr float YAW_RATE = 0.0042f;   // radians per pixel of drag
  static constexpr float PITCH_RATE = 0.0032f;
  static constexpr float PITCH_MIN = -1.0821041362364843f;  // -62 degrees: camera high, view down
  static constexpr float PITCH_MAX = 0.8377580409572782f;   // +48 degrees
  static constexpr float YAW_WRAP = 1024.0f;    // radians; a yaw beyond it is wrapped to ±π
  static constexpr float SHAKE_DECAY = 2.0f;    // shake level lost per second
  static constexpr float SHAKE_OFFSET = 0.06f;  // view offset at shake level 1

  // Little room: with less than ROOM metres of free boom behind him, the camera tries rising by
  // half of RISE, by RISE and as high as it goes (PITCH_MIN), leaning LEAN over a shoulder,
  // turned round him by each of ROOM_TURNS either way, and takes the way that finds the most
  // room, each radian turned costing TURN_COST metres and each radian risen RISE_COST. Once
  // tight it stays so until there is ROOM_SLACK more than ROOM straight behind.
  static constexpr float ROOM = 1.8f;
  static constexpr float ROOM_SLACK = 0.6f;
  static constexpr float RISE = 0.5f;
  static constexpr float LEAN = 0.55f;
  static constexpr float ROOM_TURNS[] = {0.0f, 0.6f, 1.4f};
  static constexpr float TURN_COST = 0.45f;
  static constexpr float RISE_COST = 0.5f;
  // What he uses: the framing steps through FRAMING_STEPS, each turning the boom FRAME_TURN round
  // him, raising it FRAME_RISE and leaning it FRAME_LEAN more, and keeps the first whose line to
  // the point clears his body by CLEARANCE beyond his radius.
  static constexpr int FRAMING_STEPS = 8;
  static constexpr float FRAME_TURN = 0.06f;
  static constexpr float FRAME_RISE = 0.01f;
  static constexpr float FRAME_LEAN = 0.09f;
  static constexpr float CLEARANCE = 0.2f;
  static constexpr float FRAMING_RATE = 4.0f;  // easing of the framing, per second
  explicit CameraRig(std::string name = "CameraRig");

  // A drag in pixels, x to the right and y down: right turns the view right, down tilts it down.
  void apply_look(const glm::vec2& drag);
  void set_yaw(float v) { yaw = v; }
  void shake(float amount = 1.0f);
  eng::Camera3D* get_camera() const { return cam; }
  // Follows `node` (none: rests).
  void set_target(eng::Node3D* node) {
    target = node ? node->handle_as<eng::Node3D>() : eng::Handle<eng::Node3D>();
  }
  // What the framing favours now (the followed player's interaction target); none: nothing.
  eng::Node3D* subject() const;
  // The direction the user looks along: the applied yaw and pitch, without the framing, so that
  // what the player aims at does not move with the framing it brings about.
  glm::vec3 view_forward() const;

  eng::Handle<eng::Node3D> target;  // followed; while none the rig rests
  float yaw = 0.0f;
  float pitch = -0.16f;
  float distance = 4.4f;  // read once, when the boom is built
  float sensitivity = 1.0f;
  bool invert_y = false;
  float shake_level = 0.0f;
  float lift = 0.0f;  // metres the followed point rises above FOLLOW_HEIGHT (the ending's view)
  CameraBoom* spring = nullptr;
  eng::Camera3D* cam = nullptr;

  // The framing now applied on top of the user's yaw and pitch (eased toward its goal): the turn
  // round the hero, the rise (negative: the camera higher) and the lean to his side.
  float frame_turn = 0.0f;
  float frame_rise = 0.0f;
  float frame_lean = 0.0f;

 protected:
  void physics_process(double dt) override;

 private:
  struct Framing {
    float turn = 0.0f, rise = 0.0f, lean = 0.0f;
  };
  // The way round him with the most room, given `room_free` straight behind.
  Framing _room_framing(float room_free);
  // The framing that keeps the hero off the line to `point`, with the camera `length` away; it
  // leans to the point's side when `pick_side`, else over the shoulder already taken.
  Framing _framing_for(const glm::vec3& soles, const glm::vec3& pivot, const glm::vec3& point,
                       float length, bool pick_side);
  float applied_pitch_ = -0.16f;  // the pitch of the last step
  bool tight_ = false;            // short of room at the last step
  float side_ = 1.0f;  // which shoulder the framing leans over: +1 his right, -1 his left
};

}  // namespace game
