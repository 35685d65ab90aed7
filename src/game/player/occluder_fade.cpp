/*
 * Fades the meshes that stand between the camera and the player, along with the glowing parts and
 * signs fixed to them, and the player's own meshes when the camera comes close. `watch` picks the
 * scene; each `update` then tests five segments from the eye to the body against cached boxes and
 * eases the fades. A periodic `rescan` refreshes the lists, after which `attach` links carriers to
 * what they carry by index, so the lists must keep their order until the next one. Carriers fade
 * first in a frame, and `fade_attached` then passes their new values on.
 */
#include "game/player/occluder_fade.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/physics/bodies.h"

namespace game {
namespace {

// The box around a generated mesh, in its own frame: every primitive is centred on its origin.
void local_box(const eng::PrimitiveMesh& m, glm::vec3& centre, glm::vec3& half) {
  using Kind = eng::PrimitiveMesh::Kind;
  centre = glm::vec3(0.0f);
  switch (m.kind) {
    case Kind::Box:
      half = 0.5f * m.size;
      break;
    case Kind::Cylinder: {
      const float r = std::max(m.top_radius, m.bottom_radius);
      // The wider end sets the box, so a cone is covered too: radii 0.2 and 0.5 with height 2 give
      // half extents 0.5, 1, 0.5.
      half = {r, 0.5f * m.height, r};
      break;
    }
    case Kind::Sphere:
    case Kind::Capsule:
      half = {m.radius, 0.5f * m.height, m.radius};
      break;
    case Kind::Torus:
      half = glm::vec3(m.outer_radius);  // whichever way its ring lies
      break;
  }
  // A negative size would put `lo` above `hi`, and the parallel-axis test below would then reject
  // every segment.
  half = glm::abs(half);
}

// Whether the segment from a to b (in the box's frame) meets the box.
bool segment_meets_box(const glm::vec3& a, const glm::vec3& b, const glm::vec3& lo,
                       const glm::vec3& hi) {
  // Narrows the part of the segment, t from 0 to 1, that lies between each pair of faces; it
  // misses once nothing is left. From x = -2 to 2 against faces at -0.5 and 0.5, t0 becomes 0.375
  // and t1 0.625, a hit.
  const glm::vec3 d = b - a;
  float t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    // Along an axis the segment hardly moves on, dividing would blow up; it is enough that the
    // start lies between the two faces.
    if (std::abs(d[i]) < 1e-8f) {
      if (a[i] < lo[i] || a[i] > hi[i]) return false;
      continue;
    }
    const float inv = 1.0f / d[i];
    float n = (lo[i] - a[i]) * inv, f = (hi[i] - a[i]) * inv;
    if (n > f) std::swap(n, f);
    t0 = std::max(t0, n);
    t1 = std::min(t1, f);
    if (t0 > t1) return false;
  }
  return true;
}

// Projects p onto the line and clamps to the ends; a segment of no length gives the distance to a.
float distance_to_segment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + t * ab));
}

}  // namespace

OccluderFade::OccluderFade(std::string name) : eng::Node(std::move(name)) {}

// Everything still alive gets its full opacity back before the lists are dropped, since nothing
// would restore it afterwards. With a null scene, player or camera, `update` then does nothing.
void OccluderFade::watch(eng::Node* scene, eng::Node3D* player, eng::Node3D* camera) {
  for (Tracked& t : meshes_)
    if (eng::MeshInstance3D* m = t.mesh.get()) m->set_fade(1.0f);
  for (const auto& h : hero_)
    if (eng::MeshInstance3D* m = h.get()) m->set_fade(1.0f);
  hero_.clear();
  hero_fade_ = 1.0f;
  for (Sign& g : signs_) {
    g.fade = 1.0f;
    if (eng::Label3D* l = g.label.get()) {
      l->modulate.a = g.fill;
      l->outline_modulate.a = g.outline;
    }
  }
  signs_.clear();
  meshes_.clear();
  known_.clear();
  in_the_way_.clear();
  scene_ = scene ? scene->handle() : eng::Handle<eng::Node>();
  player_ = player ? player->handle_as<eng::Node3D>() : eng::Handle<eng::Node3D>();
  camera_ = camera ? camera->handle_as<eng::Node3D>() : eng::Handle<eng::Node3D>();
  scanned_ = false;
}

