// Continue brings the world to the loaded state: doors whose puzzles are solved stand open, solved
// puzzles show their solved look and stay solved, placed seals and opened chests come back, and a
// player saved where he cannot play on is moved to where he can. All of it silently.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "game/player/interactable.h"
#include "game/puzzles/cave_key.h"
#include "game/puzzles/chest.h"
#include "game/puzzles/hedge_maze.h"
#include "game/puzzles/levers_puzzle.h"
#include "game/puzzles/light_disc.h"
#include "game/puzzles/mirror_beam.h"
#include "game/puzzles/number_lock.h"
#include "game/puzzles/plate_sequence.h"
#include "game/puzzles/push_block_puzzle.h"
#include "game/puzzles/puzzle_kit.h"
#include "game/puzzles/seal_gate.h"
#include "game/puzzles/secret_room.h"
#include "game/puzzles/symbol_dials.h"
#include "game/session/session_fixture.h"
#include "game/session/story_steps.h"
#include "game/world/boundary.h"
#include "game/world/door.h"
#include "game/world/world.h"

namespace session_test {
namespace {

const std::string CONTINUED = "تم استكمال اللعبة";
const std::string READ = "اقرأ";
const std::string OPEN_CHEST = "افتح الصندوق";

struct Progress {
  Strings solved;
  eng::Json flags = eng::Json::object();
  eng::Json inventory = eng::Json::object();
  glm::vec3 pos = game::spawn::GROUND;
  float yaw = 3.14159265f;
  int xp = 0;
  int level = 1;
};

class RestoreTest : public SessionFixture {
 protected:
  void write_progress(const Progress& p) {
    eng::Json solved = eng::Json::object();
    for (const std::string& id : p.solved) solved[id] = true;
    eng::Json j = {{"version", 1},
                   {"inventory", p.inventory},
                   {"notes", eng::Json::array()},
                   {"solved", solved},
                   {"flags", p.flags},
                   {"xp", p.xp},
                   {"level", p.level},
                   {"player_pos", {p.pos.x, p.pos.y, p.pos.z}},
                   {"player_yaw", p.yaw},
                   {"area_name", "القرية المنسية"},
                   {"playtime", 300.0}};
    write_text(save_path(), eng::dump_json(j));
  }

  // A fresh program continuing that save; what Continue itself did is kept for `silent`.
  void continue_from(const Progress& p) {
    write_progress(p);
    saved_text_ = read_text(save_path());
    launch();
    solves_ = 0;
    solve_conn_ = state().puzzle_solved.connect(
        [this](const std::string&, const std::string&) { ++solves_; });
    h().state();  // the sounds so far
    ASSERT_TRUE(h().press(CONTINUE));
    continue_state_ = h().state();
  }

  // Continue raised no solve, played nothing, showed only its own toast, wrote no save and gave
  // no experience.
  ::testing::AssertionResult silent(int xp) {
    if (solves_ != 0) return ::testing::AssertionFailure() << solves_ << " puzzle_solved";
    if (!continue_state_["sounds"].empty())
      return ::testing::AssertionFailure() << "sounds " << continue_state_["sounds"].dump();
    if (continue_state_["hud"]["toasts"] != eng::Json::array({CONTINUED}))
      return ::testing::AssertionFailure() << "toasts " << continue_state_["hud"]["toasts"].dump();
    if (read_text(save_path()) != saved_text_)
      return ::testing::AssertionFailure() << "a save was written";
    if (state().xp != xp) return ::testing::AssertionFailure() << "xp " << state().xp;
    return ::testing::AssertionSuccess();
  }

  template <class T>
  T& puzzle(const std::string& id) {
    return *dynamic_cast<T*>(s().puzzles().at(id));
  }

  game::Door& door(const std::string& name) {
    game::Door* found = nullptr;
    each_node(s().world(), [&](eng::Node& n) {
      if (auto* d = dynamic_cast<game::Door*>(&n); d && d->name() == name) found = d;
    });
    return *found;
  }

  std::vector<game::SecretRoom*> rooms() { return secret_rooms(s()); }

