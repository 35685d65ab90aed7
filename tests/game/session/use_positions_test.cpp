// Nothing is used through a wall, and everything is used from where a player stands to use it:
// the real game headless, the player put at each place and turned toward the thing.
#include <string>
#include <vector>

#include "engine/scene/scene_tree.h"
#include "game/player/interactable.h"
#include "game/puzzles/secret_room.h"
#include "game/puzzles/symbol_dials.h"
#include "game/session/session_fixture.h"

namespace session_test {
namespace {

const std::string INTERACT = "تفاعل";

class UsePositionsTest : public SessionFixture {
 protected:
  std::vector<game::Interactable*> all_points() {
    std::vector<game::Interactable*> out;
    for (eng::Node* n : h().tree().tagged(game::Interactable::TAG))
      if (auto* p = dynamic_cast<game::Interactable*>(n)) out.push_back(p);
    return out;
  }
  game::Interactable* point_at(const glm::vec3& at) {
    for (game::Interactable* p : all_points())
      if (glm::distance(p->global_position(), at) < 0.05f) return p;
    return nullptr;
  }
  // Stands at (x, z), turned toward `look`, and lets the targeting see the view.
  void stand(float x, float z, const glm::vec3& look) {
    h().teleport({x, 0.0f, z}, 0.0f);
    h().frames(20);
    h().face(look.x, look.z);
  }
  game::Interactable* target() { return player().interact_target.get(); }
};

TEST_F(UsePositionsTest, TheSecondRoomsSteleIsNotReadThroughItsShutWall) {
  launch();
  new_game_and_settle();
  // One second's walk east of the spawn: against the room's back wall, its stele 1.3 m beyond.
  h().stick({1.0f, 0.0f});
  h().seconds(1.0);
  h().stick({0.0f, 0.0f});
  h().frames(30);
  game::Interactable* stele = point_at({3.2f, 1.0f - game::SecretRoom::SUNK_DEPTH, 15.8f});
  ASSERT_NE(stele, nullptr);
  ASSERT_LT(glm::distance(player().global_position(), stele->global_position()),
            game::Player::REACH);
  EXPECT_NE(target(), stele);
  EXPECT_TRUE(h().state()["hud"]["prompt"].get<std::string>().empty());
  ASSERT_TRUE(h().press(INTERACT));
  h().frames(2);
  EXPECT_FALSE(state().has_note("الغرفة السرية الثانية"));
  EXPECT_FALSE(modal()["visible"]);
}

TEST_F(UsePositionsTest, NoDialTurnsFromTheFarSideOfItsWall) {
  launch();
  new_game_and_settle();
  auto& dials = dynamic_cast<game::SymbolDials&>(*s().puzzles().at("dials"));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const glm::vec3 dial = dials.discs[std::size_t(i)]->global_position();
    // South of the wall, as near the dial as the dial's own side would be.
    stand(dial.x, 12.6f, dial);
    ASSERT_LT(glm::distance(player().global_position(), dial), game::Player::REACH);
    EXPECT_EQ(target(), nullptr);
    ASSERT_TRUE(h().press(INTERACT));
  }
  EXPECT_EQ(dials.values, (std::array<int, 3>{0, 0, 0}));
  // From the dials' own side the same dial turns.
  const glm::vec3 first = dials.discs[0]->global_position();
  stand(first.x, 8.8f, first);
  ASSERT_NE(target(), nullptr);
  EXPECT_EQ(target()->parent(), dials.discs[0]);
  ASSERT_TRUE(h().press(INTERACT));
  EXPECT_EQ(dials.values[0], 1);
}

struct Use {
  const char* what;
  glm::vec3 point;  // where the thing's interaction point is
  glm::vec2 stand;  // where a player stands to use it (x, z)
};

// Every interaction point of the world, with the place a player uses it from: in front of each
// stele's carved face, before each wheel, dial and lever, beside each mirror and pedestal, before
// each door, inside each open room.
const Use USES[] = {
    {"north door, in the cave's chamber", {0.0f, 2.2f, -58.6f}, {0.0f, -56.4f}},
    {"south gate's door", {0.0f, 2.2f, 38.0f}, {0.0f, 36.0f}},
    {"east gate's door", {38.0f, 2.2f, 0.0f}, {36.0f, 0.0f}},
    {"west gate's door", {-38.0f, 2.2f, 0.0f}, {-36.3f, 0.0f}},
    {"plates' stele", {-8.0f, 1.0f, -4.6f}, {-8.0f, -6.2f}},
    {"push block's stele", {8.9f, 1.0f, -3.5f}, {8.9f, -5.1f}},
    {"first mirror", {-3.0f, 1.3f, 1.0f}, {-1.8f, 1.0f}},
    {"second mirror", {-3.0f, 1.3f, -9.0f}, {-1.6f, -9.0f}},
    {"mirrors' stele", {-13.6f, 1.0f, 3.6f}, {-13.6f, 2.0f}},
    {"first dial", {-0.8f, 1.7f, 10.45f}, {-0.8f, 8.8f}},
    {"second dial", {2.0f, 1.7f, 10.45f}, {2.0f, 8.8f}},
    {"third dial", {4.8f, 1.7f, 10.45f}, {4.8f, 8.8f}},
    {"dials' stele", {7.3f, 1.0f, 13.2f}, {7.3f, 11.7f}},
    {"first wheel", {10.6f, 1.9f, 3.45f}, {10.6f, 1.8f}},
    {"second wheel", {12.2f, 1.9f, 3.45f}, {12.2f, 1.8f}},
    {"third wheel", {13.8f, 1.9f, 3.45f}, {13.8f, 1.8f}},
    {"fourth wheel", {15.4f, 1.9f, 3.45f}, {15.4f, 1.8f}},
    {"number lock's stele", {13.0f, 1.0f, 6.4f}, {13.0f, 5.0f}},
    {"first clue", {-3.5f, 1.0f, -12.4f}, {-3.5f, -14.0f}},
    {"second clue", {29.0f, 1.0f, 17.0f}, {29.0f, 15.4f}},
    {"third clue", {-4.0f, 1.0f, 17.5f}, {-4.0f, 15.9f}},
    {"fourth clue", {30.5f, 1.0f, -9.5f}, {30.5f, -11.1f}},
    // A clue is read from behind too, the way a player comes up to it: nothing else (the first
    // clue's mirror) is nearer there.
    {"first clue, from behind", {-3.5f, 1.0f, -12.4f}, {-3.5f, -10.8f}},
    {"second clue, from behind", {29.0f, 1.0f, 17.0f}, {29.0f, 18.6f}},
    {"third clue, from behind", {-4.0f, 1.0f, 17.5f}, {-4.0f, 19.1f}},
    {"fourth clue, from behind", {30.5f, 1.0f, -9.5f}, {30.5f, -7.9f}},
    {"light disc", {2.0f, 1.6f, -8.5f}, {2.0f, -6.6f}},
    {"light disc's stele", {-0.4f, 1.0f, -6.1f}, {-0.4f, -7.7f}},
    {"maze's chest", {18.4f, 0.7f, -8.2f}, {19.4f, -8.2f}},
    {"maze's stele", {16.0f, 1.0f, -24.04f}, {16.0f, -22.6f}},
    {"first lever", {-15.2f, 1.2f, 7.55f}, {-15.2f, 6.0f}},
    {"second lever", {-13.0f, 1.2f, 7.55f}, {-13.0f, 6.0f}},
    {"third lever", {-10.8f, 1.2f, 7.55f}, {-10.8f, 6.0f}},
    {"levers' stele", {-8.7f, 1.0f, 9.8f}, {-8.7f, 8.2f}},
    {"first seal seat", {-33.4f, 1.0f, 1.4f}, {-33.4f, 3.0f}},
    {"second seal seat", {-30.0f, 1.0f, 1.4f}, {-30.0f, 3.0f}},
    {"third seal seat", {-26.6f, 1.0f, 1.4f}, {-26.6f, 3.0f}},
    {"seal gate's stele", {-23.4f, 1.0f, 1.4f}, {-23.4f, -0.2f}},
    {"ancient key", {0.0f, 1.6f, -52.0f}, {0.0f, -50.2f}},
    {"first room's door", {-12.9f, 1.6f, -18.4f}, {-14.03f, -19.53f}},
    {"first room's chest", {-10.15f, 0.7f, -15.65f}, {-11.07f, -16.57f}},
    {"first room's stele", {-10.08f, 1.0f, -12.46f}, {-11.21f, -13.59f}},
    {"second room's door", {9.4f, 1.6f, 18.0f}, {11.0f, 18.0f}},
    // The second room's floor lies down its steps.
    {"second room's chest", {5.5f, 0.7f - game::SecretRoom::SUNK_DEPTH, 18.0f}, {6.8f, 18.0f}},
    {"second room's stele", {3.2f, 1.0f - game::SecretRoom::SUNK_DEPTH, 15.8f}, {4.8f, 15.8f}},
    {"third room's door", {18.0f, 1.6f, 12.4f}, {18.0f, 14.0f}},
    {"third room's chest", {15.7f, 0.7f, 6.5f}, {15.7f, 8.0f}},  // the stone box in a corner
    {"third room's stele", {20.2f, 1.0f, 6.2f}, {20.2f, 7.8f}},
};

TEST_F(UsePositionsTest, EveryThingIsTheTargetFromWhereItIsUsed) {
  // The three rooms open, so their chests and steles can be reached.
  write_save(game::spawn::GROUND, 3.14159265f);
  eng::Json j = saved();
  j["solved"] = {{"plates", true}, {"dials", true}, {"numbers", true}};
  write_text(save_path(), eng::dump_json(j));
  launch();
  ASSERT_TRUE(h().press(CONTINUE));
  h().frames(10);

  std::vector<game::Interactable*> seen;
  for (const Use& use : USES) {
    SCOPED_TRACE(use.what);
    game::Interactable* want = point_at(use.point);
    ASSERT_NE(want, nullptr) << "no point there";
    seen.push_back(want);
    stand(use.stand.x, use.stand.y, use.point);
    game::Interactable* got = target();
    if (!want->enabled) {  // the rooms' doors stand open here: nothing left to open
      EXPECT_NE(got, want) << "an open door offers no prompt";
      continue;
    }
    EXPECT_EQ(got, want) << (got ? "targets " + got->prompt : std::string("no target")) << " from ("
                         << player().global_position().x << ", " << player().global_position().z
                         << ")";
  }
  // The table leaves nothing out.
  for (game::Interactable* p : all_points()) {
    const glm::vec3 at = p->global_position();
    EXPECT_NE(std::find(seen.begin(), seen.end(), p), seen.end())
        << p->prompt << " at (" << at.x << ", " << at.y << ", " << at.z
        << ") has no place in the table";
  }
}

}  // namespace
}  // namespace session_test
