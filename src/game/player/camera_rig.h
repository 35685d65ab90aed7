#pragma once
// CameraRig: the third-person follow camera. The rig (the pivot) eases toward a point above the
// target's feet and turns by `yaw`; its child `Boom` tilts by `pitch` and keeps its child `Camera`
// on its +z axis, pulled in when a swept sphere meets a world solid, so the camera never sits
// inside a wall. The look drag turns and tilts it; `shake` jitters the picture briefly.
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include "engine/render/nodes.h"
#include "engine/scene/node3d.h"
#include "game/world/layers.h"

namespace game {

// The boom: every physics step it sweeps a sphere along its local +z for `length` and sets the
// camera's distance to the free part, less `margin`.
class CameraBoom : public eng::Node3D {
 public:
  static constexpr float RADIUS = 0.28f;
  static constexpr float MARGIN = 0.12f;

  CameraBoom(float length, std::string name = "Boom");

  // Sweeps now and places the camera; the boom's own physics step does this every step.
  void update_length();
  float free_length() const { return free_length_; }

  float length;
  std::uint32_t collision_mask = LAYER_WORLD;  // walls, doors, the push block; not the player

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
  static constexpr float YAW_WRAP = 1024.0f;  // radians; a yaw beyond it is wrapped to ±π
  static constexpr float SHAKE_DECAY = 2.0f;                // shake level lost per second
  static constexpr float SHAKE_OFFSET = 0.06f;              // view offset at shake level 1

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

  eng::Handle<eng::Node3D> target;  // followed; while none the rig rests
  float yaw = 0.0f;
  float pitch = -0.16f;
  float distance = 4.4f;  // read once, when the boom is built
  float sensitivity = 1.0f;
  bool invert_y = false;
  float shake_level = 0.0f;
  CameraBoom* spring = nullptr;
  eng::Camera3D* cam = nullptr;

 protected:
  void physics_process(double dt) override;
};

}  // namespace game
