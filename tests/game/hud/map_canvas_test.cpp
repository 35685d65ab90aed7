// The village map: the plan from the world's tables, the marks and their legend, the player's
// arrow, and one surface per opening of the modal.
#include <cmath>
#include <tuple>
#include <vector>

#include "engine/scene/node3d.h"
#include "game/hud/hud_fixture.h"
#include "game/hud/map_canvas.h"
#include "game/world/boundary.h"
#include "game/world/cave.h"
#include "game/world/spawn.h"
#include "game/world/village.h"

namespace hud_test {
namespace {

using game::MapCanvas;

class MapCanvasTest : public HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    player = tree.scene()->add<eng::Node3D>("Adam");
    player->set_position(game::spawn::DROP);
    hud->player_ref = player->handle_as<eng::Node3D>();
  }
  std::size_t surfaces() const {
    std::size_t n = 0;
    for (const auto& c : widget("map_slot")->children())
      n += dynamic_cast<MapCanvas*>(c.get()) ? 1 : 0;
    return n;
  }
  eng::Node3D* player = nullptr;
};

// The plan comes from the world's own tables: the houses where the village builds them, the
// boundary ring, the gates where their doors stand, the cave's two floors.
TEST_F(MapCanvasTest, ThePlanIsDrawnFromTheWorldsOwnTables) {
  hud->open_map();
  MapCanvas* map = hud->map_canvas();
  ASSERT_NE(map, nullptr);
  ui.update_layout();
  EXPECT_EQ(map->size(), MapCanvas::SIZE);

  std::vector<Vec2> want;
  for (int k = 0; k < int(game::Village::HOUSE_ANGLES.size()); ++k) {
    if (!game::Village::is_built(k)) continue;
    const float a = game::Village::HOUSE_ANGLES[std::size_t(k)] * 3.14159265f / 180.0f;
    want.push_back(MapCanvas::to_map(game::Village::HOUSE_RING * std::cos(a),
                                     game::Village::HOUSE_RING * std::sin(a)));
  }
  const auto houses = map->find_all("house");
  ASSERT_EQ(houses.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const Vec2 c = houses[i]->at + houses[i]->size * 0.5f;
    EXPECT_NEAR(c.x, want[i].x, 1e-3f);
    EXPECT_NEAR(c.y, want[i].y, 1e-3f);
  }

  EXPECT_NEAR(map->find("ring")->radius, game::Boundary::RING * MapCanvas::SCALE, 1e-3f);
  for (const game::Boundary::Gate& g : game::Boundary::GATES) {
    const MapCanvas::Shape* bar = map->find("gate:" + std::string(g.title));
    ASSERT_NE(bar, nullptr) << g.title;
    const Vec2 c = bar->at + bar->size * 0.5f;
    EXPECT_NEAR(c.x, MapCanvas::to_map(g.door_pos.x, g.door_pos.z).x, 1e-3f);
    EXPECT_NEAR(c.y, MapCanvas::to_map(g.door_pos.x, g.door_pos.z).y, 1e-3f);
  }
  // The whole of it, the chamber's far end included, stands within the plan.
  const Vec2 far_end =
      MapCanvas::to_map(0, game::CavePlan::CHAMBER_CENTRE.y - game::CavePlan::CHAMBER_SIZE.y / 2);
  EXPECT_GT(far_end.y, 0);
  EXPECT_LT(MapCanvas::to_map(game::Boundary::RING, 0).x, MapCanvas::PLAN_RIGHT);
  EXPECT_LT(MapCanvas::to_map(0, game::Boundary::RING).y, MapCanvas::SIZE.y);
}

