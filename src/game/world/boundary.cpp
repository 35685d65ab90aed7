#include "game/world/boundary.h"

#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "game/world/door.h"
#include "game/world/util.h"
#include "game/world/world.h"

namespace game {

const std::array<Boundary::Gate, 4> Boundary::GATES = {{
    {"NorthGate",
     {0.0f, 0.0f, -38.0f},
     0.0f,
     "غابة الأسرار",
     {0.0f, 2.2f, -58.6f},
     {8.0f, 4.4f, 0.8f},
     "__phase2_forest__",
     "غابة الأسرار مقفولة في هذه النسخة — المرحلة الثانية."},
    {"SouthGate",
     {0.0f, 0.0f, 38.0f},
     glm::pi<float>(),
     "الطريق القديم",
     {0.0f, 2.2f, 38.0f},
     {8.0f, 4.4f, 0.8f},
     "__phase2_road__",
     "الطريق القديم مقفول في هذه النسخة."},
    {"EastGate",
     {38.0f, 0.0f, 0.0f},
     -glm::half_pi<float>(),
     "المدينة تحت الأرض",
     {38.0f, 2.2f, 0.0f},
     {0.8f, 4.4f, 8.0f},
     "cave_key",
     "الباب مقفول. تحتاج المفتاح الأثري من الكهف."},
    {"WestGate",
     {-38.0f, 0.0f, 0.0f},
     glm::half_pi<float>(),
     "بوابة الأختام",
     {-38.0f, 2.2f, 0.0f},
     {0.8f, 4.4f, 8.0f},
     SEALS,
     "بوابة الأختام تحتاج ثلاثة أختام."},
}};

namespace {

bool is_gate_slot(float deg) {
  for (float compass : {0.0f, 90.0f, 180.0f, 270.0f, 360.0f})
    if (std::fabs(deg - compass) <= Boundary::GATE_GAP_DEG) return true;
  return false;
}

void gate_frame(eng::Node* parent, const Boundary::Gate& gate, const eng::MaterialRef& stone) {
  auto* frame = parent->add<eng::Node3D>(std::string(gate.name));
  frame->set_position(gate.centre);
  frame->set_rotation({0.0f, gate.yaw, 0.0f});
  for (float side : {-1.0f, 1.0f})
    Util::solid(frame, {side * 4.6f, 2.6f, 0.0f}, {1.6f, 5.2f, 1.6f}, stone);
  Util::box(frame, {0.0f, 5.6f, 0.0f}, {11.0f, 0.9f, 1.8f}, stone);
  // High enough over the lintel that its top does not cut off the letters, seen from the ground
  // on either side.
  Util::label3d(frame, {0.0f, Boundary::TITLE_HEIGHT, 0.0f}, std::string(gate.title), 56,
                {0.92f, 0.84f, 0.62f}, 0.007f);
}

}  // namespace

void build_boundary(World& w, Game& game, Sfx& sfx) {
  auto* ring = w.add<eng::Node3D>("Boundary");
  for (int i = 0; i < Boundary::SLOTS; ++i) {
    const float deg = 360.0f * float(i) / float(Boundary::SLOTS);
    if (is_gate_slot(deg)) continue;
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
    door->setup(gate.door_pos, gate.door_size, w.stone_mat, {std::string(gate.requirement)});
    door->locked_message = std::string(gate.locked_message);
    // The seals' gate is the way to the ending: its opening is cheered.
    door->sparks_on_open = gate.requirement == Boundary::SEALS;
  }
}

}  // namespace game
