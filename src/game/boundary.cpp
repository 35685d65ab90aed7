/*
 * Builds the edge of the playable area: the cave to the north, a ring of wall segments broken by
 * four gates, and small scenes beyond the east and west gates. Each builder adds its own nodes to
 * the world and uses the world's shared materials. The builders do not read each other's nodes;
 * they fit together only through matching coordinates, so moving a gate, a cave wall or a door
 * means checking the others. North is -z and east is +x.
 */
#include "game/boundary.h"

#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "game/door.h"
#include "game/util.h"
#include "game/world.h"

namespace game {

// The yaw turns each frame's local +z towards the origin, so the title faces inwards. Frame and
// door are placed separately: three doors stand in their frames, but the north one is at z -58.6,
// at the far end of the cave, which leaves the frame at z -38 open to walk through.
const std::array<Boundary::Gate, 4> Boundary::GATES = {{
    {"NorthGate", {0.0f, 0.0f, -38.0f}, 0.0f, "غابة الأسرار", {0.0f, 2.2f, -58.6f},
     {8.0f, 4.4f, 0.8f}, "__phase2_forest__",
     "غابة الأسرار مقفولة في هذه النسخة — المرحلة الثانية."},
    {"SouthGate", {0.0f, 0.0f, 38.0f}, glm::pi<float>(), "الطريق القديم", {0.0f, 2.2f, 38.0f},
     {8.0f, 4.4f, 0.8f}, "__phase2_road__", "الطريق القديم مقفول في هذه النسخة."},
    {"EastGate", {38.0f, 0.0f, 0.0f}, -glm::half_pi<float>(), "المدينة تحت الأرض",
     {38.0f, 2.2f, 0.0f}, {0.8f, 4.4f, 8.0f}, "cave_key",
     "الباب مقفول. تحتاج المفتاح الأثري من الكهف."},
    {"WestGate", {-38.0f, 0.0f, 0.0f}, glm::half_pi<float>(), "بوابة الأختام", {-38.0f, 2.2f, 0.0f},
     {0.8f, 4.4f, 8.0f}, "seals", "بوابة الأختام تحتاج ثلاثة أختام."},
}};

namespace {

// The glowing ball and the light share one position, so the light seems to come from the ball; the
// light also joins the world's torches list.
void cave_torch(World& w, eng::Node* cave, const glm::vec3& pos) {
  Util::sphere(cave, pos, 0.14f, Util::emissive({1.0f, 0.6f, 0.2f}, 3.0f), 8);
  w.torches.push_back(Util::omni(cave, pos, {1.0f, 0.64f, 0.28f}, 2.0f, 11.0f));
}

bool is_gate_slot(float deg) {
  // 360 is listed beside 0 because the difference is not wrapped: a slot just short of a full turn
  // is close to the east gate, yet far from 0 by plain subtraction.
  for (float compass : {0.0f, 90.0f, 180.0f, 270.0f, 360.0f})
    if (std::fabs(deg - compass) <= Boundary::GATE_GAP_DEG) return true;
  return false;
}

void gate_frame(eng::Node* parent, const Boundary::Gate& gate, const eng::MaterialRef& stone) {
  auto* frame = parent->add<eng::Node3D>(std::string(gate.name));
  frame->set_position(gate.centre);
  frame->set_rotation({0.0f, gate.yaw, 0.0f});
  // Pillars centred at 4.6 and 1.6 wide leave an opening of 7.6, so a door 8 wide runs 0.2 into
  // each pillar and shows no gap at its sides.
  for (float side : {-1.0f, 1.0f})
    Util::solid(frame, {side * 4.6f, 2.6f, 0.0f}, {1.6f, 5.2f, 1.6f}, stone);
  Util::box(frame, {0.0f, 5.6f, 0.0f}, {11.0f, 0.9f, 1.8f}, stone);
  Util::label3d(frame, {0.0f, 6.6f, 0.0f}, std::string(gate.title), 56, {0.92f, 0.84f, 0.62f},
                0.007f);
}

}  // namespace

void build_cave(World& w) {
  auto* cave = w.add<eng::Node3D>("Cave");
  const auto& rock = w.rock_mat;
  const auto& stone = w.stone_mat;

  // The corridor walls run from z -20 to -42, with inner faces at x 4.7 on either side. The floor
  // is 9.6 wide, so its edges tuck 0.1 under the walls.
  for (float side : {-1.0f, 1.0f})
    Util::solid(cave, {side * 5.2f, 2.4f, -31.0f}, {1.0f, 4.8f, 22.0f}, rock);
  Util::box(cave, {0.0f, 5.0f, -31.0f}, {11.4f, 0.8f, 22.0f}, rock);
  Util::box(cave, {0.0f, 0.06f, -31.0f}, {9.6f, 0.12f, 22.0f}, stone);
  for (float side : {-1.0f, 1.0f})
    Util::solid(cave, {side * 5.0f, 2.4f, -20.4f}, {1.8f, 4.8f, 1.8f}, stone);
  Util::box(cave, {0.0f, 5.3f, -20.4f}, {12.4f, 0.8f, 1.8f}, stone);
  Util::label3d(cave, {0.0f, 6.2f, -19.4f}, "كهف المفتاح", 64, {0.9f, 0.82f, 0.6f}, 0.006f);

  // The chamber's side walls end at z -59, exactly where the front face of the back wall lies; the
  // north door, 0.8 deep at z -58.6, touches that face.
  for (float side : {-1.0f, 1.0f})
    Util::solid(cave, {side * 7.5f, 2.5f, -51.0f}, {1.0f, 5.0f, 16.0f}, rock);
  Util::solid(cave, {0.0f, 2.5f, -59.5f}, {16.0f, 5.0f, 1.0f}, rock);
  // The chamber's front corners, between the corridor walls' ends (z -42) and the side walls'
  // starts (z -43): without them the chamber opens onto the ground outside the ring.
  for (float side : {-1.0f, 1.0f})
    Util::solid(cave, {side * 6.35f, 2.5f, -42.5f}, {3.3f, 5.0f, 1.4f}, rock);
  Util::box(cave, {0.0f, 5.2f, -51.0f}, {16.0f, 0.8f, 17.0f}, rock);
  Util::box(cave, {0.0f, 0.06f, -51.0f}, {15.0f, 0.12f, 16.0f}, stone);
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
}

void build_boundary(World& w, Game& game, Sfx& sfx) {
  auto* ring = w.add<eng::Node3D>("Boundary");
  for (int i = 0; i < Boundary::SLOTS; ++i) {
    const float deg = 360.0f * float(i) / float(Boundary::SLOTS);
    if (is_gate_slot(deg)) continue;
    // Cosine feeds x and sine feeds z, so 0 degrees is east, 90 south, 180 west and 270 north, in
    // step with the gate table.
    const float a = glm::radians(deg);
    const glm::vec3 centre{Boundary::RING * std::cos(a), 3.0f, Boundary::RING * std::sin(a)};
    // Turned so the segment's length runs along the circle.
    const float turn = glm::radians(90.0f - deg);
    Util::solid(ring, centre, {10.5f, 6.0f, 1.2f}, w.wall_mat, turn);
    Util::box(ring, centre + glm::vec3(0.0f, 3.1f, 0.0f), {10.8f, 0.4f, 1.5f}, w.roof_mat, turn);
  }

  for (const Boundary::Gate& gate : Boundary::GATES) {
    gate_frame(ring, gate, w.stone_mat);
    // Attached before setup, so its world position is known while it builds.
    auto* door = w.add<Door>(game, sfx, std::string(gate.name) + "Door");
    // The size is in world axes, since no yaw is passed: the east and west doors are therefore 8
    // long in z, not in x.
    door->setup(gate.door_pos, gate.door_size, w.stone_mat, {std::string(gate.requirement)});
    door->locked_message = std::string(gate.locked_message);
  }
}

void build_teasers(World& w) {
  auto* east = w.add<eng::Node3D>("EastTeaser");
  // Children are placed relative to this node. The slab is 14 long, so it covers x 41 to 55,
  // starting just beyond the east gate at 38.
  east->set_position({48.0f, 0.0f, 0.0f});
  Util::box(east, {0.0f, 0.05f, 0.0f}, {14.0f, 0.1f, 12.0f}, w.stone_mat);
  Util::label3d(east, {0.0f, 2.2f, 0.0f}, "المدينة تحت الأرض\nالمرحلة الثانية", 64,
                {0.95f, 0.85f, 0.6f}, 0.007f);
  Util::solid(east, {0.0f, 1.0f, 5.5f}, {14.0f, 2.0f, 0.8f}, w.rock_mat);

  auto* west = w.add<eng::Node3D>("WestTeaser");
  west->set_position({-50.0f, 0.0f, 0.0f});
  Util::box(west, {0.0f, 0.05f, 0.0f}, {16.0f, 0.1f, 14.0f}, w.stone_mat);
  // The columns stand 2.6 apart, at local x -4, -1.4, 1.2 and 3.8, which keeps the row within the
  // slab's half length of 8.
  for (int j = 0; j < 4; ++j)
    Util::solid(west, {-4.0f + 2.6f * float(j), 3.0f, -6.0f}, {1.4f, 6.0f, 1.4f}, w.stone_mat);
  Util::label3d(west, {0.0f, 3.0f, -6.0f}, "المعبد الأخير", 64, {0.95f, 0.85f, 0.6f}, 0.007f);
}

}  // namespace game
