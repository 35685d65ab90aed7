/*
 * Builds a chest that can be opened once and carries its opened state into a continued game. The
 * lid and the interaction point are children of the returned node, and open_lid, lid_deg and
 * restore_chest find them again by name or by type, so that node is the only handle a caller
 * keeps. Opening sets a flag made from the item's id and restoring reads that flag, so both need
 * the same id.
 */
#include "game/puzzles/chest.h"

#include <glm/trigonometric.hpp>

#include "engine/scene/tween.h"
#include "game/audio/sfx.h"
#include "game/hud/notices.h"
#include "game/player/interactable.h"
#include "game/puzzles/puzzle_kit.h"
#include "game/state/game.h"
#include "game/world/util.h"

namespace game {

eng::Node3D* chest(eng::Node3D* parent, Notices* notices, const glm::vec3& pos,
                   const std::string& item_id, const std::string& item_name,
                   const std::string& title, const std::string& body,
                   const eng::MaterialRef& material) {
  auto* node = parent->add<eng::Node3D>("Chest");
  node->set_position(pos);

  const eng::MaterialRef wood = material ? material : Util::mat({0.3f, 0.19f, 0.11f}, 0.85f);
  Util::solid(node, {0.0f, 0.3f, 0.0f}, {1.3f, 0.6f, 0.9f}, wood);
  // The lid hangs from a hinge along its back edge (+z); the lock plate is on the front.
  auto* hinge = node->add<eng::Node3D>("Lid");
  // The lid's box is offset from here by half its 0.95 depth, so turning this node swings the
  // front edge up instead of spinning the box about its middle.
  hinge->set_position({0.0f, 0.63f, 0.475f});
  Util::box(hinge, {0.0f, 0.09f, -0.475f}, {1.36f, 0.18f, 0.95f}, wood);
  Util::box(node, {0.0f, 0.45f, -0.5f}, {0.22f, 0.3f, 0.08f},
            Util::emissive(PuzzleKit::GOLD, 1.2f));

  auto* point = node->add<Interactable>("OpenPoint");
  point->set_position({0.0f, 0.7f, 0.0f});
  // One-shot: the first use spends the chest whether or not it gave anything.
  point->setup(
      "افتح الصندوق",
      [node, notices, item_id, item_name, title, body] {
        Game* g = PuzzleKit::game_of(node);
        if (!g) return;
        // Kept, so a continued game finds this chest spent and open.
        g->set_flag(chest_flag(item_id), true);
        open_lid(node, false);
        // An item already held is not given twice: the chest still opens, but without the sound
        // and the dialog.
        if (g->has_item(item_id)) return;
        g->add_item(item_id, item_name, 1);
        if (Sfx* s = PuzzleKit::sfx_of(node)) s->play("unlock", 1.0f, 0.0f);
        if (notices) notices->show_dialog(title, body);
      },
      true);
  return node;
}

// "maze_relic" gives "opened_maze_relic"; two chests with the same item id would share one flag.
std::string chest_flag(const std::string& item_id) { return "opened_" + item_id; }

void open_lid(eng::Node3D* chest, bool at_once) {
  auto* lid = chest ? chest->find_as<eng::Node3D>("Lid") : nullptr;
  if (!lid) return;
  const float open = glm::radians(CHEST_LID_OPEN_DEG);
  if (at_once) {
    // A swing still running would go on writing its own angle over this one.
    lid->kill_tweens();
    lid->set_rotation({open, 0.0f, 0.0f});
    return;
  }
  lid->create_tween().property<float>([lid] { return lid->rotation().x; },
                                      [lid](const float& x) {
                                        lid->set_rotation({x, 0.0f, 0.0f});
                                      },
                                      open, CHEST_LID_SECONDS, eng::Ease::SineInOut);
}

float lid_deg(const eng::Node3D* chest) {
  const auto* lid = chest ? chest->find_as<eng::Node3D>("Lid") : nullptr;
  return lid ? glm::degrees(lid->rotation().x) : 0.0f;
}

void restore_chest(eng::Node3D* chest, const std::string& item_id, const Game& game) {
  if (!chest || game.get_flag(chest_flag(item_id)) != eng::Json(true)) return;
  // Marks the point directly instead of running its callback, so nothing is given, played or shown
  // again.
  for (const auto& child : chest->children())
    if (auto* point = dynamic_cast<Interactable*>(child.get())) point->used = true;
  open_lid(chest, true);
}

}  // namespace game
