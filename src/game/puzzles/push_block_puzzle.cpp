/*
 * Moves a block by the player's walking velocity on each physics step, then measures how far it is
 * from the plate to decide the solve. build() creates the nodes and wraps the stele's callback, so
 * that reading leads to recover_block(); until it runs, the other methods find null pointers and
 * skip that work or fall back. Once `done` is set, stepping, recovery and restoring all return
 * early, so the block stays where it lies.
 */
#include "game/puzzles/push_block_puzzle.h"

#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

#include "game/audio/sfx.h"
#include "game/player/interactable.h"
#include "game/player/player.h"
#include "game/puzzles/puzzle_kit.h"
#include "game/puzzles/stele.h"
#include "game/state/game.h"
#include "game/world/util.h"

namespace game {

namespace {

constexpr const char* STELE_BODY =
    "حجرٌ ثقيل يسدّ الطريق؛ ادفعه إلى الأمام حتى يستقرّ فوق اللوح المضيء، فينفتح باب المخزن.";

}  // namespace

PushBlockPuzzle::PushBlockPuzzle(Game& game, Sfx& sfx, Notices* notices, std::string name)
    : Puzzle({ID, TITLE, REWARD}, game, sfx, notices, std::move(name)) {}

void PushBlockPuzzle::build(const glm::vec3& pos, Player* who) {
  set_position(pos);
  // With a null player the handle stays empty and physics_process() returns at once, so the block
  // can be neither pushed nor solved.
  if (who) player = who->handle_as<Player>();

  block = add<eng::KinematicBody3D>("Block");
  block->collision_layer = LAYER_WORLD;
  block->collision_mask = LAYER_WORLD | LAYER_PLAYER;
  // The body's origin is at its base and the shape and mesh are raised by half a side, 0.65, so
  // the block's position compares directly with plate_pos at floor level.
  const glm::vec3 centre{0.0f, BLOCK_SIZE * 0.5f, 0.0f};
  const glm::vec3 extents{BLOCK_SIZE};
  auto* shape = block->add<eng::CollisionShape3D>("Shape");
  shape->set_position(centre);
  shape->shape = eng::Shape::box(extents);
  Util::box(block, centre, extents, Util::mat({0.52f, 0.48f, 0.42f}, 0.9f));

  plate_mesh = Util::box(this, plate_pos + glm::vec3(0.0f, 0.08f, 0.0f), {2.0f, 0.16f, 2.0f},
                         Util::emissive({0.4f, 0.6f, 0.95f}, 0.6f));

  eng::Node3D* slab = stele(this, notices_, {3.4f, 0.0f, -2.0f}, "ادفع الحجر إلى اللوح", TITLE,
                            STELE_BODY, 0.0f, "لغز المكعب");
  // The reading also frees a block jammed in a corner.
  for (const auto& child : slab->children())
    if (auto* point = dynamic_cast<Interactable*>(child.get())) {
      // Copied before the callback is replaced, so the wrapper calls the stele's own reading and
      // not itself.
      std::function<void()> read = point->callback;
      point->callback = [this, read] {
        if (read) read();
        recover_block();
      };
    }
}

void PushBlockPuzzle::recover_block() {
  if (done || !block) return;
  const glm::vec3 start = global_position();
  if (Player* p = player.get()) {
    // The player's capsule would stand inside the block put back there.
    const glm::vec3 d = p->global_position() - start;
    // Half the block plus the player's radius, tested per axis as a square around the start;
    // height is ignored.
    const float clear = BLOCK_SIZE * 0.5f + Player::RADIUS;
    if (std::abs(d.x) < clear && std::abs(d.z) < clear) return;
  }
  block->set_position(glm::vec3(0.0f));
}

void PushBlockPuzzle::physics_process(double dt) {
  Player* p = player.get();
  if (done || !block || !p) return;

  glm::vec3 to_block = block->global_position() - p->global_position();
  to_block.y = 0.0f;
  const float d = glm::length(to_block);
  // The lower bound keeps the division below away from zero.
  if (d > 0.05f && d < PUSH_REACH) {
    const glm::vec3 dir = to_block / d;
    // Only the speed toward the block counts: walking at 1.5 m/s, 45 degrees off the line, gives
    // about 1.06, too little to push.
    const glm::vec3 v{p->velocity.x, 0.0f, p->velocity.z};
    // However fast the player walks into it, the block moves at its own pace, away from the player.
    if (glm::dot(v, dir) > PUSH_MIN_SPEED) block->move_and_collide(dir * PUSH_SPEED * float(dt));
  }

  // Tested even when nothing was pushed this step. The block starts 6 m away, so it must travel at
  // least 4.9 m.
  if (glm::distance(block->global_position(), global_position() + plate_pos) < SOLVE_RADIUS) {
    if (plate_mesh) plate_mesh->material = Util::emissive(PuzzleKit::GOLD, 1.6f);
    _solve();
  }
}

void PushBlockPuzzle::restore(const Game& game) {
  if (done || !game.is_solved(ID)) return;
  done = true;
  // Placed on the plate's exact centre, whereas a block solved in play stops up to 1.1 m short.
  if (block) block->set_position(plate_pos);
  if (plate_mesh) plate_mesh->material = Util::emissive(PuzzleKit::GOLD, 1.6f);
}

glm::vec3 PushBlockPuzzle::spark_origin() const {
  return plate_mesh ? plate_mesh->global_position() + glm::vec3(0.0f, 1.2f, 0.0f)
                    : Puzzle::spark_origin();
}

eng::Json PushBlockPuzzle::describe() const {
  glm::vec3 at = block ? block->global_position() : glm::vec3(0.0f);
  return eng::Json{{"done", done}, {"block", {at.x, at.y, at.z}}};
}

}  // namespace game
