// Whatever a save file says, the game it holds can be finished: each save of the table, its bag,
// solved set and flags at odds with one another, is continued in a fresh program and played on,
// step by step as a player could, to the ending.
#include <string>
#include <vector>

#include "game/session/session_fixture.h"
#include "game/session/story_steps.h"

namespace session_test {
namespace {

eng::Json seal(const char* name, eng::Json count) {
  return {{"name", name}, {"count", std::move(count)}};
}

struct Inconsistent {
  const char* what;
  eng::Json solved;     // puzzle id -> value, as the file holds it
  eng::Json inventory;  // item id -> {name, count}
  eng::Json flags;
  glm::vec3 pos = game::spawn::GROUND;
  int shut_in = -1;  // the secret room (0 to 2) the save puts him in with its door shut
};

class FinishTest : public SessionFixture {
 protected:
  void write_inconsistent(const Inconsistent& row) {
    eng::Json j = {{"version", 1},
                   {"inventory", row.inventory},
                   {"notes", eng::Json::array()},
                   {"solved", row.solved},
                   {"flags", row.flags},
                   {"xp", 300},
                   {"level", 2},
                   {"player_pos", {row.pos.x, row.pos.y, row.pos.z}},
                   {"player_yaw", 0.0},
                   {"area_name", "القرية المنسية"},
                   {"playtime", 600.0}};
    write_text(save_path(), eng::dump_json(j));
  }
};

TEST_F(FinishTest, EveryInconsistentSaveContinuesAndPlaysToTheEnding) {
  const eng::Json t = true;
  const eng::Json none = eng::Json::object();
  const std::vector<Inconsistent> table = {
      // The third room's chest opened, and its seal gone from the bag.
      {"seal_c at count 0",
       {{"numbers", t}},
       {{"seal_c", seal("ختم النجمة", 0)}},
       {{"opened_seal_c", t}}},
      {"seal_c at count -1",
       {{"numbers", t}},
       {{"seal_c", seal("ختم النجمة", -1)}},
       {{"opened_seal_c", t}}},
      {"seal_c at count 0.5",
       {{"numbers", t}},
       {{"seal_c", seal("ختم النجمة", 0.5)}},
       {{"opened_seal_c", t}}},
      {"seal_c deleted", {{"numbers", t}}, none, {{"opened_seal_c", t}}},
      // A seal placed, and its seat forgotten or not quite true.
      {"placed_seal_a lost", {{"plates", t}}, none, {{"opened_seal_a", t}}},
      {"placed_seal_b as 1", {{"dials", t}}, none, {{"opened_seal_b", t}, {"placed_seal_b", 1}}},
      {"placed_seal_c as text",
       {{"numbers", t}},
       none,
       {{"opened_seal_c", t}, {"placed_seal_c", "true"}}},
      {"placed_seal_a false, the rest placed",
       {{"plates", t}, {"dials", t}, {"numbers", t}},
       none,
       {{"opened_seal_a", t},
        {"opened_seal_b", t},
        {"opened_seal_c", t},
        {"placed_seal_a", false},
        {"placed_seal_b", t},
        {"placed_seal_c", t}}},
      // Every seat filled, and the gate not in the solved set (or false there).
      {"all placed without seals solved",
       {{"plates", t}, {"dials", t}, {"numbers", t}},
       none,
       {{"opened_seal_a", t},
        {"opened_seal_b", t},
        {"opened_seal_c", t},
        {"placed_seal_a", t},
        {"placed_seal_b", t},
        {"placed_seal_c", t}}},
      {"all placed, seals false, nothing else solved",
       {{"seals", false}},
       none,
       {{"placed_seal_a", t}, {"placed_seal_b", t}, {"placed_seal_c", t}}},
      // Every chest opened, every seal gone, none placed.
      {"every seal lost",
       {{"plates", t}, {"dials", t}, {"numbers", t}, {"cave_key", t}},
       none,
       {{"opened_seal_a", t}, {"opened_seal_b", t}, {"opened_seal_c", t}}},
      // The key in the bag and the cave key unsolved; the seal gate solved alone.
      {"the key held without its solve", none, {{"bronze_key", seal("المفتاح الأثري", 1)}}, none},
      {"seals solved and nothing else", {{"seals", t}}, none, none},
      // Saved inside a room whose door the file no longer opens.
      {"inside the first room, shut",
       none,
       {{"seal_a", seal("ختم الشمس", 1)}},
       {{"opened_seal_a", t}},
       {-10.5f, 0.0f, -18.1f},
       0},
      {"inside the second room, shut", none, none, none, {7.5f, 0.0f, 19.5f}, 1},
      {"inside the third room, shut", none, none, {{"opened_seal_c", t}}, {16.5f, 0.0f, 10.5f}, 2},
  };
  for (const Inconsistent& row : table) {
    SCOPED_TRACE(row.what);
    write_inconsistent(row);
    launch();
    ASSERT_TRUE(h().press(CONTINUE));
    EXPECT_EQ(state().xp, 300) << "Continue pays nothing";
    h().frames(60);
    if (row.shut_in >= 0) {
      const game::SecretRoom& room = *secret_rooms(s()).at(std::size_t(row.shut_in));
      EXPECT_TRUE(room.encloses(row.pos)) << "the row's place is not in the room";
      EXPECT_FALSE(room.encloses(player().global_position())) << "shut in";
      EXPECT_TRUE(player().is_on_floor());
    }
    // Every step is taken even after one failed, so that each row tells its own story.
    for (const auto& [name, step] : story_steps(h())) {
      SCOPED_TRACE(name);
      step();
      if (name != "ending")
        while (hud().blocking && h().press(DONE)) {
        }
    }
    EXPECT_TRUE(s().puzzles().at("seals")->done);
    EXPECT_EQ(state().solved_count(), 10);
    EXPECT_LE(state().item_count("bronze_key"), 1) << "the key was there to take twice";
  }
}

}  // namespace
}  // namespace session_test
