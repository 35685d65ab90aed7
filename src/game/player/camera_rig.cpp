#include "game/player/camera_rig.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat4x4.hpp>

#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"

namespace game {

CameraBoom::CameraBoom(float len, std::string name)
    : eng::Node3D(std::move(name)), length(len), free_length_(len) {}

void CameraBoom::physics_process(double /*dt*/) { update_length(); }

void CameraBoom::update_length() {
  float free = length;
  eng::PhysicsWorld* world = tree() ? tree()->service<eng::PhysicsWorld>() : nullptr;
  if (world && length > 0.0f) {
    const glm::mat4 g = global_transform();
    const glm::vec3 from(g[3]);
    const glm::vec3 to = from + glm::normalize(glm::vec3(g[2])) * length;
    eng::QueryFilter filter;
    filter.mask = collision_mask;
    const float fraction = world->cast_sphere(from, to, RADIUS, filter);
    if (fraction < 1.0f) free = std::max(0.0f, fraction * length - MARGIN);
  }
  free_length_ = free;
  for (const auto& child : children())
    if (auto* n = dynamic_cast<eng::Node3D*>(child.get())) n->set_position({0.0f, 0.0f, free});
}

CameraRig::CameraRig(std::string name) : eng::Node3D(std::move(name)) {
  spring = add<CameraBoom>(distance);
  spring->set_rotation({pitch, 0.0f, 0.0f});
  cam = spring->add<eng::Camera3D>("Camera");
  cam->set_position({0.0f, 0.0f, distance});
  cam->fov_deg = 70.0f;
  cam->near_plane = 0.08f;
  cam->far_plane = 260.0f;
  cam->current = true;
}

void CameraRig::apply_look(const glm::vec2& drag) {
  const float dy = drag.x * YAW_RATE * sensitivity;
  float dp = drag.y * PITCH_RATE * sensitivity;
  if (!std::isfinite(dy) || !std::isfinite(dp)) return;  // no turn at all rather than a NaN view
  yaw -= dy;
  // The same view a whole number of turns nearer zero, before the float loses its fraction.
  if (std::abs(yaw) > YAW_WRAP) yaw = std::remainder(yaw, glm::two_pi<float>());
  if (invert_y) dp = -dp;
  pitch = std::clamp(pitch - dp, PITCH_MIN, PITCH_MAX);
}

void CameraRig::shake(float amount) { shake_level = std::max(shake_level, amount); }

void CameraRig::physics_process(double dt) {
  eng::Node3D* t = target.get();
  if (!t) return;
  const float fdt = float(dt);

  // Glides, never snaps: after a teleport the camera catches up over a few steps.
  const glm::vec3 goal = t->global_position() + glm::vec3(0.0f, FOLLOW_HEIGHT, 0.0f);
  const glm::vec3 here = global_position();
  set_global_position(here + (goal - here) * std::min(1.0f, FOLLOW_RATE * fdt));

  set_rotation({0.0f, yaw, 0.0f});
  spring->set_rotation({pitch, 0.0f, 0.0f});

  if (shake_level > 0.0f) {
    shake_level = std::max(0.0f, shake_level - SHAKE_DECAY * fdt);
    eng::Random& rng = tree()->random();
    cam->h_offset = float(rng.randf_range(-1.0, 1.0)) * shake_level * SHAKE_OFFSET;
    cam->v_offset = float(rng.randf_range(-1.0, 1.0)) * shake_level * SHAKE_OFFSET;
  } else {
    cam->h_offset = 0.0f;
    cam->v_offset = 0.0f;
  }
}

}  // namespace game
