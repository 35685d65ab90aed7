#include "game/puzzles/mirror_beam.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>
#include <glm/trigonometric.hpp>

#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "game/audio/sfx.h"
#include "game/player/interactable.h"
#include "game/player/player.h"
#include "game/puzzles/stele.h"
#include "game/state/game.h"
#include "game/world/util.h"

namespace game {

namespace {

constexpr const char* STELE_TEXT = "الضوء يحتاج طريقًا";
constexpr const char* STELE_BODY =
    "حجرٌ متوهّج يُطلق شعاعًا من الضوء، وفي طريقه مرآتان تدوران على قاعدتيهما. "
    "أدِر كلَّ مرآة إلى الزاوية الصحيحة حتى يبلغ الشعاع العين الحمراء.";

const glm::vec3 STONE{0.48f, 0.45f, 0.4f};
const glm::vec3 GLOW{0.55f, 0.85f, 1.0f};
const glm::vec3 BEAM{0.6f, 0.9f, 1.0f};
const glm::vec3 EYE{0.95f, 0.45f, 0.2f};
// Reached, the eye burns hotter: toward white, so the change shows through a tone curve that
// keeps a bright colour's hue.
const glm::vec3 EYE_REACHED{1.0f, 0.82f, 0.6f};

// A volume that the beam's rays find and that watches nothing.
eng::Area3D* beam_volume(eng::Node* parent, const glm::vec3& pos, const glm::vec3& size,
                         std::uint32_t layer) {
  auto* v = parent->add<eng::Area3D>();
  v->set_position(pos);
  v->collision_layer = layer;
  v->collision_mask = 0;
  v->monitoring = false;
  v->monitorable = true;
  auto* shape = v->add<eng::CollisionShape3D>();
  shape->shape = eng::Shape::box(size);
  return v;
}

// The Euler turn (yaw, pitch, roll as Node3D applies them) of the shortest rotation taking +y
// onto the unit vector u.
glm::vec3 turn_up_onto(const glm::vec3& u) {
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  const glm::vec3 axis = glm::cross(up, u);
  const float s = glm::length(axis);
  const float c = glm::dot(up, u);
  if (s < 1e-6f) return c > 0.0f ? glm::vec3(0.0f) : glm::vec3(glm::pi<float>(), 0.0f, 0.0f);
  const glm::vec3 k = axis / s;
  // Rodrigues: R = I + sin K + (1 - cos) K^2, column-major.
  const glm::mat3 kx(0.0f, k.z, -k.y, -k.z, 0.0f, k.x, k.y, -k.x, 0.0f);
  const glm::mat3 m = glm::mat3(1.0f) + s * kx + (1.0f - c) * (kx * kx);
  // R = Ry(a) Rx(b) Rz(c) taken apart.
  const float yaw = std::atan2(m[2][0], m[2][2]);
  const float pitch = std::atan2(-m[2][1], std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1]));
  const float sy = std::sin(yaw), cy = std::cos(yaw);
  const float roll = std::atan2(sy * m[1][2] - cy * m[1][0], cy * m[0][0] - sy * m[0][2]);
  return {pitch, yaw, roll};
}

}  // namespace

MirrorBeam::MirrorBeam(Game& game, Sfx& sfx, Notices* notices, std::string name)
    : Puzzle({ID, TITLE, REWARD}, game, sfx, notices, std::move(name)) {}