// Caches the mesh's world placement. Siblings share the parent frame kept in `frame_`, so
// `frame_of_` must be reset whenever a parent may have moved or been freed.
void OccluderFade::place(Tracked& t, eng::MeshInstance3D& mesh) {
  if (mesh.parent() != frame_of_) {
    frame_of_ = mesh.parent();
    frame_ = glm::mat4(1.0f);
    frame_shown_ = true;
    for (const eng::Node* n = frame_of_; n; n = n->parent()) {
      if (auto* n3 = dynamic_cast<const eng::Node3D*>(n)) {
        frame_ = n3->transform() * frame_;
        frame_shown_ = frame_shown_ && n3->visible();
      }
    }
  }
  const glm::mat4 world = frame_ * mesh.transform();
  t.world_centre = glm::vec3(world * glm::vec4(t.centre, 1.0f));
  const glm::mat3 a(world);
  // The sum is the half extent of the world-aligned box around the turned one, and its length
  // reaches at least to every corner: unturned half extents 1, 2, 2 give 3.
  t.world_radius = glm::length(glm::abs(a[0]) * t.half.x + glm::abs(a[1]) * t.half.y +
                               glm::abs(a[2]) * t.half.z);
  // A flattened mesh has no inside to cross: it is left out like a hidden one.
  const bool flat = glm::determinant(a) == 0.0f;
  // The identity only fills the place of an inverse that does not exist; `shown` is false then,
  // which keeps it from being used.
  t.to_local = flat ? glm::mat4(1.0f) : glm::inverse(world);
  t.shown = !flat && frame_shown_ && mesh.visible();
}

// A node already in `known_` is skipped. Reading a faded label's alpha again would make that
// lowered value its full one.
void OccluderFade::scan(eng::Node& node) {
  if (auto* l = dynamic_cast<eng::Label3D*>(&node); l && known_.insert(l).second)
    signs_.push_back({l->handle_as<eng::Label3D>(), l->modulate.a, l->outline_modulate.a, 1.0f});
  if (auto* m = dynamic_cast<eng::MeshInstance3D*>(&node); m && known_.insert(m).second) {
    Tracked t;
    t.mesh = m->handle_as<eng::MeshInstance3D>();
    local_box(m->mesh, t.centre, t.half);
    place(t, *m);
    meshes_.push_back(t);
  }
  for (const auto& c : node.children()) scan(*c);
}

void OccluderFade::rescan() {
  // Freed meshes leave; new ones join, the rest keep their fade.
  std::erase_if(meshes_, [](const Tracked& t) { return !t.mesh; });
  std::erase_if(signs_, [](const Sign& g) { return !g.label; });
  // Rebuilt from living nodes only, so that a new node at a freed one's address is not taken for
  // known.
  known_.clear();
  for (const Tracked& t : meshes_) known_.insert(t.mesh.get());
  for (const Sign& g : signs_) known_.insert(g.label.get());
  frame_of_ = nullptr;
  if (eng::Node* s = scene_.get()) scan(*s);
  // Must follow the erasing and the scan, since both change the lists that the stored indices
  // point into.
  attach();
  hero_.clear();
  std::vector<eng::Node*> todo;
  if (eng::Node* p = player_.get()) todo.push_back(p);
  while (!todo.empty()) {
    eng::Node* n = todo.back();
    todo.pop_back();
    if (auto* m = dynamic_cast<eng::MeshInstance3D*>(n)) {
      hero_.push_back(m->handle_as<eng::MeshInstance3D>());
      // `fade_hero` writes only when the value changes, so a part added since the last scan takes
      // the current fade here.
      m->set_fade(hero_fade_);
    }
    for (const auto& c : n->children()) todo.push_back(c.get());
  }
  since_scan_ = 0.0;
  scanned_ = true;
}

