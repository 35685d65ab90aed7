#include "game/world/cave.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/nodes.h"
#include "game/world/util.h"
#include "game/world/world.h"

namespace game {

namespace {

void cave_torch(World& w, eng::Node* cave, const glm::vec3& pos) {
  w.flames.push_back(
      Util::sphere(cave, pos, 0.14f, Util::emissive({1.0f, 0.6f, 0.2f}, 3.0f), Util::ROUND_SMALL));
  w.flames.back()->cast_shadow = false;  // it moves each frame: no redrawn shadow map for it
  w.torches.push_back(Util::omni(cave, pos, {1.0f, 0.64f, 0.28f}, 2.0f, 11.0f));
}

// A box of the shelter's openings from its lowest to its highest corner, round the cave's
// origin (the group's and the shelters').
eng::SkyShelter3D::Box span(const glm::vec3& lo, const glm::vec3& hi) {
  return {0.5f * (lo + hi), 0.5f * (hi - lo)};
}

// Walled off from the sky but for the mouth: the corridor (to the inner faces of its walls and the
// chamber's front corners, up to its roof) and the chamber (to the inner faces of its walls and
// under its roof). The ground and the floors close them below. A line from inside out to the sky
// leaves through the mouth's section (between its pillars, under and round its lintel); the sky is
// drawn only where that shows.
void shelter_cave(eng::Node* cave) {
  const std::vector<eng::SkyShelter3D::Box> openings = {
      span({-6.3f, -1.1f, -21.4f}, {6.3f, 5.8f, -19.4f}),  // the mouth
  };
  using F = CaveFloor;
  const eng::SkyShelter3D::Box rooms[] = {
      span({-F::CORRIDOR_HALF_WIDTH, -1.0f, F::CHAMBER_FRONT_Z},
           {F::CORRIDOR_HALF_WIDTH, 4.6f, F::MOUTH_Z}),
      span({-F::CHAMBER_HALF_WIDTH, -1.0f, F::BACK_Z},
           {F::CHAMBER_HALF_WIDTH, 4.8f, F::CHAMBER_FRONT_Z}),
  };
  for (const eng::SkyShelter3D::Box& room : rooms) {
    auto* shelter = cave->add<eng::SkyShelter3D>("SkyShelter");
    shelter->set_position(room.centre);
    shelter->half = room.half;
    for (const eng::SkyShelter3D::Box& o : openings)
      shelter->openings.push_back({o.centre - room.centre, o.half});
  }
}

// The world's stone, its texture darkened: the same image, no new one made.
eng::MaterialRef cave_floor_material(const eng::MaterialRef& stone) {
  auto m = std::make_shared<eng::Material>(*stone);
  m->albedo = glm::vec4(CaveFloor::SHADE, 1.0f);
  return m;
}

}  // namespace

void build_cave(World& w) {
  auto* cave = w.add<eng::Node3D>("Cave");
  const auto& rock = w.rock_mat;
  const auto& stone = w.stone_mat;

  for (float side : {-1.0f, 1.0f})
    Util::solid(cave, {side * 5.2f, 2.4f, -31.0f}, {1.0f, 4.8f, 22.0f}, rock);
  Util::ceiling(cave, {0.0f, 5.0f, -31.0f}, {11.4f, 0.8f, 22.0f}, rock);
  // The floors: the stone's own grain, darker under the rock than in the open, so that each
  // torch's pool on it shades off into the dark between them instead of washing it one flat hue.
  const eng::MaterialRef floor = cave_floor_material(stone);
  Util::paved(cave, {CavePlan::CORRIDOR_CENTRE.x, 0.06f, CavePlan::CORRIDOR_CENTRE.y},
              {CavePlan::CORRIDOR_SIZE.x, 0.12f, CavePlan::CORRIDOR_SIZE.y}, floor,
              World::STONE_REPEAT_M);
  for (float side : {-1.0f, 1.0f})
    Util::solid(cave, {side * 5.0f, 2.4f, -20.4f}, {1.8f, 4.8f, 1.8f}, stone);
  Util::ceiling(cave, {0.0f, 5.3f, -20.4f}, {12.4f, 0.8f, 1.8f}, stone);
  Util::label3d(cave, {0.0f, 6.2f, -19.4f}, "كهف المفتاح", 64, {0.9f, 0.82f, 0.6f}, 0.006f);

  for (float side : {-1.0f, 1.0f})
    Util::solid(cave, {side * 7.5f, 2.5f, -51.0f}, {1.0f, 5.0f, 16.0f}, rock);
  Util::solid(cave, {0.0f, 2.5f, -59.5f}, {16.0f, 5.0f, 1.0f}, rock);
  // The chamber's front corners, between the corridor walls' ends (z -42) and the side walls'
  // starts (z -43): without them the chamber opens onto the ground outside the ring.
  for (float side : {-1.0f, 1.0f})
    Util::solid(cave, {side * 6.35f, 2.5f, -42.5f}, {3.3f, 5.0f, 1.4f}, rock);
  // The chamber's roof reaches the corridor's (z -42): the sky showed through a slot between.
  Util::ceiling(cave, {0.0f, 5.2f, -50.75f}, {16.0f, 0.8f, 17.5f}, rock);
  Util::paved(cave, {CavePlan::CHAMBER_CENTRE.x, 0.06f, CavePlan::CHAMBER_CENTRE.y},
              {CavePlan::CHAMBER_SIZE.x, 0.12f, CavePlan::CHAMBER_SIZE.y}, floor,
              World::STONE_REPEAT_M);
  Util::solid(cave, {0.0f, 0.55f, -52.0f}, {1.6f, 1.1f, 1.6f}, stone);
  Util::box(cave, {0.0f, 1.15f, -52.0f}, {1.9f, 0.14f, 1.9f}, stone);
  // On the face of the sealed north door, which stands against the back wall.
  Util::label3d(cave, {0.0f, 3.4f, -58.15f}, "مفتاح المدينة المنسية", 56, {0.95f, 0.85f, 0.55f},
                0.006f);

  for (const glm::vec3& pos : {glm::vec3{0.0f, 8.2f, -22.0f}, glm::vec3{-7.0f, 8.0f, -28.0f},
                               glm::vec3{7.0f, 8.0f, -28.0f}, glm::vec3{0.0f, 8.6f, -34.0f},
                               glm::vec3{-6.0f, 8.2f, -44.0f}, glm::vec3{6.0f, 8.2f, -44.0f},
                               glm::vec3{0.0f, 8.8f, -52.0f}, glm::vec3{0.0f, 8.4f, -58.0f}})
    Util::sphere(cave, pos, 5.0f, rock, 10)->set_scale({1.0f, 0.45f, 1.0f});

  for (const glm::vec3& pos : {glm::vec3{-2.8f, 2.6f, -25.0f}, glm::vec3{2.8f, 2.6f, -33.0f},
                               glm::vec3{-2.8f, 2.6f, -40.0f}, glm::vec3{-6.2f, 2.6f, -48.0f},
                               glm::vec3{6.2f, 2.6f, -54.0f}})
    cave_torch(w, cave, pos);
  shelter_cave(cave);
}

bool in_cave(float x, float y, float z) {
  using C = CaveFloor;
  if (y >= C::CEILING || z > C::MOUTH_Z || z < C::BACK_Z) return false;
  return std::abs(x) < (z >= C::CHAMBER_FRONT_Z ? C::CORRIDOR_HALF_WIDTH : C::CHAMBER_HALF_WIDTH);
}

}  // namespace game