void MirrorBeam::build(const glm::vec3& pos, Player* p) {
  set_position(pos);
  if (p) player = p->handle_as<Player>();
  const eng::MaterialRef stone = Util::mat(STONE, 0.85f);

  Util::solid(this, {0.0f, 1.2f, 0.0f}, {1.0f, 2.4f, 1.0f}, stone);
  Util::sphere(this, {0.0f, 2.6f, 0.0f}, 0.3f, Util::emissive(GLOW, 2.4f), Util::ROUND);
  Util::omni(this, {0.0f, 2.6f, 0.0f}, GLOW, 1.2f, 6.0f);

  const eng::MaterialRef glass = Util::mat({0.75f, 0.8f, 0.88f}, 0.1f, 0.9f);
  for (int i = 0; i < 2; ++i) {
    Mirror& m = mirrors[std::size_t(i)];
    m.node = add<eng::Node3D>(i == 0 ? "Mirror0" : "Mirror1");
    m.node->set_position({8.0f, 1.3f, -10.0f * float(i)});
    Util::solid(m.node, {0.0f, -1.1f, 0.0f}, {0.5f, 2.2f, 0.5f}, stone);
    // Mirror 0 starts edge-on to the beam (normal +z), mirror 1 square to it (normal +x).
    m.base_deg = i == 0 ? -90.0f : 0.0f;
    m.disc = Util::box(m.node, DISC_OFFSET, {0.12f, 1.5f, 1.5f}, glass, glm::radians(m.base_deg));
    // Not turned with the disc: the beam meets the same box whatever the mirror's angle.
    m.face = beam_volume(m.node, glm::vec3(0.0f), {2.6f, 2.8f, 2.6f}, LAYER_MIRROR);
    m.point = m.node->add<Interactable>("TurnPoint");
    m.point->setup("أدر المرآة", [this, i] { turn_mirror(i); });
  }

  receiver = beam_volume(this, {0.0f, 1.4f, -10.0f}, {1.8f, 2.4f, 1.8f}, LAYER_TRIGGER);
  receiver->mark = RECEIVER_MARK;
  Util::solid(this, {0.0f, 0.5f, -10.0f}, {1.4f, 1.0f, 1.4f}, stone);
  // The red eye burns brighter once the beam has reached it.
  _use_as_lamp(
      Util::sphere(this, {0.0f, 1.8f, -10.0f}, 0.35f, Util::emissive(EYE, 1.0f), Util::ROUND),
      EYE_REACHED, 3.2f);

  const eng::MaterialRef beam = Util::emissive(BEAM, 2.5f);
  for (auto*& leg : segments) {
    leg = Util::cyl(this, glm::vec3(0.0f), BEAM_RADIUS, 1.0f, beam, 12);
    leg->cast_shadow = false;  // light casts no shadow; and it moves with the eye
    leg->set_visible(false);
  }

  stele(this, notices_, {-2.6f, 0.0f, 2.6f}, STELE_TEXT, TITLE, STELE_BODY, 0.0f, NOTE_TITLE);
}

void MirrorBeam::turn_mirror(int i) {
  if (done || i < 0 || i >= int(mirrors.size())) return;
  Mirror& m = mirrors[std::size_t(i)];
  // Counted in whole steps, so eight turns bring the disc back exactly.
  m.turns = (m.turns + 1) % TURNS_PER_ROUND;
  m.disc->set_rotation({0.0f, glm::radians(disc_deg(i)), 0.0f});
  sfx_.play("click", 1.1f, -8.0f);
}

float MirrorBeam::disc_deg(int i) const {
  const Mirror& m = mirrors[std::size_t(i)];
  return m.base_deg + TURN_DEG * float(m.turns);
}

glm::vec3 MirrorBeam::mirror_normal(int i) const {
  return glm::normalize(glm::vec3(mirrors[std::size_t(i)].disc->global_transform()[0]));
}

void MirrorBeam::physics_process(double /*dt*/) {
  if (!done) trace();
}

void MirrorBeam::process(double /*dt*/) { fit_to_eye(); }

