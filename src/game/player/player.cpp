#include "game/player/player.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat4x4.hpp>

#include "engine/physics/physics_world.h"
#include "engine/render/nodes.h"
#include "engine/scene/scene_tree.h"
#include "game/audio/sfx.h"
#include "game/player/camera_rig.h"
#include "game/player/interactable.h"
#include "game/player/player_figure.h"
#include "game/world/util.h"

namespace game {

Player::Player(Sfx& sfx, std::string name) : eng::KinematicBody3D(std::move(name)), sfx_(sfx) {
  collision_layer = LAYER_PLAYER;
  collision_mask = LAYER_WORLD;
  floor_max_angle = 0.8726646259971648f;  // 50 degrees
  auto* capsule = add<eng::CollisionShape3D>("CollisionShape");
  capsule->shape = eng::Shape::capsule(RADIUS, HEIGHT);
  // Centred half its height up, so the body's origin is at the soles.
  capsule->set_position({0.0f, HEIGHT * 0.5f, 0.0f});
  model = add<PlayerFigure>(sfx_);
  spawn_point = position();
}

void Player::teleport(const glm::vec3& pos, float yaw) {
  set_global_position(pos);
  velocity = glm::vec3(0.0f);
  spawn_point = pos;
  facing_yaw = yaw;
  if (model) model->set_rotation({0.0f, yaw, 0.0f});
}

void Player::set_in_water(bool on, float level) {
  in_water = on;
  water_level = level;
  if (on) sfx_.play("water", 1.0f, -14.0f);
}

bool Player::try_interact() {
  if (frozen) return false;
  Interactable* target = interact_target.get();
  if (!target) return false;
  // True even when the point then ignores the use (disabled, or a spent one-shot).
  target->interact(this);
  return true;
}

void Player::set_camera_rig(CameraRig* rig) {
  camera_rig = rig ? rig->handle_as<CameraRig>() : eng::Handle<CameraRig>();
}

float Player::_camera_yaw() const {
  const CameraRig* rig = camera_rig.get();
  return rig ? rig->rotation().y : 0.0f;
}

glm::vec3 Player::_view_forward() const {
  if (const CameraRig* rig = camera_rig.get()) {
    // The user's view, without the framing the target itself brings about.
    if (rig->find_as<eng::Camera3D>("Boom/Camera")) return rig->view_forward();
  }
  return {0.0f, 0.0f, -1.0f};
}

void Player::_update_anim(double dt, float s) {
  if (!model) return;
  model->_update_anim(dt, s);
  model->_update_pose(dt, is_on_floor() || climbable || in_water, s);
}

bool Player::_in_sight(const Interactable& point) {
  eng::PhysicsWorld* world = tree() ? tree()->service<eng::PhysicsWorld>() : nullptr;
  if (!world) return true;  // no physics, no walls
  // The body the point was placed in (a stele's slab, a pedestal, a door's leaf) is a sibling of
  // the point; it and the player's own capsule never hide it.
  sight_exclude_.clear();
  sight_exclude_.push_back(this);
  if (const eng::Node* carrier = point.parent())
    for (const auto& c : carrier->children())
      if (const auto* body = dynamic_cast<const eng::CollisionObject3D*>(c.get()))
        sight_exclude_.push_back(body);
  eng::QueryFilter filter;
  filter.mask = LAYER_WORLD;
  filter.bodies = true;
  filter.areas = false;
  filter.exclude = sight_exclude_;
  const glm::vec3 chest = global_position() + glm::vec3(0.0f, CHEST_HEIGHT, 0.0f);
  const glm::vec3 to = point.global_position() - chest;
  const float len = glm::length(to);
  if (len <= SIGHT_SLACK) return true;
  // Short of the point itself, so a surface the point lies on does not hide it.
  return !world->intersect_ray(chest, chest + to * ((len - SIGHT_SLACK) / len), filter);
}

void Player::_update_interact_target() {
  Interactable* best = nullptr;
  float best_dist = REACH;
  if (eng::SceneTree* t = tree()) {
    const glm::vec3 forward = _view_forward();
    const glm::vec3 here = global_position();
    for (eng::Node* n : t->tagged(Interactable::TAG)) {
      auto* point = dynamic_cast<Interactable*>(n);
      // A one-shot point once used is done with: no prompt stays up for it.
      if (!point || !point->enabled || point->spent()) continue;
      const glm::vec3 to = point->global_position() - here;
      const float d = glm::length(to);
      // An equal distance does not skip: of two at the same distance the later one wins.
      if (d > best_dist) continue;
      // A point right at the soles has no direction and counts as in front.
      if (d > 0.0f && glm::dot(forward, to / d) < BEHIND_DOT) continue;
      // Nothing is used through a wall: a point hidden from the chest is passed over, and a
      // farther one in sight may still be the target.
      if (!_in_sight(*point)) continue;
      best = point;
      best_dist = d;
    }
  }
  interact_target = best ? best->handle_as<Interactable>() : eng::Handle<Interactable>();
}

void Player::physics_process(double dt) {
  const float fdt = float(dt);
  if (frozen) {
    // No move, no gravity, no targeting; a pending jump waits for the thaw.
    velocity = glm::vec3(0.0f);
    _update_anim(dt, 0.0f);
    return;
  }

  // The rig turns after the player in each step, so this is the yaw of the previous step.
  const float phi = _camera_yaw();
  glm::vec3 d(input_dir.x, 0.0f, input_dir.y);
  if (glm::length(d) > 1.0f) d = glm::normalize(d);
  const float c = std::cos(phi), s = std::sin(phi);
  const glm::vec3 w(c * d.x + s * d.z, 0.0f, -s * d.x + c * d.z);

  float speed = run_held ? RUN : WALK;
  if (in_water) speed = SWIM;  // wins over running
  const glm::vec3 h(w.x * speed, 0.0f, w.z * speed);

  if (climbable) {
    velocity = h * 0.4f;
    velocity.y = input_dir.y < -0.2f ? 2.6f : (input_dir.y > 0.2f ? -2.2f : 0.0f);
    if (jump_pressed) velocity.y = 0.7f * JUMP;
    jump_pressed = false;
  } else if (in_water) {
    const float vy = velocity.y;
    velocity = h;
    velocity.y = vy;
    const float float_target = water_level - 0.55f;
    if (jump_pressed) {
      velocity.y = 3.2f;
      jump_pressed = false;
    } else if (input_dir.y < -0.15f) {
      velocity.y = -2.2f;  // pushing forward dives
    } else {
      const float goal = 3.0f * (float_target - global_position().y);
      velocity.y += 0.2f * (goal - velocity.y);
    }
  } else {
    const float vy = velocity.y;
    velocity = h;
    velocity.y = vy;
    // The floor contact of the previous slide move.
    if (!is_on_floor()) {
      velocity.y -= GRAV * fdt;
    } else if (jump_pressed) {
      velocity.y = JUMP;
      if (model) model->crouch_into_jump();
      sfx_.play("jump", float(tree()->random().randf_range(0.95, 1.05)), -6.0f);
    }
    // A jump asked for in the air is dropped, not kept for the landing.
    jump_pressed = false;
  }

  const bool was_on_floor = is_on_floor();
  const float fall_speed = -velocity.y;
  velocity = move_and_slide(velocity, dt);
  if (!was_on_floor && is_on_floor()) {
    sfx_.play("land", float(tree()->random().randf_range(0.9, 1.05)), -8.0f);
    if (model) model->land(fall_speed);
  }

  speed_now = glm::length(glm::vec2(velocity.x, velocity.z));

  if (glm::length(w) > HEADING_MIN_INPUT) facing_yaw = std::atan2(w.x, w.z);
  if (model) {
    glm::vec3 r = model->rotation();
    // Along the shorter arc.
    const float gap = std::remainder(facing_yaw - r.y, glm::two_pi<float>());
    r.y += gap * std::min(1.0f, TURN_RATE * fdt);
    model->set_rotation(r);
  }

  _update_anim(dt, speed_now);
  _update_interact_target();

  if (global_position().y < FALL_LIMIT) set_global_position(spawn_point);
}

}  // namespace game
