// The village map: its frame of reference and scale, the order and colours of what it draws, the
// player's dot (clipped at the surface's edge), and one surface per opening of the modal.
#include <cmath>
#include <tuple>
#include <vector>

#include "engine/scene/node3d.h"
#include "game/hud/map_canvas.h"
#include "game/hud/hud_fixture.h"
#include "game/world/spawn.h"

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
    for (const auto& c : widget("map_slot")->children()) n += dynamic_cast<MapCanvas*>(c.get()) ? 1 : 0;
    return n;
  }
  eng::Node3D* player = nullptr;
};

TEST_F(MapCanvasTest, PlanIsCentredOnThePlazaAtAFixedScale) {
  EXPECT_NEAR(MapCanvas::scale_for(MapCanvas::SIZE), 440.0f / 90.0f, 1e-5f);
  hud->open_map();
  MapCanvas* map = hud->map_canvas();
  ASSERT_NE(map, nullptr);
  ui.update_layout();
  EXPECT_EQ(map->size(), MapCanvas::SIZE);

  std::vector<std::string> order;
  for (const auto& s : map->picture())
    if (order.empty() || order.back() != s.what) order.push_back(s.what);
  const Strings want = {"background", "ring", "plaza", "plaza_rim", "house", "cave", "cave_rim", "cave_label",
                        "gate:غابة الأسرار", "gate_label:غابة الأسرار", "gate:بوابة الأختام",
                        "gate_label:بوابة الأختام", "gate:المدينة تحت الأرض", "gate_label:المدينة تحت الأرض",
                        "marker:plates", "marker:push", "marker:mirror", "marker:dials", "marker:cave_key",
                        "marker:numbers", "marker:disc", "marker:maze", "marker:levers", "marker:seals", "player",
                        "player_ring"};
  EXPECT_EQ(order, want);

  const MapCanvas::Shape* ring = map->find("ring");
  EXPECT_EQ(ring->at, Vec2(330, 220));
  EXPECT_NEAR(ring->radius, 166.2f, 0.1f);
  EXPECT_FLOAT_EQ(ring->width, 2);
  EXPECT_EQ(ring->color, eng::ui::darkened(game::GOLD, 0.35f));

  // The spawn point is about 83 pixels below the centre; north is up, east to the right.
  const MapCanvas::Shape* dot = map->find("player");
  EXPECT_NEAR(dot->at.x, 330, 1e-3f);
  EXPECT_NEAR(dot->at.y - 220, 83.1f, 0.1f);
  EXPECT_LT(map->find("cave")->at.y, 220);
  EXPECT_NEAR(map->find("marker:seals")->at.x, 330 - 30 * 440.0f / 90.0f, 1e-3f);
  // The push block and the light disc are marked where they stand, clear of the maze.
  const float s = 440.0f / 90.0f;
  for (const auto& [id, x, z] : {std::tuple{"marker:push", 6.0f, -2.0f}, std::tuple{"marker:disc", 2.0f, -9.0f}}) {
    EXPECT_NEAR(map->find(id)->at.x, 330 + x * s, 1e-3f) << id;
    EXPECT_NEAR(map->find(id)->at.y, 220 + z * s, 1e-3f) << id;
  }
  // Labels stand clear of one another and of the bars and markers.
  const MapCanvas::Shape* cave_label = map->find("cave_label");
  EXPECT_GT(cave_label->at.x, map->find("cave")->at.x + map->find("cave")->radius);
  const MapCanvas::Shape* west = map->find("gate_label:بوابة الأختام");
  const MapCanvas::Shape* west_bar = map->find("gate:بوابة الأختام");
  EXPECT_LT(west->at.y, west_bar->at.y) << "above its bar";
  EXPECT_LT(west->at.y, map->find("marker:seals")->at.y - map->find("marker:seals")->radius);
  EXPECT_LT(map->find("gate_label:غابة الأسرار")->at.y, cave_label->at.y - 16);
  const MapCanvas::Shape* bar = map->find("gate:المدينة تحت الأرض");
  EXPECT_GT(bar->size.x, bar->size.y) << "lying horizontally";
  EXPECT_NEAR(bar->at.x + bar->size.x / 2, 330 + 33 * 440.0f / 90.0f, 1e-3f);

  // The houses on a circle of 20 m, the first due east, 30 degrees apart; the two places of the
  // houses the village does not build (8 and 10, at 240 and 300 degrees) stay empty.
  std::vector<int> degrees;
  for (const auto& sh : map->picture()) {
    if (sh.what != "house") continue;
    const Vec2 d = (sh.at + sh.size / 2.0f - Vec2(330, 220)) / (440.0f / 90.0f);
    EXPECT_NEAR(std::hypot(d.x, d.y), 20.0f, 1e-3f);
    degrees.push_back(int(std::lround(std::atan2(d.y, d.x) * 180.0 / 3.14159265358979 + 360.0)) % 360);
  }
  EXPECT_EQ(degrees, (std::vector<int>{0, 30, 60, 90, 120, 150, 180, 210, 270, 330}));
}

