#include "game/player/camera_rig.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat4x4.hpp>

#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "game/player/interactable.h"
#include "game/player/player.h"

namespace game {
namespace {

// The hero's body for the framing: the axis from a little above his soles to below his head,
// and his radius round it.
constexpr float BODY_LOW = 0.25f, BODY_HIGH = 1.65f;

// The least distance between the segments p0-p1 and q0-q1.
float segment_distance(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& q0,
                       const glm::vec3& q1) {
  const glm::vec3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  float s = 0.0f, t = 0.0f;
  if (a <= 1e-8f && e <= 1e-8f) return glm::length(r);
  if (a <= 1e-8f) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= 1e-8f) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = glm::dot(d1, d2), denom = a * e - b * b;
      s = denom > 1e-8f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return glm::length((p0 + d1 * s) - (q0 + d2 * t));
}

// Where the boom's line ends, in the rig's frame, for a boom turned by `rotation`.
glm::vec3 boom_end(const glm::vec3& rotation, float lean, float length) {
  return eng::euler_yxz(rotation) * glm::vec3(lean, 0.0f, length);
}

}  // namespace

CameraBoom::CameraBoom(float len, std::string name)
    : eng::Node3D(std::move(name)), length(len), free_length_(len) {}

void CameraBoom::physics_process(double /*dt*/) { update_length(); }

float CameraBoom::free_length_for(const glm::vec3& turn, float side) const {
  const float full = std::sqrt(length * length + side * side);
  eng::PhysicsWorld* world = tree() ? tree()->service<eng::PhysicsWorld>() : nullptr;
  if (!world || full <= 0.0f) return full;
  // The parent's frame with this boom's place and the asked turn.
  const auto* up = dynamic_cast<const eng::Node3D*>(parent());
  const glm::mat4 frame = up ? up->global_transform() : glm::mat4(1.0f);
  const glm::vec3 from(frame * glm::vec4(position(), 1.0f));
  const glm::vec3 to = from + glm::mat3(frame) * boom_end(turn, side, length);
  eng::QueryFilter filter;
  filter.mask = collision_mask;
  const float fraction = world->cast_sphere(from, to, RADIUS, filter);
  return fraction < 1.0f ? std::max(0.0f, fraction * full - MARGIN) : full;
}

void CameraBoom::update_length() {
  const float full = std::sqrt(length * length + lean * lean);
  const float free = free_length_for(rotation(), lean);
  free_length_ = free;
  // On the line from the origin toward the full place; the camera keeps the boom's turn. The
  // point it circles lies that far ahead of it.
  const float along = full > 0.0f ? length * (free / full) : 0.0f;
  const glm::vec3 at =
      full > 0.0f ? glm::vec3(lean, 0.0f, length) * (free / full) : glm::vec3(0.0f);
  for (const auto& child : children()) {
    if (auto* n = dynamic_cast<eng::Node3D*>(child.get())) n->set_position(at);
    if (auto* c = dynamic_cast<eng::Camera3D*>(child.get())) c->focus_distance = along;
  }
}

