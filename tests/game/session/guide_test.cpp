// The guide through the real game: the map marks what the world built, where it built it, and
// shows what is done; the objective names the next concrete step through the whole story.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/hud/map_canvas.h"
#include "game/puzzles/stele.h"
#include "game/session/session_fixture.h"
#include "game/session/story_steps.h"
#include "game/world/boundary.h"
#include "game/world/world.h"

namespace session_test {
namespace {

using game::MapCanvas;

class GuideTest : public SessionFixture {
 protected:
  MapCanvas& open_map() {
    hud().open_map();
    return *hud().map_canvas();
  }
  static eng::ui::Vec2 on_map(const glm::vec3& p) { return MapCanvas::to_map(p.x, p.z); }
  std::vector<game::Stele*> steles() {
    std::vector<game::Stele*> out;
    each_node(s().world(), [&](eng::Node& n) {
      if (auto* st = dynamic_cast<game::Stele*>(&n)) out.push_back(st);
    });
    return out;
  }
  // Where the objective's ring stands now, or nowhere.
  std::optional<eng::ui::Vec2> ring() {
    const MapCanvas::Shape* r = open_map().find("objective");
    std::optional<eng::ui::Vec2> at;
    if (r) at = r->at;
    hud()._close_map();
    return at;
  }
};

::testing::AssertionResult Close(eng::ui::Vec2 got, eng::ui::Vec2 want) {
  if (std::abs(got.x - want.x) < 0.01f && std::abs(got.y - want.y) < 0.01f)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << got.x << ", " << got.y << ") is not (" << want.x << ", " << want.y << ")";
}

TEST_F(GuideTest, TheMapMarksWhatTheWorldBuiltWhereItBuiltIt) {
  launch();
  new_game_and_settle();
  ASSERT_TRUE(h().press("خريطة"));
  MapCanvas& map = *hud().map_canvas();

  // Every house the village built, at its place.
  const auto houses = map.find_all("house");
  int built = 0;
  for (const auto& c : s().world().children()) {
    if (c->name().rfind("House", 0) != 0) continue;
    ++built;
    const auto at = on_map(static_cast<eng::Node3D*>(c.get())->global_position());
    bool drawn = false;
    for (const MapCanvas::Shape* hs : houses) drawn = drawn || Close(hs->at + hs->size * 0.5f, at);
    EXPECT_TRUE(drawn) << c->name();
  }
  EXPECT_EQ(int(houses.size()), built);
  EXPECT_GT(built, 0);

  // Every puzzle, numbered and in the legend; every stele, the rooms', the maze and the cave.
  for (const auto& [id, puzzle] : s().puzzles()) {
    const MapCanvas::Shape* mark = map.find("puzzle:" + id);
    ASSERT_NE(mark, nullptr) << id;
    EXPECT_TRUE(Close(mark->at, on_map(puzzle->global_position()))) << id;
    EXPECT_EQ(mark->color, MapCanvas::UNSOLVED) << id;
    EXPECT_NE(map.find("puzzle_label:" + id), nullptr) << id;
    EXPECT_NE(map.find("legend_puzzle:" + id), nullptr) << id;
  }
  const auto all_steles = steles();
  EXPECT_EQ(all_steles.size(), 16u) << "thirteen in the village and the cave, three in the rooms";
  for (game::Stele* st : all_steles) {
    const MapCanvas::Shape* mark = map.find("stele:" + st->note_title);
    ASSERT_NE(mark, nullptr) << st->note_title;
    EXPECT_TRUE(Close(mark->at + mark->size * 0.5f, on_map(st->global_position())))
        << st->note_title;
    EXPECT_EQ(map.find_all("stele:" + st->note_title + "_edge").size(), 4u) << "not read yet";
  }
  for (game::SecretRoom* room : secret_rooms(s()))
    EXPECT_NE(map.find("room:" + room->seal_item), nullptr) << room->seal_item;
  EXPECT_EQ(map.find_all("hedge").size(), 28u);
  EXPECT_EQ(map.find_all("cave").size(), 2u);

  // The player's arrow where he stands; the ring on the key, where the objective leads.
  EXPECT_TRUE(Close(map.find("player")->at, on_map(player().global_position())));
  EXPECT_TRUE(
      Close(map.find("objective")->at, on_map(s().puzzles().at("cave_key")->global_position())));

  // Read and solved, they show it at the next opening.
  ASSERT_TRUE(h().press("إغلاق"));
  point_of(*s().puzzles().at("plates"), "اقرأ")->interact(&player());
  ASSERT_TRUE(h().press(DONE));
  for (int i : {1, 3, 0, 2})
    dynamic_cast<game::PlateSequence*>(s().puzzles().at("plates"))->plate_entered(i);
  h().frames(2);
  ASSERT_TRUE(h().press("خريطة"));
  MapCanvas& again = *hud().map_canvas();
  EXPECT_EQ(again.find("puzzle:plates")->color, MapCanvas::SOLVED);
  EXPECT_EQ(again.find("legend_puzzle:plates")->color, MapCanvas::SOLVED);
  EXPECT_EQ(again.find("stele:ترتيب الألواح")->color, MapCanvas::STELE_READ);
  EXPECT_TRUE(again.find_all("stele:ترتيب الألواح_edge").empty());
  EXPECT_EQ(again.find("puzzle:push")->color, MapCanvas::UNSOLVED);
}

// The objective line through the story: after the key it names the next step, reading a stele,
// solving a puzzle, opening a room's chest; with the seals in hand, on the seats or not, it tells
// to place them; and the map's ring stands where the line leads.
TEST_F(GuideTest, TheObjectiveNamesTheNextStepThroughTheStory) {
  launch();
  new_game_and_settle();
  auto puzzle_at = [&](const char* id) { return on_map(s().puzzles().at(id)->global_position()); };
  auto stele_at = [&](const std::string& note) {
    for (game::Stele* st : steles())
      if (st->note_title == note) return on_map(st->global_position());
    return eng::ui::Vec2(-1);
  };
  auto room_at = [&](int i) {
    return on_map(secret_rooms(s()).at(std::size_t(i))->global_position());
  };
  const glm::vec3 west = game::Boundary::GATES[3].door_pos;

  struct Stage {
    std::string after;  // the story step just taken; "" before the first
    std::string line;   // how the objective begins
    std::function<std::optional<eng::ui::Vec2>()> target;
  };
  const std::string read = "اقرأ نقش ";
  const std::string place = "ضع ما معك من الأختام على مقاعد بوابة الأختام غرب القرية (";
  const std::vector<Stage> stages = {
      {"", "ادخل الكهف شمال القرية وابحث عن المفتاح الأثري", [&] { return puzzle_at("cave_key"); }},
      // From the spawn the dials are nearest; their stele is not read yet.
      {"key", read + "«الأقراص الدوارة»", [&] { return stele_at("رموز الأقراص"); }},
      {"read the dials' stele", "حُل لغز «الأقراص الدوارة»", [&] { return puzzle_at("dials"); }},
      {"disc", "حُل لغز «الأقراص الدوارة»", [&] { return puzzle_at("dials"); }},
      // The maze leaves him at its exit, where the number lock is nearest: its nearest clue.
      {"maze", read + "«النقش الرابع»", [&] { return stele_at("النقش الرابع"); }},
      {"numbers", "ادخل الغرفة السرية", [&] { return room_at(2); }},
      {"third room", "حُل لغز «الأقراص الدوارة»", [&] { return puzzle_at("dials"); }},
      {"dials", "ادخل الغرفة السرية", [&] { return room_at(1); }},
      {"second room", read + "«ألواح الترتيب»", [&] { return stele_at("ترتيب الألواح"); }},
      {"plates", "ادخل الغرفة السرية", [&] { return room_at(0); }},
      {"first room", "ضع الأختام الثلاثة على مقاعد بوابة الأختام غرب القرية",
       [&] { return puzzle_at("seals"); }},
      // A seal on its seat and two in the bag: still to place, not to collect.
      {"star seal", place + "١ من ٣", [&] { return puzzle_at("seals"); }},
      {"moon seal", place + "٢ من ٣", [&] { return puzzle_at("seals"); }},
      {"sun seal", "ادخل بوابة الأختام غرب القرية", [&] { return on_map(west); }},
      {"ending", "نهاية المرحلة الأولى — شكرًا للعبك",
       [] { return std::optional<eng::ui::Vec2>(); }},
  };
  auto steps = story_steps(h());
  steps.insert(steps.begin() + 1,
               {"read the dials' stele",
                [&] { point_of(*s().puzzles().at("dials"), "اقرأ")->interact(&player()); }});
  // Those the table leaves out are taken on the way; the line is checked after each named one.
  std::size_t next = 0;
  auto check = [&](const Stage& stage) {
    SCOPED_TRACE("after " + (stage.after.empty() ? std::string("nothing") : stage.after));
    h().frames(1);
    const std::string line = hud().objective_text();
    EXPECT_EQ(line.rfind(stage.line, 0), 0u) << line;
    const auto want = stage.target();
    const auto got = ring();
    ASSERT_EQ(got.has_value(), want.has_value());
    if (want) {
      EXPECT_TRUE(Close(*got, *want));
    }
  };
  check(stages[next++]);
  for (const auto& [name, step] : steps) {
    step();
    if (name != "ending")
      while (hud().blocking && h().press(DONE)) {
      }
    if (next < stages.size() && stages[next].after == name) check(stages[next++]);
  }
  EXPECT_EQ(next, stages.size()) << "a stage's step never came";
}

}  // namespace
}  // namespace session_test