// What the session hands the map: a numbered disc per puzzle, green once solved; a square per
// stele carrying its puzzle's number, filled once read; a room with its door and its seal's
// name; a ring where the objective leads; the player's arrow along his facing; and the legend,
// on the right, read right to left.
TEST_F(MapCanvasTest, MarksAreLabelledShowTheirStateAndHaveALegend) {
  game::MapPlan plan;
  auto mark = [](game::MapMark::Kind kind, const char* id, const char* label, int number,
                 glm::vec2 at, bool done, const char* owner = "") {
    game::MapMark m;
    m.kind = kind;
    m.id = id;
    m.label = label;
    m.number = number;
    m.at = at;
    m.done = done;
    m.owner = owner;
    return m;
  };
  using K = game::MapMark::Kind;
  plan.marks = {mark(K::Puzzle, "plates", "ألواح الترتيب", 1, {-8, -8}, true),
                mark(K::Puzzle, "push", "المكعب الحجري", 2, {9, -6}, false),
                mark(K::Stele, "ترتيب الألواح", "ألواح الترتيب", 1, {-8, -4.6f}, true, "plates"),
                mark(K::Stele, "لوحة المكعب", "المكعب الحجري", 2, {12.4f, -8}, false, "push"),
                mark(K::Room, "seal_a", "ختم الشمس", 0, {-15, -15}, false, "plates")};
  plan.objective = glm::vec2(-15, -15);
  plan.player = glm::vec2(0, 17);
  plan.player_yaw = 3.14159265f / 2;  // facing east
  hud->map_plan = [plan] { return plan; };
  hud->open_map();
  MapCanvas* map = hud->map_canvas();

  EXPECT_EQ(map->find("puzzle:plates")->color, MapCanvas::SOLVED);
  EXPECT_EQ(map->find("puzzle:push")->color, MapCanvas::UNSOLVED);
  EXPECT_EQ(map->find("puzzle_label:push")->text, "٢");
  EXPECT_EQ(map->find("stele:ترتيب الألواح")->color, MapCanvas::STELE_READ);
  EXPECT_NE(map->find("stele:لوحة المكعب")->color, MapCanvas::STELE_READ);
  EXPECT_EQ(map->find_all("stele:لوحة المكعب_edge").size(), 4u) << "an unread stele is an outline";
  EXPECT_EQ(map->find("stele_label:لوحة المكعب")->text, "٢");
  const Vec2 room = MapCanvas::to_map(-15, -15);
  EXPECT_NE(map->find("room:seal_a"), nullptr);
  EXPECT_NE(map->find("room:seal_a_door"), nullptr);
  EXPECT_EQ(map->find("room_label:seal_a")->text, "ختم الشمس");
  EXPECT_EQ(map->find("objective")->at, room);

  // The arrow from the player's place toward his facing: east is to the right.
  const MapCanvas::Shape* dot = map->find("player");
  EXPECT_EQ(dot->at, MapCanvas::to_map(0, 17));
  const MapCanvas::Shape* facing = map->find("player_facing");
  EXPECT_GT(facing->size.x - facing->at.x, 10);
  EXPECT_NEAR(facing->size.y, facing->at.y, 1e-3f);
  EXPECT_TRUE(dot->clipped) << "cut to the plan";

  // The legend stands right of the plan, each line ending at its right edge; a solved puzzle's
  // line is green.
  for (const char* what : {"legend:لغز لم يحل بعد", "legend:نقش مقروء", "legend:وجهتك التالية",
                           "legend_puzzle:plates", "legend_puzzle:push"}) {
    const MapCanvas::Shape* line = map->find(what);
    ASSERT_NE(line, nullptr) << what;
    EXPECT_GT(line->at.x, MapCanvas::PLAN_RIGHT) << what;
    EXPECT_FALSE(line->clipped);
  }
  EXPECT_EQ(map->find("legend_puzzle:plates")->color, MapCanvas::SOLVED);
  EXPECT_EQ(map->find("legend_puzzle:push")->text, "٢  المكعب الحجري");
  EXPECT_LT(map->find("legend_puzzle:plates")->at.y, map->find("legend_puzzle:push")->at.y);
}

TEST_F(MapCanvasTest, ThePictureIsKeptWhileOpenAndTheArrowFollowsTheReferenceWithoutAPlan) {
  hud->open_map();
  ui.frame();
  EXPECT_EQ(hud->map_canvas()->find("player")->at, MapCanvas::to_map(0, game::spawn::DROP.z));
  player->set_position({-10, 0, 0});
  EXPECT_EQ(hud->map_canvas()->find("player")->at, MapCanvas::to_map(0, game::spawn::DROP.z))
      << "not redrawn";
  ASSERT_TRUE(tap("إغلاق"));
  hud->open_map();
  EXPECT_EQ(hud->map_canvas()->find("player")->at, MapCanvas::to_map(-10, 0));

  ASSERT_TRUE(tap("إغلاق"));
  player->queue_free();
  frame();
  hud->open_map();
  EXPECT_EQ(hud->map_canvas()->find("player"), nullptr);
  EXPECT_NE(hud->map_canvas()->find("ring"), nullptr);
}

TEST_F(MapCanvasTest, OneSurfacePerOpeningAndTheTextBodyComesBack) {
  hud->show_dialog("لوح", "نص اللوح");
  hud->open_map();
  EXPECT_EQ(hud->modal_title(), "خريطة القرية المنسية");
  auto* text = widget<eng::ui::RichTextLabel>("body");
  EXPECT_FALSE(text->visible_in_tree());
  EXPECT_EQ(hud->modal_body(), "نص اللوح") << "hidden, not changed";
  EXPECT_EQ(dialog_buttons(), (Strings{"إغلاق"}));
  ui.update_layout();
  EXPECT_GE(button("إغلاق")->size().x, 150);
  // Between the title and the button row.
  EXPECT_GT(hud->map_canvas()->global_rect().top(),
            widget<eng::ui::Label>("title")->global_rect().bottom());
  EXPECT_LT(hud->map_canvas()->global_rect().bottom(), button("إغلاق")->global_rect().top());
  EXPECT_LE(widget("frame")->global_rect().bottom(), 720);

  ASSERT_TRUE(tap("إغلاق"));
  EXPECT_FALSE(hud->modal_visible());
  EXPECT_EQ(blocking_events, (std::vector<bool>{true, false}));
  hud->open_map();
  hud->open_map();
  frame();
  EXPECT_EQ(surfaces(), 1u);

  // A dialog that opens over the map (the ending can fire in that frame) shows its text.
  hud->show_ending("نهاية المرحلة الأولى", "عبر آدم بوابة الأختام.");
  EXPECT_TRUE(text->visible_in_tree());
  EXPECT_EQ(hud->map_canvas(), nullptr);
  frame();
  EXPECT_EQ(surfaces(), 0u);
  ASSERT_TRUE(tap("استكمال الاستكشاف"));
  hud->show_dialog("لوح", "نص");
  EXPECT_TRUE(text->visible_in_tree());
}

}  // namespace
}  // namespace hud_test