TEST_F(MapCanvasTest, MarkersAreRedUntilSolvedAndTheSurfaceKeepsItsFirstPicture) {
  hud->open_map();
  ui.frame();  // drawn once, when first shown
  for (const MapCanvas::Marker& m : MapCanvas::MARKERS)
    EXPECT_EQ(hud->map_canvas()->find("marker:" + std::string(m.id))->color, MapCanvas::UNSOLVED) << m.id;

  game_->solve("plates", "ألواح", 60);
  player->set_position({-10, 0, 0});
  MapCanvas* open_one = hud->map_canvas();
  EXPECT_EQ(open_one->find("marker:plates")->color, MapCanvas::UNSOLVED) << "not redrawn while open";
  EXPECT_NEAR(open_one->find("player")->at.x, 330, 1e-3f);

  ASSERT_TRUE(tap("إغلاق"));
  hud->open_map();
  for (const MapCanvas::Marker& m : MapCanvas::MARKERS)
    EXPECT_EQ(hud->map_canvas()->find("marker:" + std::string(m.id))->color,
              m.id == "plates" ? MapCanvas::SOLVED : MapCanvas::UNSOLVED)
        << m.id;
  EXPECT_LT(hud->map_canvas()->find("player")->at.x, 330);
}

TEST_F(MapCanvasTest, PlayerDotIsClippedToTheSurfaceAndAbsentWithoutAPlayer) {
  player->set_position({0, 0, -46});  // the cave's passage, just beyond the surface's 45 m
  hud->open_map();
  MapCanvas* map = hud->map_canvas();
  const MapCanvas::Shape* dot = map->find("player");
  EXPECT_LT(dot->at.y, 0);
  EXPECT_TRUE(dot->clipped);
  EXPECT_TRUE(map->find("player_ring")->clipped);
  EXPECT_FALSE(map->find("marker:cave_key")->clipped);

  // The draw list cuts the dot at the surface's rectangle.
  ui.update_layout();
  const eng::ui::DrawList& list = ui.frame();
  const eng::ui::Rect r = map->global_rect();
  bool found = false;
  for (const auto& cmd : list.commands)
    found = found || (cmd.clipped && std::abs(cmd.clip.x - r.left()) <= 1 && std::abs(cmd.clip.y - r.top()) <= 1 &&
                      std::abs(cmd.clip.w - 660) <= 1 && std::abs(cmd.clip.h - 440) <= 1);
  EXPECT_TRUE(found);

  ASSERT_TRUE(tap("إغلاق"));
  player->queue_free();
  frame();
  hud->open_map();
  EXPECT_EQ(hud->map_canvas()->find("player"), nullptr);
  EXPECT_NE(hud->map_canvas()->find("marker:seals"), nullptr);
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
  EXPECT_GT(hud->map_canvas()->global_rect().top(), widget<eng::ui::Label>("title")->global_rect().bottom());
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