CameraRig::CameraRig(std::string name) : eng::Node3D(std::move(name)) {
  spring = add<CameraBoom>(distance);
  spring->set_rotation({pitch, 0.0f, 0.0f});
  cam = spring->add<eng::Camera3D>("Camera");
  cam->set_position({0.0f, 0.0f, distance});
  cam->focus_distance = distance;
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

glm::vec3 CameraRig::view_forward() const {
  return eng::euler_yxz({applied_pitch_, rotation().y, 0.0f}) * glm::vec3(0.0f, 0.0f, -1.0f);
}

eng::Node3D* CameraRig::subject() const {
  const auto* player = dynamic_cast<const Player*>(target.get());
  return player ? player->interact_target.get() : nullptr;
}

CameraRig::Framing CameraRig::_room_framing(float room_free) {
  // Each way round him scores the room it finds, up to what is enough, less what it turns away
  // from the user's view; staying as he is scores the room there is.
  Framing best;
  float best_score = room_free;
  for (const float rise : {-0.5f * RISE, -RISE, PITCH_MIN - pitch}) {
    if (rise >= 0.0f) continue;  // already as high as the camera goes
    for (const float turn : ROOM_TURNS) {
      for (const float side : {side_, -side_}) {
        const Framing f{side * turn, rise, side * LEAN};
        const float p = std::clamp(pitch + f.rise, PITCH_MIN, PITCH_MAX);
        const float free = spring->free_length_for({p, f.turn, 0.0f}, f.lean);
        const float score = std::min(free, ROOM) - TURN_COST * turn - RISE_COST * (pitch - p);
        if (score > best_score + 0.05f) {
          best = f;
          best_score = score;
        }
        if (turn == 0.0f) break;  // no side to it
      }
    }
  }
  if (best.lean != 0.0f) side_ = best.lean > 0.0f ? 1.0f : -1.0f;
  return best;
}

CameraRig::Framing CameraRig::_framing_for(const glm::vec3& soles, const glm::vec3& pivot,
                                           const glm::vec3& point, float length, bool pick_side) {
  const glm::vec3 right(std::cos(yaw), 0.0f, -std::sin(yaw));
  // Lean to the side the point lies on; straight ahead, keep the shoulder already taken.
  const float across = glm::dot(point - soles, right);
  if (pick_side && std::abs(across) > 0.15f) side_ = across > 0.0f ? 1.0f : -1.0f;
  const glm::mat3 turn = eng::euler_yxz({0.0f, yaw, 0.0f});
  const glm::vec3 low = soles + glm::vec3(0.0f, BODY_LOW, 0.0f);
  const glm::vec3 high = soles + glm::vec3(0.0f, BODY_HIGH, 0.0f);
  Framing f;
  for (int k = 0; k <= FRAMING_STEPS; ++k) {
    const float step = float(k);
    f = {side_ * step * FRAME_TURN, -step * FRAME_RISE, side_ * step * FRAME_LEAN};
    const float p = std::clamp(pitch + f.rise, PITCH_MIN, PITCH_MAX);
    const glm::vec3 eye = pivot + turn * boom_end({p, f.turn, 0.0f}, f.lean, length);
    if (segment_distance(eye, point, low, high) >= Player::RADIUS + CLEARANCE) break;
  }
  return f;
}

void CameraRig::physics_process(double dt) {
  eng::Node3D* t = target.get();
  if (!t) return;
  const float fdt = float(dt);

  // Glides, never snaps: after a teleport the camera catches up over a few steps.
  const glm::vec3 goal = t->global_position() + glm::vec3(0.0f, FOLLOW_HEIGHT + lift, 0.0f);
  const glm::vec3 here = global_position();
  set_global_position(here + (goal - here) * std::min(1.0f, FOLLOW_RATE * fdt));

  set_rotation({0.0f, yaw, 0.0f});

  // The framing's goal: room first (the boom as the user's pitch alone would have it), then what
  // he uses; of the two the wider turn, the higher rise and the wider lean win.
  const float room_free = spring->free_length_for({pitch, 0.0f, 0.0f}, 0.0f);
  // Short behind him, or short where the framing has taken the boom; once tight it stays so
  // until there is plainly room straight behind, so that the two never take turns.
  const float free_now = std::min(room_free, spring->free_length());
  tight_ = free_now < ROOM || (tight_ && room_free < ROOM + ROOM_SLACK);
  const bool tight = tight_;
  Framing want = tight ? _room_framing(free_now) : Framing{};
  if (eng::Node3D* s = subject()) {
    // Where room is short the shoulder is the one with room.
    const Framing f = _framing_for(t->global_position(), global_position(), s->global_position(),
                                   std::max(spring->free_length(), 1.0f), !tight);
    if (std::abs(f.turn) > std::abs(want.turn)) want.turn = f.turn;
    want.rise = std::min(want.rise, f.rise);
    if (std::abs(f.lean) > std::abs(want.lean)) want.lean = f.lean;
  }
  const float ease = 1.0f - std::exp(-FRAMING_RATE * fdt);
  frame_turn += (want.turn - frame_turn) * ease;
  frame_rise += (want.rise - frame_rise) * ease;
  frame_lean += (want.lean - frame_lean) * ease;
  applied_pitch_ = pitch;
  spring->set_rotation({std::clamp(pitch + frame_rise, PITCH_MIN, PITCH_MAX), frame_turn, 0.0f});
  spring->lean = frame_lean;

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
