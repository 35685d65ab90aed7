// A bot plays the whole first phase through the harness, as a player would: from New game it walks
// around the houses and walls, reads the steles, takes the key in the cave, solves all ten puzzles
// by walking, pushing and using their points (one wrong plate order and one trap on the way),
// takes the seals from the three rooms, places them and leaves by the west gate to the ending.
// Every use goes through the targeting and the Interact button.
#include <string>

#include <glm/geometric.hpp>

#include "game/player/interactable.h"
#include "game/puzzles/hedge_maze.h"
#include "game/puzzles/push_block_puzzle.h"
#include "game/puzzles/secret_room.h"
#include "game/session/session_fixture.h"

namespace session_test {
namespace {

const std::string INTERACT = "تفاعل";
const std::string READ = "اقرأ";

class BotTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    launch();
    ASSERT_TRUE(h().press(NEW_GAME));
    ASSERT_EQ(modal()["title"], "البداية");
    ASSERT_TRUE(h().press(DONE));
  }

  template <class T>
  T& puzzle(const std::string& id) {
    return *dynamic_cast<T*>(s().puzzles().at(id));
  }
  eng::Json puzzle_state(const std::string& id) { return h().state()["puzzles"][id]; }

  ::testing::AssertionResult where(const char* what, float x, float z) {
    const glm::vec3 p = player().global_position();
    return ::testing::AssertionFailure() << what << " (" << x << ", " << z << ") from (" << p.x
                                         << ", " << p.y << ", " << p.z << ")";
  }

  // Walks the legs in turn; the last one to `reach`.
  ::testing::AssertionResult go(std::initializer_list<glm::vec2> legs, bool run = false,
                                float reach = game::Harness::ARRIVE_DISTANCE) {
    std::size_t i = 0;
    for (const glm::vec2& p : legs)
      if (!h().walk_to(p.x, p.y, run, ++i == legs.size() ? reach : game::Harness::ARRIVE_DISTANCE))
        return where("did not reach", p.x, p.y);
    return ::testing::AssertionSuccess();
  }

  // Faces the interaction point at `at`, checks that the targeting picked it, and presses Interact.
  ::testing::AssertionResult use(const glm::vec3& at, const std::string& prompt, int times = 1) {
    h().face(at.x, at.z);
    const game::Interactable* target = player().interact_target.get();
    if (!target || target->prompt != prompt ||
        glm::distance(target->global_position(), at) > 0.05f) {
      auto failure = where("no target at", at.x, at.z);
      if (target) {
        const glm::vec3 t = target->global_position();
        failure << "; targets " << target->prompt << " at (" << t.x << ", " << t.y << ", " << t.z
                << ")";
      }
      return failure;
    }
    for (int i = 0; i < times; ++i)
      if (!h().press(INTERACT)) return ::testing::AssertionFailure() << "no Interact button";
    return ::testing::AssertionSuccess();
  }

  // Uses the point, expects the dialog `title` and closes it with its button; the body comes back.
  ::testing::AssertionResult open_dialog(const glm::vec3& at, const std::string& prompt,
                                         const std::string& title, std::string* body = nullptr) {
    if (auto r = use(at, prompt); !r) return r;
    const eng::Json m = modal();
    if (!m["visible"] || m["title"] != title)
      return ::testing::AssertionFailure() << "dialog " << m["title"] << " instead of " << title;
    if (body) *body = m["body"];
    if (!h().press(DONE)) return ::testing::AssertionFailure() << "no closing button on " << title;
    if (hud().blocking) return ::testing::AssertionFailure() << title << " still blocks";
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult read(const glm::vec3& at, const std::string& title,
                                  std::string* body = nullptr) {
    return open_dialog(at, READ, title, body);
  }

  // The toasts on screen, newest last.
  Strings toasts() {
    const eng::Json st = h().state();
    Strings out;
    for (const auto& t : st["hud"]["toasts"]) out.push_back(t);
    return out;
  }
  bool toasted(const std::string& text) {
    for (const std::string& t : toasts())
      if (t == text) return true;
    return false;
  }
};

// The driver's state shows each puzzle with what tells its progress, and every door with its
// requirements, at the places the session builds them.
TEST_F(BotTest, TheStateShowsEachPuzzlesProgressAndEveryDoor) {
  const eng::Json st = h().state();
  const eng::Json want = eng::Json::parse(R"({
    "plates": {"done": false, "progress": []},
    "dials": {"done": false, "values": [0, 0, 0]},
    "numbers": {"done": false, "values": [0, 0, 0, 0]},
    "levers": {"done": false, "states": [false, false, false]},
    "seals": {"done": false, "placed": 0, "filled": [false, false, false]},
    "cave_key": {"done": false, "taken": false},
    "maze": {"done": false, "trap_cooldown": 0.0}
  })");
  for (const auto& [id, p] : want.items()) EXPECT_EQ(st["puzzles"][id], p) << id;
  EXPECT_EQ(st["puzzles"].size(), 10u);
  EXPECT_EQ(st["puzzles"]["mirror"]["turns"], eng::Json::array({0, 0}));
  EXPECT_EQ(st["puzzles"]["disc"]["turns"], 0);
  const eng::Json block = st["puzzles"]["push"]["block"];
  EXPECT_TRUE(Near({block[0], block[1], block[2]}, {5.5f, 0.0f, -1.5f}));
  // The light disc stands south of the maze, clear of its hedges.
  EXPECT_TRUE(Near(s().puzzles().at("disc")->global_position(), {2.0f, 0.0f, -8.5f}));