float MirrorBeam::ray_radius(const glm::vec3& eye, const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0.0f ? std::clamp(glm::dot(eye - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  const float d = glm::distance(eye, a + t * ab);
  return std::clamp(RAY_ANGLE * d, RAY_THINNEST, BEAM_RADIUS);
}

void MirrorBeam::_find_eye(eng::Node& n) {
  if (auto* c = dynamic_cast<eng::Camera3D*>(&n); c && c->current)
    eye_ = c->handle_as<eng::Camera3D>();
  for (const auto& child : n.children()) _find_eye(*child);
}

const eng::Camera3D* MirrorBeam::_eye() {
  // Cameras come and go rarely: the tree is walked again about once a second.
  constexpr int LOOK_AGAIN = 60;
  const eng::Camera3D* kept = eye_.get();
  if (tree() && (!kept || !kept->current || ++eye_age_ >= LOOK_AGAIN)) {
    eye_age_ = 0;
    eye_ = {};
    _find_eye(tree()->root());
  }
  return eye_.get();
}

void MirrorBeam::fit_to_eye() {
  const eng::Camera3D* eye = _eye();
  if (!eye) return;
  const glm::vec3 at = eye->global_position();
  for (int i = 0; i < LEGS; ++i) {
    eng::MeshInstance3D* leg = segments[std::size_t(i)];
    if (!leg->visible()) continue;
    const auto& [a, b] = ends_[std::size_t(i)];
    const float s = ray_radius(at, a, b) / BEAM_RADIUS;
    leg->set_scale({s, leg->scale().y, s});
  }
}

void MirrorBeam::trace() {
  eng::PhysicsWorld* world = tree() ? tree()->service<eng::PhysicsWorld>() : nullptr;
  if (!world) return;

  exclude_[0] = player.get();
  eng::QueryFilter filter;
  filter.mask = LAYER_WORLD | LAYER_TRIGGER | LAYER_MIRROR;
  filter.bodies = true;
  filter.areas = true;
  if (exclude_[0])
    filter.exclude = std::span<const eng::CollisionObject3D* const>(exclude_.data(), 1);

  glm::vec3 p = global_position() + glm::vec3(0.0f, START_HEIGHT, 0.0f) + START_OUT * dir0;
  glm::vec3 d = dir0;
  int last = -1;
  for (int i = 0; i < LEGS; ++i) {
    last = i;
    const glm::vec3 far = p + RAY_LENGTH * d;
    const eng::RayHit hit = world->intersect_ray(p, far, filter);
    if (!hit) {
      _draw_leg(i, p, far);
      break;
    }
    glm::vec3 h = hit.point;
    const int m = _mirror_of(hit.collider);
    if (m >= 0) {
      // From the face of the mirror's big volume onto its centre line across the beam.
      const glm::vec3 c = mirrors[std::size_t(m)].node->global_position() + DISC_OFFSET;
      if (std::abs(d.x) > std::abs(d.z))
        h.x = c.x;
      else
        h.z = c.z;
    }
    _draw_leg(i, p, h);
    if (hit.collider->has_mark(RECEIVER_MARK)) {
      // A restored puzzle draws its beam without solving again.
      if (!done) _solved();
      break;
    }
    if (m < 0) break;
    const glm::vec3 n = mirror_normal(m);
    d = glm::normalize(d - 2.0f * glm::dot(d, n) * n);
    p = h + BOUNCE_OFFSET * d;
  }
  for (int i = last + 1; i < LEGS; ++i) segments[std::size_t(i)]->set_visible(false);
}

void MirrorBeam::_draw_leg(int i, const glm::vec3& a, const glm::vec3& b) {
  eng::MeshInstance3D* leg = segments[std::size_t(i)];
  const float len = glm::distance(a, b);
  if (len < MIN_LEG) {
    leg->set_visible(false);
    return;
  }
  leg->set_visible(true);
  // The puzzle's axes are the world's: only its origin lies between world and local.
  leg->set_position(0.5f * (a + b) - global_position());
  leg->set_rotation(turn_up_onto((b - a) / len));
  ends_[std::size_t(i)] = {a, b};
  const eng::Camera3D* eye = _eye();
  const float s = eye ? ray_radius(eye->global_position(), a, b) / BEAM_RADIUS : 1.0f;
  leg->set_scale({s, len, s});
}

int MirrorBeam::_mirror_of(const eng::CollisionObject3D* c) const {
  for (std::size_t i = 0; i < mirrors.size(); ++i)
    if (mirrors[i].face == c) return int(i);
  return -1;
}

void MirrorBeam::_solved() {
  _solve();
  // The solve's own save came before this note; a note that is new is saved at once.
  const bool fresh = !game_.has_note(NOTE_TITLE);
  game_.add_note(NOTE_TITLE, SOLVED_NOTE);
  if (fresh) (void)game_.save_game();  // a failed save keeps the note for the next autosave
}

void MirrorBeam::restore(const Game& game) {
  if (done || !game.is_solved(ID)) return;
  // One step each: mirror 0 turns the beam north, mirror 1 west into the eye.
  constexpr std::array<int, 2> ANSWER = {1, 1};
  for (std::size_t i = 0; i < mirrors.size(); ++i) {
    mirrors[i].turns = ANSWER[i];
    mirrors[i].disc->set_rotation({0.0f, glm::radians(disc_deg(int(i))), 0.0f});
  }
  done = true;
  _light_lamp();
  trace();
}

int MirrorBeam::visible_legs() const {
  int n = 0;
  for (const auto* leg : segments) n += leg->visible() ? 1 : 0;
  return n;
}

glm::vec3 MirrorBeam::leg_start(int i) const {
  return glm::vec3(segments[std::size_t(i)]->global_transform() *
                   glm::vec4(0.0f, -0.5f, 0.0f, 1.0f));
}

glm::vec3 MirrorBeam::leg_end(int i) const {
  return glm::vec3(segments[std::size_t(i)]->global_transform() *
                   glm::vec4(0.0f, 0.5f, 0.0f, 1.0f));
}

eng::Json MirrorBeam::describe() const {
  return eng::Json{
      {"done", done}, {"turns", {mirrors[0].turns, mirrors[1].turns}}, {"legs", visible_legs()}};
}

}  // namespace game