void OccluderFade::update(float dt) {
  in_the_way_.clear();
  eng::Node3D* player = player_.get();
  eng::Node3D* camera = camera_.get();
  if (!scene_ || !player || !camera) return;
  since_scan_ += double(dt);
  if (!scanned_ || since_scan_ >= RESCAN_SECONDS) rescan();

  const glm::mat4 cam_world = camera->global_transform();
  const glm::vec3 eye(cam_world[3]);
  const glm::vec3 soles = player->global_position();
  glm::vec3 across(cam_world[0]);
  across.y = 0.0f;
  across = glm::length(across) > 1e-6f ? glm::normalize(across) * SIDE : glm::vec3(SIDE, 0, 0);
  const std::array<glm::vec3, 5> points = {
      soles + glm::vec3(0, HEAD, 0), soles + glm::vec3(0, CHEST, 0), soles + glm::vec3(0, FEET, 0),
      soles + glm::vec3(0, FEET, 0) + across, soles + glm::vec3(0, FEET, 0) - across};
  // Every line lies within this reach of the line to the middle point.
  const glm::vec3 middle = soles + glm::vec3(0, 0.5f * (HEAD + FEET), 0);
  // At equal fractions along the way, the line to a point strays from the line to `middle` by no
  // more than their distance, so widening by the largest one misses no mesh in the coarse test.
  float spread = 0.0f;
  for (const glm::vec3& p : points) spread = std::max(spread, glm::length(p - middle));

  // A full fade between 1 and FADED takes EASE_SECONDS; a dt of zero or less moves nothing.
  const float step = dt > 0.0f ? dt * (1.0f - FADED) / EASE_SECONDS : 0.0f;
  fade_hero(eye, soles, step);
  const std::size_t n = meshes_.size();
  frame_of_ = nullptr;  // parents may have moved since the last frame
  // Only a slice of the meshes is placed anew each frame, in turn, so a moving mesh may be tested
  // at an older place. The modulo keeps the index valid after the list shrinks.
  for (std::size_t k = 0; k < std::min(REFRESH_PER_FRAME, n); ++k) {
    Tracked& t = meshes_[(refresh_next_ + k) % n];
    if (eng::MeshInstance3D* m = t.mesh.get()) place(t, *m);
  }
  if (n > 0) refresh_next_ = (refresh_next_ + REFRESH_PER_FRAME) % n;

  for (Tracked& t : meshes_) {
    const bool near =
        t.shown && distance_to_segment(t.world_centre, eye, middle) <= t.world_radius + spread;
    // A mesh that has left the lines is still visited until its fade is back to 1.
    if (!near && !t.fading) continue;
    eng::MeshInstance3D* m = t.mesh.get();
    if (!m) continue;
    bool blocks = false;
    if (near) {
      const glm::vec3 a(t.to_local * glm::vec4(eye, 1.0f));
      const glm::vec3 lo = t.centre - t.half, hi = t.centre + t.half;
      for (const glm::vec3& p : points) {
        if (segment_meets_box(a, glm::vec3(t.to_local * glm::vec4(p, 1.0f)), lo, hi)) {
          blocks = true;
          break;
        }
      }
    }
    const float f = m->fade();
    const float goal = blocks ? FADED : 1.0f;
    m->set_fade(f < goal ? std::min(goal, f + step) : std::max(goal, f - step));
    t.fading = m->fade() < 1.0f || blocks;
    if (blocks) in_the_way_.push_back(m);
  }
  fade_attached();
}

namespace {

// The group a mesh belongs to: its parent, or the parent of the solid body that holds it.
const eng::Node* group_of(const eng::Node& n) {
  const eng::Node* p = n.parent();
  // A mesh inside a body thus shares a group with a label placed beside that body.
  if (p && dynamic_cast<const eng::CollisionObject3D*>(p)) p = p->parent();
  return p;
}

bool glows(const eng::MeshInstance3D& m) { return m.material && m.material->emission_enabled; }

}  // namespace

