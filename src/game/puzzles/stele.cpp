#include "game/puzzles/stele.h"

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "game/hud/notices.h"
#include "game/player/interactable.h"
#include "game/puzzles/puzzle_kit.h"
#include "game/state/game.h"
#include "game/world/util.h"

namespace game {
namespace {

constexpr glm::vec3 SIGN_COLOR{0.95f, 0.86f, 0.62f};
constexpr float SIGN_PIXEL = 0.0045f;
constexpr glm::vec3 INLAY_COLOR{0.62f, 0.48f, 0.22f};

}  // namespace

Stele* stele(eng::Node3D* parent, Notices* notices, const glm::vec3& pos,
             const std::string& text_3d, const std::string& title, const std::string& body,
             float rot_y, const std::string& note_title) {
  auto* node = parent->add<Stele>(title, note_title.empty() ? title : note_title);
  node->set_position(pos);
  node->set_rotation({0.0f, glm::radians(rot_y), 0.0f});

  const eng::MaterialRef slab = Util::mat({0.42f, 0.38f, 0.32f}, 0.9f);
  Util::solid(node, {0.0f, 0.9f, 0.0f}, {1.3f, 1.8f, 0.3f}, slab);
  Util::box(node, {0.0f, 0.06f, 0.0f}, {1.7f, 0.12f, 0.7f}, slab);
  // Carved on the -z face and turned to read from that side, where the player stands to read it;
  // carved again on the +z face, reading from there, so it is known from either side.
  eng::Label3D* sign =
      Util::label3d(node, {0.0f, 1.25f, -0.22f}, text_3d, 44, SIGN_COLOR, SIGN_PIXEL);
  sign->set_rotation({0.0f, glm::pi<float>(), 0.0f});
  Util::label3d(node, {0.0f, 1.25f, 0.22f}, text_3d, 44, SIGN_COLOR, SIGN_PIXEL);
  // Each narrow end carries an inlaid band of dull gold, seen edge-on from afar.
  const eng::MaterialRef inlay = Util::mat(INLAY_COLOR, 0.5f, 0.3f);
  for (float side : {-1.0f, 1.0f})
    Util::box(node, {side * 0.66f, 1.05f, 0.0f}, {0.03f, 1.2f, 0.1f}, inlay);

  auto* point = node->add<Interactable>("ReadPoint");
  point->set_position({0.0f, 1.0f, 0.0f});
  const std::string filed_as = note_title.empty() ? title : note_title;
  point->setup(
      "اقرأ",
      [node, notices, filed_as, title, body] {
        // One note per title: only the first reading records (and toasts) it.
        if (Game* g = PuzzleKit::game_of(node)) g->add_note(filed_as, body);
        if (notices) notices->show_dialog(title, body);
      },
      false);
  return node;
}

}  // namespace game