  // Every use of the puzzle's own points (not its steles or chests) does nothing.
  ::testing::AssertionResult ignores_uses(game::Puzzle& p) {
    const eng::Json before = p.describe();
    h().state();
    each_node(p, [&](eng::Node& n) {
      if (auto* point = dynamic_cast<game::Interactable*>(&n);
          point && point->prompt != READ && point->prompt != OPEN_CHEST)
        point->interact(&player());
    });
    h().frames(2);
    const eng::Json st = h().state();
    if (!st["sounds"].empty())
      return ::testing::AssertionFailure() << "sounds " << st["sounds"].dump();
    if (p.describe() != before) return ::testing::AssertionFailure() << p.describe().dump();
    return ::testing::AssertionSuccess();
  }

  static bool door_sunk(const game::Door& d) {
    return d.is_open && d.body->collision_layer == 0 && d.body->collision_mask == 0 &&
           std::abs(d.body->position().y + d.open_offset) < 1e-4f;
  }
  static bool gold(const eng::MeshInstance3D* m) {
    return m && m->material && m->material->emission_enabled &&
           glm::distance(m->material->emission, game::PuzzleKit::GOLD) < 1e-4f;
  }

  int solves_ = 0;
  eng::Connection solve_conn_;
  eng::Json continue_state_;
  std::string saved_text_;
};

TEST_F(RestoreTest, ContinueAfterTheSealGateOpensTheWestGateAtOnceAndTheEndingFollows) {
  Progress p;
  p.solved = {"cave_key", "plates", "dials", "numbers", "seals"};
  p.flags = {{"placed_seal_a", true}, {"placed_seal_b", true}, {"placed_seal_c", true}};
  p.pos = {-30.0f, 0.0f, 5.0f};
  p.xp = 500;
  p.level = 3;
  continue_from(p);
  EXPECT_TRUE(silent(500));

  // Before a single frame: sunk, off every layer, no slide running.
  game::Door& west = door("WestGateDoor");
  EXPECT_TRUE(door_sunk(west));
  EXPECT_TRUE(door_sunk(door("EastGateDoor")));
  EXPECT_FALSE(door("NorthGateDoor").is_open);
  EXPECT_FALSE(door("SouthGateDoor").is_open);
  for (game::SecretRoom* room : rooms()) EXPECT_TRUE(door_sunk(*room->door));
  h().frames(30);
  EXPECT_TRUE(door_sunk(west));

  auto& gate = puzzle<game::SealGate>("seals");
  EXPECT_EQ(gate.describe(),
            (eng::Json{{"done", true}, {"placed", 3}, {"filled", {true, true, true}}}));
  for (const auto& ped : gate.pedestals) EXPECT_TRUE(gold(ped.slot));
  EXPECT_EQ(hud().objective_text(), "ادخل بوابة الأختام غرب القرية");

  ASSERT_TRUE(walk_path({{-34.0f, 5.0f}, {-36.0f, 0.0f}}));
  EXPECT_TRUE(h().walk_to(-44.0f, 0.0f, false, game::Harness::ARRIVE_DISTANCE,
                          [&] { return hud().blocking; }))
      << player().global_position().x << " " << player().global_position().z;
  EXPECT_EQ(modal()["title"], "نهاية المرحلة الأولى");
  EXPECT_EQ(state().xp, 500);
}

TEST_F(RestoreTest, ContinueAfterTheKeyShowsNoKeyAndTheEastGateOpenAndTheKeyStaysTaken) {
  Progress p;
  p.solved = {"cave_key"};
  p.inventory = {{"bronze_key", {{"name", "المفتاح الأثري"}, {"count", 1}}}};
  p.pos = {0.0f, 0.0f, -49.5f};
  p.yaw = 3.14159265f;
  p.xp = 100;
  continue_from(p);
  EXPECT_TRUE(silent(100));

  auto& key = puzzle<game::CaveKey>("cave_key");
  EXPECT_TRUE(key.taken);
  EXPECT_FALSE(key.key->visible());
  EXPECT_TRUE(door_sunk(door("EastGateDoor")));
  EXPECT_FALSE(door("WestGateDoor").is_open);
  // Saved in the cave, beyond the ring: the cave is a place to play on, so he stays.
  EXPECT_NEAR(player().global_position().z, -49.5f, 0.01f);

  // The key cannot be taken again, through the targeting or by calling its point.
  h().frames(30);
  h().state();  // the landing
  h().face(0.0f, -52.0f);
  h().press("تفاعل");
  key.point->interact(&player());
  key.take_key();
  h().frames(5);
  EXPECT_EQ(state().item_count("bronze_key"), 1);
  const eng::Json after = h().state();
  EXPECT_TRUE(after["sounds"].empty()) << after["sounds"].dump();
  EXPECT_FALSE(modal()["visible"]);
  EXPECT_EQ(state().xp, 100);
}

struct SolvedLook {
  const char* id;
  int reward;
  std::function<void(game::Harness&, game::Puzzle&, const glm::vec3& anchor)> check;
};

// Each puzzle solved alone in a save, continued in a fresh program: its solved look, silently,
// and it stays solved (its points do nothing, its physics step solves nothing again).
TEST_F(RestoreTest, EachSolvedPuzzleComesBackSolvedInItsSolvedLookSilently) {
  const std::vector<SolvedLook> table = {
      {"plates", 70,
       [](game::Harness&, game::Puzzle& p, const glm::vec3&) {
         for (const auto& plate : dynamic_cast<game::PlateSequence&>(p).plates) {
           ASSERT_TRUE(plate.slab->material->emission_enabled);
           EXPECT_LT(glm::distance(plate.slab->material->emission, game::PlateSequence::GOLD_FLASH),
                     1e-4f);
         }
       }},
      {"push", 60,
       [](game::Harness&, game::Puzzle& p, const glm::vec3& anchor) {
         auto& push = dynamic_cast<game::PushBlockPuzzle&>(p);
         EXPECT_TRUE(Near(push.block->global_position(), anchor + push.plate_pos));
         EXPECT_TRUE(gold(push.plate_mesh));
       }},
      {"mirror", 80,
       [](game::Harness&, game::Puzzle& p, const glm::vec3& anchor) {
         auto& m = dynamic_cast<game::MirrorBeam&>(p);
         EXPECT_EQ(m.describe(), (eng::Json{{"done", true}, {"turns", {1, 1}}, {"legs", 3}}));
         EXPECT_TRUE(Near(m.leg_end(2), anchor + glm::vec3(0.9f, 1.4f, -10.0f)));  // the red eye
         EXPECT_TRUE(m.lamp_lit());  // burning brighter
       }},
      {"dials", 70,
       [](game::Harness&, game::Puzzle& p, const glm::vec3&) {
         auto& d = dynamic_cast<game::SymbolDials&>(p);
         EXPECT_EQ(d.describe(), (eng::Json{{"done", true}, {"values", {1, 0, 2}}}));
         EXPECT_EQ(d.labels[0]->text(), "قمر");
         EXPECT_EQ(d.labels[1]->text(), "شمس");
         EXPECT_EQ(d.labels[2]->text(), "نجم");
         EXPECT_NEAR(glm::degrees(d.discs[2]->rotation().y), 180.0f, 1e-3f);
         EXPECT_TRUE(d.lamp_lit());
       }},
      {"numbers", 90,
       [](game::Harness&, game::Puzzle& p, const glm::vec3&) {
         auto& n = dynamic_cast<game::NumberLock&>(p);
         EXPECT_EQ(n.describe(), (eng::Json{{"done", true}, {"values", {7, 3, 1, 9}}}));
         EXPECT_EQ(n.labels[0]->text(), "٧");
         EXPECT_EQ(n.labels[3]->text(), "٩");
         EXPECT_TRUE(n.lamp_lit());
       }},
      {"disc", 80,
       [](game::Harness&, game::Puzzle& p, const glm::vec3&) {
         EXPECT_EQ(dynamic_cast<game::LightDisc&>(p).statue_deg(), 225);
         EXPECT_TRUE(p.lamp_lit());
       }},
      {"maze", 80,
       [](game::Harness& h, game::Puzzle& p, const glm::vec3& anchor) {
         auto& maze = dynamic_cast<game::HedgeMaze&>(p);
         // The trap no longer fires: a player put on it stays there.
         const glm::vec3 trap =
             anchor + game::HedgeMaze::cell_center(2, 5) + glm::vec3(0.0f, 0.4f, 0.0f);
         h.teleport(trap, 0.0f);
         h.frames(20);
         const glm::vec3 at = h.session().player().global_position();
         EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(trap.x, trap.z)), 0.3f);
         EXPECT_EQ(maze.trap_cooldown, 0.0f);
         const eng::Json st = h.state();
         // Only the landing after the drop onto the trap.
         for (const auto& sound : st["sounds"]) EXPECT_EQ(sound["name"], "land");
         EXPECT_EQ(st["hud"]["toasts"], eng::Json::array({"تم استكمال اللعبة"}));
       }},
      {"levers", 70,
       [](game::Harness&, game::Puzzle& p, const glm::vec3&) {
         auto& l = dynamic_cast<game::LeversPuzzle&>(p);
         EXPECT_EQ(l.describe(), (eng::Json{{"done", true}, {"states", {true, false, true}}}));
         EXPECT_NEAR(l.handle_deg(0), 35.0f, 1e-3f);
         EXPECT_NEAR(l.handle_deg(1), -35.0f, 1e-3f);
         EXPECT_NEAR(l.handle_deg(2), 35.0f, 1e-3f);
         EXPECT_GT(l.handle_tip(0).y, l.handles[0]->global_position().y);
         EXPECT_LT(l.handle_tip(1).y, l.handles[1]->global_position().y);
         EXPECT_TRUE(l.lamp_lit());
       }},
      {"seals", 120,
       [](game::Harness&, game::Puzzle& p, const glm::vec3&) {
         for (const auto& ped : dynamic_cast<game::SealGate&>(p).pedestals)
           EXPECT_TRUE(gold(ped.slot));
       }},
      {"cave_key", 100,
       [](game::Harness&, game::Puzzle& p, const glm::vec3&) {
         EXPECT_FALSE(dynamic_cast<game::CaveKey&>(p).key->visible());
       }},
  };
  for (const SolvedLook& row : table) {
    SCOPED_TRACE(row.id);
    Progress p;
    p.solved = {row.id};
    p.xp = row.reward;
    continue_from(p);
    EXPECT_TRUE(silent(row.reward));
    game::Puzzle& puzzle = *s().puzzles().at(row.id);
    EXPECT_TRUE(puzzle.done);
    const glm::vec3 anchor = puzzle.global_position();
    h().frames(10);  // the physics steps find nothing new to solve
    EXPECT_EQ(solves_, 0);
    EXPECT_TRUE(h().state()["sounds"].empty());
    row.check(h(), puzzle, anchor);
    EXPECT_TRUE(ignores_uses(puzzle));
    EXPECT_EQ(state().xp, row.reward);
    EXPECT_EQ(state().solved_count(), 1);
    // The other nine are as a new game leaves them.
    for (const auto& [id, other] : s().puzzles())
      if (id != row.id) {
        EXPECT_FALSE(other->done) << id;
      }
    solve_conn_ = {};
  }
}