void OccluderFade::attach() {
  // What could belong to something, by group.
  std::unordered_map<const eng::Node*, std::vector<std::size_t>> glow_at, sign_at;
  for (std::size_t i = 0; i < meshes_.size(); ++i)
    if (const eng::MeshInstance3D* m = meshes_[i].mesh.get(); m && glows(*m))
      glow_at[group_of(*m)].push_back(i);
  for (std::size_t i = 0; i < signs_.size(); ++i)
    if (const eng::Label3D* l = signs_[i].label.get()) sign_at[l->parent()].push_back(i);

  // Measures in the carrier's own frame, where points inside the box come out negative and count
  // as on it. The reach scales with the carrier: at scale 2 it is twice as long in the world.
  auto on_it = [](const Tracked& t, const glm::vec3& world) {
    const glm::vec3 p(t.to_local * glm::vec4(world, 1.0f));
    const glm::vec3 d = glm::abs(p - t.centre) - t.half;
    return std::max(d.x, std::max(d.y, d.z)) <= ATTACH_REACH;
  };
  for (Tracked& t : meshes_) {
    t.glows.clear();
    t.signs.clear();
    const eng::MeshInstance3D* m = t.mesh.get();
    if (!m || !t.shown || glows(*m)) continue;  // a glowing part belongs, it owns nothing
    const eng::Node* g = group_of(*m);
    if (auto it = glow_at.find(g); it != glow_at.end())
      for (std::size_t k : it->second)
        if (on_it(t, meshes_[k].world_centre)) t.glows.push_back(k);
    if (auto it = sign_at.find(g); it != sign_at.end())
      for (std::size_t k : it->second)
        if (on_it(t, signs_[k].label->global_position())) t.signs.push_back(k);
  }
}

void OccluderFade::fade_attached() {
  // Starts at full, so a sign with no faded carrier returns to its own alpha; with several, the
  // most faded one wins.
  sign_goal_.assign(signs_.size(), 1.0f);
  for (const Tracked& t : meshes_) {
    const eng::MeshInstance3D* m = t.mesh.get();
    if (!m || (t.glows.empty() && t.signs.empty())) continue;
    const float f = m->fade();
    if (f >= 1.0f) continue;
    for (std::size_t k : t.glows) {
      Tracked& g = meshes_[k];
      // Only ever lowers the glow, so a part that fades further on its own account keeps its lower
      // value.
      if (eng::MeshInstance3D* gm = g.mesh.get(); gm && gm->fade() > f) {
        gm->set_fade(f);
        g.fading = true;  // eases back by itself once its carrier does
      }
    }
    for (std::size_t k : t.signs) sign_goal_[k] = std::min(sign_goal_[k], f);
  }
  for (std::size_t k = 0; k < signs_.size(); ++k) {
    Sign& g = signs_[k];
    if (g.fade == sign_goal_[k]) continue;
    g.fade = sign_goal_[k];
    if (eng::Label3D* l = g.label.get()) {
      // Scales the alpha recorded at the scan, not the current one, so fades never pile up: 0.8 at
      // fade 0.5 gives 0.4.
      l->modulate.a = g.fill * g.fade;
      l->outline_modulate.a = g.outline * g.fade;
    }
  }
}

void OccluderFade::fade_hero(const glm::vec3& eye, const glm::vec3& soles, float step) {
  const float gap =
      distance_to_segment(eye, soles + glm::vec3(0, FEET, 0), soles + glm::vec3(0, HEAD, 0)) -
      HERO_RADIUS;
  // Runs from 0 at HERO_GONE to 1 at HERO_NEAR, which must be the larger. Halfway between them the
  // goal lies halfway between FADED and 1.
  const float share = std::clamp((gap - HERO_GONE) / (HERO_NEAR - HERO_GONE), 0.0f, 1.0f);
  const float goal = FADED + (1.0f - FADED) * share;
  const float f = hero_fade_;
  hero_fade_ = f < goal ? std::min(goal, f + step) : std::max(goal, f - step);
  if (hero_fade_ == f) return;
  for (const auto& h : hero_)
    if (eng::MeshInstance3D* m = h.get()) m->set_fade(hero_fade_);
}

}  // namespace game
