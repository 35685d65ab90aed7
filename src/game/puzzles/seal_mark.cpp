#include "game/puzzles/seal_mark.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/render/nodes.h"

namespace game {
namespace {

// A flat disc standing in the x-y plane, `depth` thick toward +z.
void disc(eng::Node3D* mark, const glm::vec3& pos, float radius, float depth,
          const eng::MaterialRef& material) {
  auto* m = mark->add<eng::MeshInstance3D>("Disc");
  m->mesh = eng::PrimitiveMesh::cylinder(radius, radius, depth, 32);
  m->material = material;
  m->set_position(pos);
  m->set_rotation({glm::half_pi<float>(), 0.0f, 0.0f});
}

// A point tapering outward from `inner` to `inner + length` along the angle `a` (0 up, growing
// clockwise as seen from the front).
void ray(eng::Node3D* mark, float a, float inner, float length, float width,
         const eng::MaterialRef& material) {
  auto* m = mark->add<eng::MeshInstance3D>("Ray");
  // A cone on its axis y, its apex up; turned about z to point along the angle.
  m->mesh = eng::PrimitiveMesh::cylinder(0.0f, 0.5f * width, length, 8);
  m->material = material;
  const float mid = inner + 0.5f * length;
  m->set_position({mid * std::sin(a), mid * std::cos(a), 0.0f});
  m->set_rotation({0.0f, 0.0f, -a});
  m->set_scale({1.0f, 1.0f, 0.5f});  // flattened against the face
}

}  // namespace

eng::Node3D* seal_mark(eng::Node3D* parent, const std::string& seal_id, const glm::vec3& pos,
                       float size, const eng::MaterialRef& inlay, const eng::MaterialRef& face) {
  const float r = 0.5f * size;
  const float depth = 0.03f;
  constexpr float TAU = glm::two_pi<float>();
  if (seal_id != "seal_a" && seal_id != "seal_b" && seal_id != "seal_c") return nullptr;
  auto* mark = parent->add<eng::Node3D>("SealMark");
  mark->set_position(pos);
  if (seal_id == "seal_a") {
    // The sun: a disc and eight rays around it.
    disc(mark, {0.0f, 0.0f, 0.0f}, 0.5f * r, depth, inlay);
    for (int i = 0; i < 8; ++i)
      ray(mark, TAU * float(i) / 8.0f, 0.6f * r, 0.4f * r, 0.16f * r, inlay);
  } else if (seal_id == "seal_b") {
    // The moon: a disc with a disc of the bare face over it, off to one side, leaving a crescent.
    disc(mark, {0.0f, 0.0f, 0.0f}, 0.85f * r, depth, inlay);
    disc(mark, {0.32f * r, 0.12f * r, 0.004f}, 0.72f * r, depth, face);
  } else {
    // The star: five points from a small heart.
    disc(mark, {0.0f, 0.0f, 0.0f}, 0.28f * r, depth, inlay);
    for (int i = 0; i < 5; ++i)
      ray(mark, TAU * float(i) / 5.0f, 0.1f * r, 0.9f * r, 0.42f * r, inlay);
  }
  return mark;
}

}  // namespace game