  // The four gates, then the rooms in the order they are built, all shut.
  struct Door {
    const char* req;
    glm::vec3 at;
  };
  const Door doors[] = {{"__phase2_forest__", {0.0f, 2.2f, -58.6f}},
                        {"__phase2_road__", {0.0f, 2.2f, 38.0f}},
                        {"cave_key", {38.0f, 2.2f, 0.0f}},
                        {"seals", {-38.0f, 2.2f, 0.0f}},
                        {"plates", {-12.9f, 1.6f, -18.4f}},
                        {"dials", {9.4f, 1.6f, 18.0f}},
                        {"numbers", {18.0f, 1.6f, 12.4f}}};
  ASSERT_EQ(st["doors"].size(), std::size(doors));
  for (std::size_t i = 0; i < std::size(doors); ++i) {
    const eng::Json& d = st["doors"][i];
    EXPECT_EQ(d["requires"], eng::Json::array({doors[i].req}));
    EXPECT_FALSE(d["is_open"]) << doors[i].req;
    const glm::vec3 at{d["pos"][0], d["pos"][1], d["pos"][2]};
    EXPECT_TRUE(Near(at, doors[i].at, 0.05f)) << doors[i].req;
  }
}

TEST_F(BotTest, PlaysTheFirstPhaseFromNewGameToTheEnding) {
  // The third clue stands beside the spawn.
  ASSERT_TRUE(go({{-4.0f, 16.2f}}));
  ASSERT_TRUE(read({-4.0f, 1.0f, 17.5f}, "النقش الثالث"));

  // Round the dials' wall and the west statue, read the first clue by the mirrors, into the cave.
  ASSERT_TRUE(
      go({{-4.5f, 13.0f}, {-4.5f, -2.0f}, {-1.5f, -7.5f}, {-1.5f, -13.7f}, {-3.5f, -13.7f}}, true));
  ASSERT_TRUE(read({-3.5f, 1.0f, -12.4f}, "النقش الأول"));
  ASSERT_TRUE(go({{0.0f, -14.0f}, {0.0f, -20.0f}, {0.0f, -47.0f}, {0.0f, -50.2f}}, true));
  EXPECT_EQ(hud().area_text(), "كهف المفتاح");
  std::string body;
  ASSERT_TRUE(open_dialog({0.0f, 1.6f, -52.0f}, "خذ المفتاح", "المفتاح الأثري", &body));
  EXPECT_NE(body.find("المهمة الجديدة:"), std::string::npos);
  EXPECT_TRUE(state().has_item("bronze_key"));
  EXPECT_EQ(state().xp, 100);
  const eng::Json after_key = h().state();
  EXPECT_TRUE(after_key["puzzles"]["cave_key"]["taken"]);
  EXPECT_TRUE(after_key["doors"][2]["is_open"]) << "the east gate";

  // The light disc: its stele, then three turns of the statue.
  ASSERT_TRUE(go({{0.0f, -20.0f}, {0.0f, -14.0f}, {-0.4f, -7.4f}}, true));
  ASSERT_TRUE(read({-0.4f, 1.0f, -6.1f}, "قرص الشمس"));
  ASSERT_TRUE(go({{-0.8f, -10.8f}, {2.0f, -10.8f}}));
  ASSERT_TRUE(use({2.0f, 1.6f, -8.5f}, "أدر القرص", 2));
  EXPECT_FALSE(puzzle_state("disc")["done"]);
  ASSERT_TRUE(use({2.0f, 1.6f, -8.5f}, "أدر القرص"));
  h().frames(1);
  EXPECT_TRUE(puzzle_state("disc")["done"]);

  // The push block: its stele, then round to its south side and straight north into it.
  ASSERT_TRUE(go({{6.8f, -10.8f}, {6.8f, -4.0f}, {7.4f, -2.4f}, {8.9f, -2.4f}}));
  ASSERT_TRUE(read({8.9f, 1.0f, -3.5f}, "المكعب الحجري"));
  ASSERT_TRUE(go({{8.4f, -1.9f}, {8.4f, 1.8f}, {5.5f, 3.4f}, {5.5f, 2.6f}}, false, 0.08f));
  // A block pushed off-centre veers away from the player: walk at its centre, as a player steers.
  auto& push = puzzle<game::PushBlockPuzzle>("push");
  for (int i = 0; i < 200 && !push.done; ++i) {
    const glm::vec3 b = push.block->global_position();
    int steps = 0;
    h().walk_to(b.x, b.z, false, 0.0f, [&] { return push.done || steps++ == 4; });
  }
  ASSERT_TRUE(push.done);
  const eng::Json block = puzzle_state("push")["block"];
  EXPECT_NEAR(block[0].get<double>(), 5.5, 0.3);
  EXPECT_LT(block[2].get<double>(), -6.4);
  EXPECT_EQ(state().level, 2);

  // The maze: its stele on the north side, in by the north gap, down the short way into the
  // trap, then round by the east column to the exit and its chest.
  ASSERT_TRUE(go({{4.0f, -5.0f},
                  {4.0f, -11.0f},
                  {6.8f, -11.5f},
                  {6.8f, -18.0f},
                  {6.75f, -22.6f},
                  {11.2f, -22.6f},
                  {16.0f, -22.6f}}));
  ASSERT_TRUE(read({16.0f, 1.0f, -24.04f}, "متاهة الشجيرات"));
  ASSERT_TRUE(go({{11.2f, -22.6f}, {11.2f, -19.5f}, {11.2f, -17.8f}, {11.2f, -8.6f}}));
  auto& maze = puzzle<game::HedgeMaze>("maze");
  ASSERT_TRUE(h().walk_to(14.5f, -8.2f, false, 0.5f, [&] { return maze.trap_cooldown > 0.0f; }));
  h().frames(30);
  EXPECT_TRUE(toasted(game::HedgeMaze::TRAP_TOAST));
  EXPECT_TRUE(Near(player().global_position(), {11.2f, 0.0f, -17.8f}, 0.15f));  // the entrance
  ASSERT_TRUE(go({{20.7f, -17.8f},
                  {20.7f, -15.2f},
                  {20.0f, -14.0f},
                  {19.0f, -13.0f},
                  {20.4f, -12.0f},
                  {20.5f, -10.6f},
                  {20.7f, -8.3f},
                  {19.4f, -8.2f}}));
  EXPECT_TRUE(puzzle_state("maze")["done"]);
  ASSERT_TRUE(open_dialog({18.4f, 0.7f, -8.2f}, "افتح الصندوق", "متاهة الشجيرات"));
  EXPECT_TRUE(state().has_item("maze_relic"));

  // Out by the south gap, past the houses to the fourth clue by the ring wall.
  ASSERT_TRUE(go({{19.0f, -7.0f}, {18.4f, -3.0f}, {24.0f, -1.5f}, {31.0f, -2.0f}, {30.5f, -8.1f}}));
  ASSERT_TRUE(read({30.5f, 1.0f, -9.5f}, "النقش الرابع"));

  // The number lock: its stele on the south side, round the wall's west end to the wheels.
  ASSERT_TRUE(go({{31.0f, -1.0f}, {20.0f, 1.5f}, {9.0f, 2.6f}, {8.4f, 6.5f}, {12.5f, 7.7f}}));
  ASSERT_TRUE(read({13.0f, 1.0f, 6.4f}, "قفل الأرقام"));
  ASSERT_TRUE(go({{8.4f, 6.5f}, {8.4f, 2.6f}}));
  const struct {
    float x;
    int uses;
  } wheels[] = {{10.6f, 7}, {12.2f, 3}, {13.8f, 1}, {15.4f, 9}};
  for (const auto& w : wheels) {
    ASSERT_TRUE(go({{w.x, 2.5f}}, false, 0.2f));
    ASSERT_TRUE(use({w.x, 1.9f, 3.45f}, "أدر الرقم", w.uses));
  }
  EXPECT_EQ(puzzle_state("numbers")["values"], eng::Json::array({7, 3, 1, 9}));
  EXPECT_TRUE(puzzle_state("numbers")["done"]);

  // The third room opens on the lock: round its west side to the door facing south.
  ASSERT_TRUE(go({{9.0f, 2.6f},
                  {8.4f, 6.5f},
                  {12.0f, 9.0f},
                  {13.5f, 13.7f},
                  {18.0f, 14.2f},
                  {18.0f, 11.4f},
                  {18.0f, 9.6f},
                  {16.0f, 8.2f}},
                 false, 0.25f));
  // The stone box in the corner right of the back wall.
  ASSERT_TRUE(open_dialog({15.7f, 0.7f, 6.5f}, "افتح الصندوق", "الغرفة السرية الثالثة"));
  EXPECT_TRUE(state().has_item("seal_c"));

  // The second clue, east of the first house.
  ASSERT_TRUE(go({{18.0f, 9.6f}, {18.0f, 13.6f}, {22.5f, 13.6f}, {28.5f, 15.7f}}));
  ASSERT_TRUE(read({29.0f, 1.0f, 17.0f}, "النقش الثاني"));

  // The dials: their stele between the wall and the second room, then the dials on the north face.
  ASSERT_TRUE(go({{22.5f, 13.6f}, {13.5f, 13.7f}, {10.5f, 12.3f}, {7.3f, 12.2f}}));
  ASSERT_TRUE(read({7.3f, 1.0f, 13.2f}, "الأقراص الدوارة"));
  ASSERT_TRUE(go({{8.0f, 12.3f}, {8.0f, 9.4f}, {4.8f, 9.4f}}, false, 0.2f));
  ASSERT_TRUE(use({4.8f, 1.7f, 10.45f}, "أدر القرص", 2));
  ASSERT_TRUE(go({{-0.8f, 9.4f}}, false, 0.2f));
  ASSERT_TRUE(use({-0.8f, 1.7f, 10.45f}, "أدر القرص"));
  EXPECT_EQ(puzzle_state("dials")["values"], eng::Json::array({1, 0, 2}));
  EXPECT_TRUE(puzzle_state("dials")["done"]);

  // The second room opens on the dials: its door faces east, and its floor lies down a flight
  // of steps inside the door.
  ASSERT_TRUE(go({{8.0f, 9.4f}, {10.5f, 12.5f}, {11.3f, 18.0f}, {9.2f, 18.0f}, {6.6f, 18.0f}},
                 false, 0.25f));
  EXPECT_LT(player().global_position().y, 0.2f - game::SecretRoom::SUNK_DEPTH) << "down the steps";
  ASSERT_TRUE(open_dialog({5.5f, 0.7f - game::SecretRoom::SUNK_DEPTH, 18.0f}, "افتح الصندوق",
                          "الغرفة السرية الثانية"));
  EXPECT_TRUE(state().has_item("seal_b"));

  // The levers: their stele on the south side, then up, down, up on the north face.
  ASSERT_TRUE(go(
      {{11.3f, 18.0f}, {10.5f, 12.5f}, {8.0f, 9.4f}, {-2.0f, 9.3f}, {-8.0f, 11.2f}, {-8.7f, 11.1f}},
      true));
  ASSERT_TRUE(read({-8.7f, 1.0f, 9.8f}, "الرافعات الثلاث"));
  ASSERT_TRUE(go({{-7.4f, 11.1f}, {-7.4f, 6.6f}, {-10.8f, 6.6f}}, false, 0.2f));
  ASSERT_TRUE(use({-10.8f, 1.2f, 7.55f}, "اسحب الرافعة"));
  ASSERT_TRUE(go({{-15.2f, 6.6f}}, false, 0.2f));
  ASSERT_TRUE(use({-15.2f, 1.2f, 7.55f}, "اسحب الرافعة"));
  EXPECT_EQ(puzzle_state("levers")["states"], eng::Json::array({true, false, true}));
  EXPECT_TRUE(puzzle_state("levers")["done"]);

  // The mirrors: their stele, then one turn of each.
  ASSERT_TRUE(go({{-13.6f, 4.9f}}));
  ASSERT_TRUE(read({-13.6f, 1.0f, 3.6f}, "أشعة الضوء"));
  ASSERT_TRUE(go({{-6.0f, -0.5f}, {-1.6f, -0.4f}}));
  ASSERT_TRUE(use({-3.0f, 1.3f, 1.0f}, "أدر المرآة"));
  ASSERT_TRUE(go({{-2.0f, -5.0f}, {-1.9f, -8.6f}}));
  ASSERT_TRUE(use({-3.0f, 1.3f, -9.0f}, "أدر المرآة"));
  h().frames(1);
  EXPECT_TRUE(puzzle_state("mirror")["done"]);
  EXPECT_EQ(puzzle_state("mirror")["legs"], 3);

  // The plates: their stele, then one wrong order (2, 1) and the right one (2, 4, 1, 3), each
  // plate stepped on from the lane south of the row and left again.
  ASSERT_TRUE(go({{-2.0f, -5.4f}, {-8.0f, -3.3f}}));
  ASSERT_TRUE(read({-8.0f, 1.0f, -4.6f}, "ألواح الترتيب"));
  const glm::vec2 plate[] = {{-12.1f, -7.6f}, {-9.3f, -8.0f}, {-6.7f, -8.0f}, {-4.1f, -7.8f}};
  auto step_on = [&](int i) {
    return go({{plate[i].x, -5.9f}, plate[i], {plate[i].x, -5.9f}}, false, 0.3f);
  };
  ASSERT_TRUE(step_on(1));
  EXPECT_EQ(puzzle_state("plates")["progress"], eng::Json::array({1}));
  ASSERT_TRUE(step_on(0));
  EXPECT_EQ(puzzle_state("plates")["progress"], eng::Json::array());
  EXPECT_TRUE(toasted("الترتيب خطأ — أعد المحاولة"));
  for (int i : {1, 3, 0}) ASSERT_TRUE(step_on(i));
  EXPECT_EQ(puzzle_state("plates")["progress"], eng::Json::array({1, 3, 0}));
  ASSERT_TRUE(step_on(2));
  EXPECT_TRUE(puzzle_state("plates")["done"]);

  // The first room opens on the plates: round its west corner to the door facing north-west.
  ASSERT_TRUE(go(
      {{-14.0f, -6.5f}, {-16.5f, -14.5f}, {-16.4f, -16.7f}, {-13.61f, -19.11f}, {-10.85f, -16.35f}},
      false, 0.25f));
  ASSERT_TRUE(open_dialog({-10.15f, 0.7f, -15.65f}, "افتح الصندوق", "الغرفة السرية الأولى"));
  EXPECT_TRUE(state().has_item("seal_a"));
  EXPECT_EQ(state().solved_count(), 9);

  // The seal gate: its stele, then the seals from east to west.
  ASSERT_TRUE(go({{-13.61f, -19.11f},
                  {-16.4f, -16.7f},
                  {-16.5f, -14.5f},
                  {-19.0f, -4.0f},
                  {-21.5f, 3.2f},
                  {-23.4f, 2.7f}}));
  ASSERT_TRUE(read({-23.4f, 1.0f, 1.4f}, "بوابة الأختام"));
  for (float x : {-26.6f, -30.0f, -33.4f}) {
    ASSERT_TRUE(go({{x, 2.9f}}, false, 0.2f));
    ASSERT_TRUE(use({x, 1.0f, 1.4f}, "ضع الختم"));
  }
  EXPECT_EQ(puzzle_state("seals")["placed"], 3);
  EXPECT_TRUE(puzzle_state("seals")["done"]);

  // Out by the west gate to the ending.
  ASSERT_TRUE(go({{-36.5f, 2.5f}, {-39.5f, 0.0f}}));
  ASSERT_TRUE(h().walk_to(-46.0f, 0.0f, false, 0.5f, [&] { return hud().blocking; }));
  const eng::Json end = h().state();
  EXPECT_EQ(end["hud"]["modal"]["title"], "نهاية المرحلة الأولى");
  const std::string ending = end["hud"]["modal"]["body"];
  EXPECT_NE(ending.find("ألغاز محلولة: 10 من ١٠\nالمستوى: 5   |   الخبرة: 820"), std::string::npos)
      << ending;
  for (const auto& [id, p] : end["puzzles"].items()) EXPECT_TRUE(p["done"]) << id;
  for (const auto& d : end["doors"]) {
    const std::string req = d["requires"][0];
    EXPECT_EQ(d["is_open"].get<bool>(), !req.starts_with("__phase2")) << req;
  }
  EXPECT_EQ(end["save"]["xp"], 820);
  EXPECT_EQ(end["game"]["notes"].size(), 14u);  // thirteen steles read, and the key's note
}

}  // namespace
}  // namespace session_test