TEST_F(RestoreTest, PlacedSealsAndOpenedChestsAreKeptInFlagsAndComeBack) {
  // A game that opened the first two rooms' chests, placed the sun seal and holds the moon seal.
  launch();
  ASSERT_TRUE(h().press(NEW_GAME));
  ASSERT_TRUE(h().press(DONE));
  std::vector<game::SecretRoom*> rs = rooms();
  ASSERT_EQ(rs.size(), 3u);
  for (const char* id : {"cave_key", "plates", "dials"}) state().solve(id, id, 10);
  point_of(*rs[0]->chest, OPEN_CHEST)->interact(&player());
  point_of(*rs[1]->chest, OPEN_CHEST)->interact(&player());
  ASSERT_TRUE(h().press(DONE));  // the room's dialog
  EXPECT_EQ(state().get_flag("opened_seal_a"), eng::Json(true));
  EXPECT_EQ(state().get_flag("opened_seal_b"), eng::Json(true));
  EXPECT_EQ(state().get_flag("opened_seal_c"), eng::Json(false));
  puzzle<game::SealGate>("seals").place_seal(0);
  EXPECT_EQ(state().get_flag("placed_seal_a"), eng::Json(true));
  EXPECT_EQ(state().get_flag("placed_seal_b"), eng::Json(false));
  ASSERT_TRUE(state().save_game());

  // A fresh program continues it.
  const std::string text = read_text(save_path());
  launch();
  solves_ = 0;
  solve_conn_ =
      state().puzzle_solved.connect([this](const std::string&, const std::string&) { ++solves_; });
  h().state();
  ASSERT_TRUE(h().press(CONTINUE));
  EXPECT_TRUE(h().state()["sounds"].empty());
  EXPECT_EQ(read_text(save_path()), text);

  auto& gate = puzzle<game::SealGate>("seals");
  EXPECT_EQ(gate.describe(),
            (eng::Json{{"done", false}, {"placed", 1}, {"filled", {true, false, false}}}));
  EXPECT_TRUE(gold(gate.pedestals[0].slot));
  EXPECT_FALSE(gold(gate.pedestals[1].slot));
  rs = rooms();
  EXPECT_TRUE(point_of(*rs[0]->chest, OPEN_CHEST)->used);
  EXPECT_TRUE(point_of(*rs[1]->chest, OPEN_CHEST)->used);
  // Their lids stand open at once.
  EXPECT_NEAR(game::lid_deg(rs[0]->chest), game::CHEST_LID_OPEN_DEG, 1e-3f);
  EXPECT_NEAR(game::lid_deg(rs[1]->chest), game::CHEST_LID_OPEN_DEG, 1e-3f);
  // The third room was never opened: its chest is as it was.
  EXPECT_FALSE(point_of(*rs[2]->chest, OPEN_CHEST)->used);
  EXPECT_EQ(game::lid_deg(rs[2]->chest), 0.0f);
  EXPECT_FALSE(rs[2]->door->is_open);

  // A spent chest gives nothing again, even when its seal is no longer held.
  point_of(*rs[0]->chest, OPEN_CHEST)->interact(&player());
  EXPECT_FALSE(state().has_item("seal_a"));
  // And play goes on from there: the moon seal goes onto its seat.
  gate.place_seal(1);
  EXPECT_EQ(gate.placed, 2);
  EXPECT_FALSE(state().has_item("seal_b"));
  EXPECT_EQ(state().get_flag("placed_seal_b"), eng::Json(true));
  EXPECT_EQ(solves_, 0);
}

