#include "game/puzzles/glints.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "game/player/interactable.h"
#include "game/puzzles/puzzle.h"
#include "game/puzzles/puzzle_kit.h"
#include "game/puzzles/stele.h"
#include "game/state/game.h"
#include "game/world/layers.h"
#include "game/world/util.h"

namespace game {

Glints::Glints(std::string name) : eng::Node3D(std::move(name)) {
  // One warm glow shared by all; the renderer's halo round glowing surfaces softens it.
  const eng::MaterialRef glow = Util::emissive({1.0f, 0.9f, 0.6f}, 3.0f);
  for (eng::MeshInstance3D*& s : sparks_) {
    s = add<eng::MeshInstance3D>("Glint");
    s->mesh = eng::PrimitiveMesh::sphere(SIZE, 2.0f * SIZE, 8, 4);
    s->material = glow;
    s->cast_shadow = false;
    s->set_visible(false);
  }
}

void Glints::watch(eng::Node3D* player) {
  player_ = player ? player->handle_as<eng::Node3D>() : eng::Handle<eng::Node3D>();
}

bool Glints::wants_glint(const Interactable& point) {
  if (!point.enabled || point.used) return false;
  // A stele whose note the notebook holds was read, in this run or before a Continue (the point
  // itself keeps no state across one).
  if (const auto* stele = dynamic_cast<const Stele*>(point.parent())) {
    const Game* game = PuzzleKit::game_of(stele);
    if (game && game->has_note(stele->note_title)) return false;
  }
  for (const eng::Node* n = point.parent(); n; n = n->parent())
    if (const auto* p = dynamic_cast<const Puzzle*>(n)) return !p->done;
  return true;
}

glm::vec3 Glints::place_for(const Interactable& point, const glm::vec3& chest) const {
  const glm::vec3 at = point.global_position();
  eng::PhysicsWorld* world = tree() ? tree()->service<eng::PhysicsWorld>() : nullptr;
  if (!world || glm::distance(at, chest) < 1e-3f) return at;
  eng::QueryFilter filter;
  filter.mask = LAYER_WORLD;
  const eng::CollisionObject3D* me = dynamic_cast<const eng::CollisionObject3D*>(player_.get());
  if (me) filter.exclude = std::span<const eng::CollisionObject3D* const>(&me, 1);
  const eng::RayHit hit = world->intersect_ray(chest, at, filter);
  // On the face of the thing itself; past a wall the sparkle stays at the point, hidden by it.
  if (!hit || glm::distance(hit.point, at) > 1.0f) return at;
  return hit.point + glm::normalize(chest - at) * OFF_SURFACE;
}

void Glints::update(float dt) {
  time_ = std::fmod(time_ + dt, 1000.0f);
  shown_.clear();
  near_.clear();
  eng::Node3D* player = player_.get();
  if (player && tree()) {
    const glm::vec3 soles = player->global_position();
    for (eng::Node* n : tree()->tagged(Interactable::TAG)) {
      auto* p = dynamic_cast<Interactable*>(n);
      if (!p || !wants_glint(*p)) continue;
      const float d = glm::distance(p->global_position(), soles);
      if (d <= RANGE) near_.emplace_back(d, p);
    }
    std::sort(near_.begin(), near_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  const glm::vec3 chest =
      player ? player->global_position() + glm::vec3(0.0f, CHEST, 0.0f) : glm::vec3(0.0f);
  for (std::size_t i = 0; i < MOST; ++i) {
    eng::MeshInstance3D* s = sparks_[i];
    if (i >= near_.size()) {
      s->set_visible(false);
      continue;
    }
    Interactable* p = near_[i].second;
    shown_.push_back(p);
    // Each point its own phase, so the sparkles do not beat together.
    const glm::vec3 at = p->global_position();
    const float phase = time_ * PULSE + 1.3f * (at.x + at.z);
    const float swell = 0.55f + 0.45f * std::sin(phase);
    s->set_global_position(place_for(*p, chest));
    s->set_scale(glm::vec3(swell));
    s->set_visible(true);
  }
}

}  // namespace game
