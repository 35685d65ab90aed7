// The story texts and the rules the session applies every frame: area names and the objective.
#include <string>
#include <vector>

#include "game/session/story.h"
#include "game/state/game_save_fixture.h"

namespace story_test {
namespace {

using game_store_test::GameStoreFixture;
namespace story = game::story;

// The points sit on either side of each limit, to pin which comparisons are strict. At (19.9, 2.0,
// 0) the squared distance is 396.01 + 4 = 400.01, just over 20 squared, so two units of height
// alone move the point to the outskirts.
TEST(StoryArea, NamesTheCaveTheOutskirtsAndTheVillage) {
  struct Case {
    float x, y, z;
    const char* area;
  };
  const Case cases[] = {
      {0.0f, 1.3f, 17.0f, "القرية المنسية"},  // the spawn: about 17.05 from the square
      {0.0f, 0.0f, -52.0f, "كهف المفتاح"},    // the cave rule wins over the distance
      {8.9f, 0.0f, -19.1f, "كهف المفتاح"},
      {9.0f, 0.0f, -25.0f, "أطراف القرية المنسية"},  // |x| is not below 9
      {0.0f, 0.0f, -19.0f, "القرية المنسية"},        // z is not below -19
      {19.9f, 2.0f, 0.0f, "أطراف القرية المنسية"},   // the height counts
      {19.9f, 0.0f, 0.0f, "القرية المنسية"},
      {-20.0f, 0.0f, 0.0f, "القرية المنسية"},  // exactly 20 is not beyond it
  };
  for (const Case& c : cases)
    EXPECT_EQ(story::area_at(c.x, c.y, c.z), c.area) << c.x << " " << c.y << " " << c.z;
}

// The objective is read from the game state, so these cases need the store fixture; the area and
// text tests call plain functions and do without it.
class StoryObjective : public GameStoreFixture {};

TEST_F(StoryObjective, TheFirstRuleThatHoldsGivesTheLine) {
  const std::string cave = "ادخل الكهف شمال القرية وابحث عن المفتاح الأثري";
  const std::string gate = "ادخل بوابة الأختام غرب القرية";
  const std::string place = "ضع الأختام الثلاثة على مقاعد بوابة الأختام غرب القرية";
  // The count goes through std::to_string and comes out in Western digits, while the ten is
  // literal Arabic-Indic text.
  auto collect = [](int n) {
    return "حُل الألغاز واجمع الأختام الثلاثة من الغرف السرية (ألغاز محلولة: " + std::to_string(n) +
           " من ١٠)";
  };
  struct Case {
    std::vector<std::string> solved, seals;
    bool ending;
    std::string line;
  };
  // Several rows satisfy more than one rule, which fixes the order: ending, opened gate, missing
  // cave key, three seals held, then the count. The second row holds all three seals yet still
  // gets the cave line. The count includes the cave key, so six solved ids give 6.
  const Case cases[] = {
      {{}, {}, false, cave},
      {{"plates", "dials", "mirror"}, {"seal_a", "seal_b", "seal_c"}, false, cave},
      {{"cave_key", "plates", "dials", "mirror", "push", "levers"},
       {"seal_a", "seal_b"},
       false,
       collect(6)},
      {{"cave_key"}, {}, false, collect(1)},
      {{"cave_key", "plates", "dials", "numbers"}, {"seal_a", "seal_b", "seal_c"}, false, place},
      {{"seals"}, {}, false, gate},  // the gate outranks the cave key
      {{"cave_key", "seals"}, {"seal_a"}, false, gate},
      {{}, {}, true, "نهاية المرحلة الأولى — شكرًا للعبك"},
  };
  for (const Case& c : cases) {
    // The rows share one state, so each must start afresh: a seal_c left from the second row would
    // complete the third row's two seals and change its line.
    state().new_game();
    for (const std::string& id : c.solved) state().solve(id, id, 10);
    for (const std::string& id : c.seals) state().add_item(id, id);
    EXPECT_EQ(story::objective(state(), c.ending), c.line) << c.line;
  }
}

TEST(StoryTexts, TheEndingShowsWesternDigitsBesideTheArabicTen) {
  const std::string body = story::ending_body(10, 5, 820);
  EXPECT_NE(body.find("\n\nألغاز محلولة: 10 من ١٠\nالمستوى: 5   |   الخبرة: 820\n\n"),
            std::string::npos);
  EXPECT_NE(body.find("[color=#d9b45a]هنا تنتهي المرحلة الأولى من «قرمنديس».[/color]"),
            std::string::npos);
  EXPECT_GT(body.rfind("غابة الأسرار"), body.find("الخبرة"));  // the second phase comes last
}

TEST(StoryTexts, LeadInsAreGoldAndParagraphsStandApart) {
  struct Case {
    std::string body;
    std::size_t paragraphs;
    std::vector<std::string> leads;
  };
  const Case cases[] = {
      {story::main_menu_body(), 2, {}},
      {story::about_body(),
       4,
       {"[color=#d9b45a][b]في هذه النسخة:[/b][/color]",
        "[color=#d9b45a][b]المراحل القادمة:[/b][/color]"}},
      {story::intro_body(), 3, {"[color=#d9b45a]مهمتك:[/color] "}},
  };
  for (const Case& c : cases) {
    // Breaks separate paragraphs, so three breaks mean four paragraphs and the count starts at
    // one.
    std::size_t n = 1;
    for (std::size_t at = c.body.find("\n\n"); at != std::string::npos;
         at = c.body.find("\n\n", at + 2))
      ++n;
    EXPECT_EQ(n, c.paragraphs) << c.body;
    // The loop above steps past two newlines at a time and would count a run of three as a single
    // break, so such runs are ruled out here.
    EXPECT_EQ(c.body.find("\n\n\n"), std::string::npos);
    for (const std::string& lead : c.leads) {
      const std::size_t at = c.body.find(lead);
      ASSERT_NE(at, std::string::npos) << lead;
      // The zero test comes first because at is unsigned and at - 2 would wrap around for a
      // lead-in that opens the body.
      EXPECT_TRUE(at == 0 || c.body.compare(at - 2, 2, "\n\n") == 0)
          << "a lead-in opens its paragraph";
    }
  }
  EXPECT_NE(story::about_body().find("١٠ ألغاز"), std::string::npos);
  EXPECT_NE(story::about_body().find("٣ غرف سرية"), std::string::npos);
}

}  // namespace
}  // namespace story_test