TEST_F(RestoreTest, TheMazeChestOpenedBeforeStaysSpent) {
  Progress p;
  p.solved = {"maze"};
  p.flags = {{"opened_maze_relic", true}};
  continue_from(p);
  auto& maze = puzzle<game::HedgeMaze>("maze");
  game::Interactable* chest = point_of(*maze.chest, OPEN_CHEST);
  EXPECT_TRUE(chest->used);
  EXPECT_NEAR(game::lid_deg(maze.chest), game::CHEST_LID_OPEN_DEG, 1e-3f);
  chest->interact(&player());
  EXPECT_FALSE(state().has_item("maze_relic"));
}

struct Placement {
  const char* what;
  Strings solved;
  glm::vec3 saved;
};

// Wherever the save was made, Continue puts him where he can walk on: inside the ring when saved
// beyond it (the cave aside), and out of a door or the push block he stands in.
TEST_F(RestoreTest, ASavedPlaceWhereNoOneCanPlayOnBecomesOneWhereHeCan) {
  const std::vector<Placement> table = {
      {"past the west gate after the ending", {"cave_key", "seals"}, {-45.0f, 0.0f, 0.0f}},
      {"beyond the ring to the south-east", {}, {50.0f, 0.0f, 40.0f}},
      {"inside the shut east gate", {}, {38.0f, 0.5f, 0.0f}},
      {"inside the pushed block", {"push"}, {5.5f, 0.2f, -7.5f}},
  };
  for (const Placement& row : table) {
    SCOPED_TRACE(row.what);
    Progress p;
    p.solved = row.solved;
    p.pos = row.saved;
    continue_from(p);
    h().frames(90);
    const glm::vec3 at = player().global_position();
    EXPECT_TRUE(player().is_on_floor());
    EXPECT_LT(std::hypot(at.x, at.z), game::Boundary::RING - 1.0f);
    const glm::vec3 block = puzzle<game::PushBlockPuzzle>("push").block->global_position();
    const float clear = 0.5f * game::PushBlockPuzzle::BLOCK_SIZE + game::Player::RADIUS - 0.02f;
    EXPECT_TRUE(std::abs(at.x - block.x) >= clear || std::abs(at.z - block.z) >= clear)
        << at.x << " " << at.z << " block " << block.x << " " << block.z;
    // He can walk on toward the square.
    EXPECT_TRUE(h().walk_to(at.x * 0.95f, at.z * 0.95f, false, 0.5f))
        << at.x << " " << at.z << " now " << player().global_position().x << " "
        << player().global_position().z;
  }
}

