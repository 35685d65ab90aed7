#include "game/player/player_figure.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "engine/render/nodes.h"
#include "engine/scene/scene_tree.h"
#include "game/audio/sfx.h"
#include "game/player/player.h"
#include "game/world/util.h"

namespace game {
namespace {

eng::MeshInstance3D* part(eng::Node* parent, const char* name, const eng::PrimitiveMesh& mesh,
                          const glm::vec3& pos, const eng::MaterialRef& material) {
  auto* m = parent->add<eng::MeshInstance3D>(name);
  m->mesh = mesh;
  m->material = material;
  m->set_position(pos);
  return m;
}

// Moves an angle or offset toward 0 by `factor` of itself.
float settle(float value, float factor) { return value - value * factor; }

}  // namespace

PlayerFigure::PlayerFigure(Sfx& sfx, std::string name) : eng::Node3D(std::move(name)), sfx_(sfx) {
  _build();
}

eng::Node3D* PlayerFigure::_limb(eng::Node* parent, const glm::vec3& pos, float length,
                                 const eng::MaterialRef& limb_mat,
                                 const eng::MaterialRef& top_mat) {
  auto* pivot = parent->add<eng::Node3D>("Limb");
  pivot->set_position(pos);
  part(pivot, "Segment", eng::PrimitiveMesh::capsule(0.075f, length, 12, 4),
       {0.0f, -length * 0.5f, 0.0f}, limb_mat);
  // Compared as objects: the legs pass one material twice and get no sleeve. The sleeve is a tube
  // over the upper 0.42 of the limb, a little wider at its cuff, with a rounded shoulder over the
  // limb's top: the limb leaves it through the open cuff, never through a rounded end.
  if (top_mat != limb_mat) {
    part(pivot, "Sleeve", eng::PrimitiveMesh::cylinder(0.085f, 0.092f, 0.42f * length, 16),
         {0.0f, -0.21f * length, 0.0f}, top_mat);
    part(pivot, "Shoulder", eng::PrimitiveMesh::sphere(0.085f, 0.17f, 16, 4, true),
         {0.0f, 0.0f, 0.0f}, top_mat);
  }
  return pivot;
}

void PlayerFigure::_build() {
  const eng::MaterialRef skin = Util::mat({0.74f, 0.55f, 0.4f}, 0.55f);
  const eng::MaterialRef shirt = Util::mat({0.94f, 0.93f, 0.9f}, 0.75f);
  const eng::MaterialRef jeans = Util::mat({0.16f, 0.2f, 0.34f}, 0.85f);
  const eng::MaterialRef hair = Util::mat({0.07f, 0.05f, 0.04f}, 0.9f);
  const eng::MaterialRef shoe = Util::mat({0.1f, 0.09f, 0.08f}, 0.6f);
  const eng::MaterialRef belt = Util::mat({0.25f, 0.16f, 0.09f}, 0.7f);

  body_pivot = add<eng::Node3D>("BodyPivot");
  // The parts face their local -z; the half turn makes the face lead along the heading, which
  // turns the figure's +z toward the direction of travel.
  body_pivot->set_rotation({0.0f, glm::pi<float>(), 0.0f});
  eng::Node3D* b = body_pivot;

  torso_ = part(b, "Torso", eng::PrimitiveMesh::capsule(0.23f, 0.78f, 24, 6), {0.0f, 1.16f, 0.0f},
                shirt);
  torso_->set_scale({1.0f, 1.0f, 0.72f});
  part(b, "Hips", eng::PrimitiveMesh::box({0.42f, 0.14f, 0.28f}), {0.0f, 0.85f, 0.0f}, belt);
  part(b, "Neck", eng::PrimitiveMesh::cylinder(0.075f, 0.09f, 0.1f), {0.0f, 1.52f, 0.0f}, skin);
  part(b, "Head", eng::PrimitiveMesh::sphere(0.145f, 0.31f, 32, 16), {0.0f, 1.66f, 0.0f}, skin);
  // A dome 0.24 tall: the mesh's height is that of the whole sphere it is the upper half of.
  part(b, "Hair", eng::PrimitiveMesh::sphere(0.152f, 0.48f, 32, 8, true), {0.0f, 1.7f, 0.0f}, hair)
      ->set_rotation({glm::radians(-8.0f), 0.0f, 0.0f});
  for (float x : {-0.055f, 0.055f})
    part(b, "Eye", eng::PrimitiveMesh::sphere(0.022f, 0.044f, 8, 4), {x, 1.68f, -0.125f},
         Util::mat({0.05f, 0.04f, 0.03f}, 0.4f));

  arm_l = _limb(b, {-0.3f, 1.4f, 0.0f}, 0.58f, skin, shirt);
  arm_r = _limb(b, {0.3f, 1.4f, 0.0f}, 0.58f, skin, shirt);
  leg_l = _limb(b, {-0.12f, 0.82f, 0.0f}, 0.8f, jeans, jeans);
  leg_r = _limb(b, {0.12f, 0.82f, 0.0f}, 0.8f, jeans, jeans);
  arm_l->set_name("ArmL");
  arm_r->set_name("ArmR");
  leg_l->set_name("LegL");
  leg_r->set_name("LegR");
  for (eng::Node3D* leg : {leg_l, leg_r})
    part(leg, "Shoe", eng::PrimitiveMesh::box({0.16f, 0.1f, 0.3f}), {0.0f, -0.4f, -0.05f}, shoe);
}

void PlayerFigure::_update_anim(double dt, float s) {
  const float fdt = float(dt);
  if (s > MOVING_SPEED) {
    anim_time += fdt * (2.2f + 1.35f * s);
    const float wave = std::sin(anim_time);
    const float swing = wave * std::clamp(s / Player::RUN, 0.25f, 1.0f) * 0.85f;
    // Each arm swings with the opposite leg.
    gait_ = {swing, -swing, -0.75f * swing, 0.75f * swing, std::fabs(wave) * 0.045f, wave * 0.02f};
    _apply();

    // The distance asked for, not the one travelled: footsteps go on against a wall or in the air.
    step_timer -= fdt * s;
    if (step_timer <= 0.0f) {
      step_timer = STEP_METRES;
      const float pitch = tree() ? float(tree()->random().randf_range(0.85, 1.15)) : 1.0f;
      sfx_.play("step", pitch, -12.0f);
    }
    return;
  }

  const float k = fdt * 8.0f;
  for (float* v : {&gait_.leg_l, &gait_.leg_r, &gait_.arm_l, &gait_.arm_r, &gait_.bob, &gait_.roll})
    *v = settle(*v, k);
  _apply();
}

void PlayerFigure::_update_pose(double dt, bool on_floor, float s) {
  const float fdt = float(dt);
  // Each weight eases toward its goal at its own rate, never past it, and settles on it once
  // too near to show.
  auto ease = [fdt](float& v, float goal, float rate) {
    v += (goal - v) * std::min(1.0f, rate * fdt);
    if (std::fabs(goal - v) < 1e-3f) v = goal;
  };
  const bool still = on_floor && s <= MOVING_SPEED;
  ease(idle, still ? 1.0f : 0.0f, still ? 1.5f : 6.0f);
  if (idle > 0.0f) breath_time = std::fmod(breath_time + fdt, BREATH_PERIOD);
  ease(air, on_floor ? 0.0f : 1.0f, on_floor ? 14.0f : 5.0f);
  ease(crouch, 0.0f, 9.0f);
  ease(landing, 0.0f, 5.0f);
  _apply();
}

void PlayerFigure::crouch_into_jump() { crouch = 1.0f; }

void PlayerFigure::land(float fall_speed) {
  // A step down gives a little; a full jump's fall gives fully.
  landing = std::max(landing, std::clamp(fall_speed / Player::JUMP, 0.3f, 1.0f));
  air = 0.0f;
}

void PlayerFigure::_apply() {
  const float breath = idle * std::sin(glm::two_pi<float>() * breath_time / BREATH_PERIOD);
  // The legs part fore and aft; with the soles kept on the ground the hips sink by as much as
  // that shortens the legs' reach, which is the crouch.
  const float spring = 0.42f * crouch;
  const float give = 0.46f * landing;
  const float split = spring + give;
  const float sink = HIP_HEIGHT * (1.0f - std::cos(std::min(split, 1.2f)));
  const float lean = -0.22f * crouch - 0.2f * landing;  // forward, toward the face
  const float tuck = 0.4f * air;
  const float arm_fwd = -0.7f * crouch + 0.35f * landing + 0.25f * air;  // back, then out front
  const float arm_out = 0.02f * (idle + breath) + 0.45f * air + 0.2f * landing;

  leg_l->set_rotation({gait_.leg_l + split + tuck, 0.0f, 0.0f});
  leg_r->set_rotation({gait_.leg_r - split - 0.6f * tuck, 0.0f, 0.0f});
  arm_l->set_rotation({gait_.arm_l + arm_fwd, 0.0f, -arm_out});
  arm_r->set_rotation({gait_.arm_r + arm_fwd, 0.0f, arm_out});
  body_pivot->set_position({0.0f, gait_.bob - sink, 0.0f});
  body_pivot->set_rotation({lean, glm::pi<float>(), gait_.roll});
  const float swell = 1.0f + BREATH_CHEST * breath;
  torso_->set_scale({swell, 1.0f + 0.4f * BREATH_CHEST * breath, 0.72f * swell});
}

}  // namespace game