// The story step by step through each puzzle's own operations, the game saving after every step;
// each of those saves, continued in a fresh program, plays on to the ending: nothing is stuck, no
// puzzle pays twice, and the ending shows the same totals.
TEST_F(RestoreTest, EverySaveOfTheStoryPlaysOnToTheSameEnding) {
  // One game from New game, saved by the game itself after every step.
  launch();
  ASSERT_TRUE(h().press(NEW_GAME));
  ASSERT_TRUE(h().press(DONE));
  const std::size_t steps = story_steps(h()).size();
  // Step k of the harness running now: each launch makes a new one.
  auto run = [&](std::size_t k) {
    const std::vector<StoryStep> story = story_steps(h());
    SCOPED_TRACE(story[k].first);
    story[k].second();
    if (k + 1 == steps) {
      const std::string body = modal()["body"];
      EXPECT_NE(body.find("ألغاز محلولة: 10 من ١٠\nالمستوى: 5   |   الخبرة: 820"),
                std::string::npos);
      return;
    }
    // The dialogs it opened are closed after it (the ending's is left open).
    while (hud().blocking && h().press(DONE)) {
    }
  };
  std::vector<std::string> saves;
  for (std::size_t k = 0; k < steps; ++k) {
    run(k);
    ASSERT_FALSE(HasFatalFailure()) << k;
    ASSERT_TRUE(state().save_game());
    saves.push_back(read_text(save_path()));
  }
  EXPECT_EQ(state().xp, 820);

  for (std::size_t k = 0; k < saves.size(); ++k) {
    SCOPED_TRACE("continued after step " + std::to_string(k));
    write_text(save_path(), saves[k]);
    launch();
    std::map<std::string, int> paid;
    solve_conn_ = state().puzzle_solved.connect(
        [&](const std::string& id, const std::string&) { ++paid[id]; });
    ASSERT_TRUE(h().press(CONTINUE));
    const std::map<std::string, bool> before = state().solved;
    h().frames(60);
    // After the ending's save the ending is walked to once more.
    for (std::size_t j = std::min(k + 1, steps - 1); j < steps; ++j) {
      run(j);
      ASSERT_FALSE(HasFatalFailure()) << j;
    }
    EXPECT_EQ(state().solved_count(), 10);
    EXPECT_EQ(state().xp, 820);
    EXPECT_EQ(state().level, 5);
    for (const auto& [id, n] : paid) {
      EXPECT_EQ(n, 1) << id;
      EXPECT_FALSE(before.count(id)) << id << " was solved before and paid again";
    }
    EXPECT_EQ(paid.size() + before.size(), 10u);
    solve_conn_ = {};
  }
}

TEST_F(RestoreTest, NewGameWithASolvedSaveOnDiskRestoresNothing) {
  Progress p;
  p.solved = {"cave_key", "plates", "mirror"};
  write_progress(p);
  launch();
  ASSERT_TRUE(h().press(NEW_GAME));
  for (const auto& [id, puzzle] : s().puzzles()) EXPECT_FALSE(puzzle->done) << id;
  EXPECT_FALSE(door("EastGateDoor").is_open);
  EXPECT_TRUE(puzzle<game::CaveKey>("cave_key").key->visible());
}

}  // namespace
}  // namespace session_test
