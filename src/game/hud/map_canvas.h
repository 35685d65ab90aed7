#pragma once
// MapCanvas: the village map's drawing surface, 660 × 440, drawn into the modal's frame. On its
// left, the ground plan from the world's own tables, north up and east to the right: the
// boundary ring with its gates, the plaza, the houses where the village builds them, the cave's
// corridor and chamber, the hedge maze, the three secret rooms, a mark for every puzzle
// (numbered, green when solved) and every stele (filled once read), a ring where the objective
// leads, and the player's arrow with his facing. On its right, read right to left, the legend:
// what each mark means and the puzzles by number. The picture is made the first time the
// surface is drawn and kept while it stays open.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/scene/node3d.h"
#include "engine/ui/control.h"
#include "game/hud/style.h"

namespace game {

// One thing the map marks, where the world built it.
struct MapMark {
  enum class Kind { Puzzle, Stele, Room };
  Kind kind = Kind::Puzzle;
  std::string id;      // the puzzle id; a stele's note title; a room's seal id
  std::string label;   // the puzzle's title; the stele's; the room's
  std::string owner;   // a stele's puzzle (or room, by its seal id); the puzzle that opens a room
  int number = 0;      // a puzzle's number on the map, which its steles carry too
  glm::vec2 at{0.0f};  // world x (east), z (south)
  float turn = 0.0f;   // a room's turn about the vertical, radians
  bool done = false;   // solved; read; the room's seal taken
};

// What the map is drawn from, beyond the village's fixed plan.
struct MapPlan {
  std::vector<MapMark> marks;
  std::vector<glm::vec2> hedges;  // the maze's hedge cells, world x and z
  float hedge_cell = 0.0f;
  std::optional<glm::vec2> objective;  // where the objective line leads
  std::optional<glm::vec2> player;
  float player_yaw = 0.0f;  // turns +z toward +x, as the player's facing
};

class MapCanvas : public eng::ui::Control {
 public:
  static constexpr eng::ui::Vec2 SIZE{660, 440};
  static constexpr float SCALE = 4.2f;  // pixels per metre on the plan
  // The world point at the plan's centre, and where that centre stands on the surface.
  static constexpr glm::vec2 PLAN_CENTRE_WORLD{0.0f, -11.0f};
  static constexpr eng::ui::Vec2 PLAN_CENTRE{190, 220};
  static constexpr float PLAN_RIGHT = 382;  // the plan ends here; the legend takes the rest
  static constexpr float LEGEND_RIGHT = 648;

  static inline const Color SOLVED{0.45f, 0.85f, 0.45f, 1};
  static inline const Color UNSOLVED{0.75f, 0.35f, 0.3f, 1};
  static inline const Color STELE_READ{0.93f, 0.87f, 0.74f, 1};
  static inline const Color STELE_UNREAD{0.6f, 0.56f, 0.5f, 1};
  static inline const Color OBJECTIVE{1.0f, 0.84f, 0.3f, 1};

  // One element of the picture, in the surface's pixels.
  struct Shape {
    enum Kind { Rect, Disc, Ring, Line, Text } kind = Disc;
    std::string what;  // "ring", "puzzle:plates", "stele:ترتيب الألواح", "player", ...
    eng::ui::Vec2 at{0, 0};    // centre; a rectangle's top-left corner; a text's baseline left end;
                               // a line's start
    eng::ui::Vec2 size{0, 0};  // a rectangle's size; a line's end
    float radius = 0;
    float width = 0;  // a ring's or a line's stroke
    Color color{1, 1, 1, 1};
    std::string text;
    float font_size = 0;
    bool clipped = false;  // cut to the plan
  };

  // `hud` lends the font of the labels and outlives the surface.
  MapCanvas(MapPlan plan, const StyleKit* hud);

  const StyleKit* hud;
  const Color GOLD = game::GOLD;

  // Where the world point (x east, z south) lies on the surface.
  static eng::ui::Vec2 to_map(float x, float z) {
    return PLAN_CENTRE + eng::ui::Vec2(x - PLAN_CENTRE_WORLD.x, z - PLAN_CENTRE_WORLD.y) * SCALE;
  }

  const MapPlan& plan() const { return plan_; }
  // The picture, made on first use.
  const std::vector<Shape>& picture();
  const Shape* find(std::string_view what);
  // Every shape of that name.
  std::vector<const Shape*> find_all(std::string_view what);

 protected:
  void draw(eng::ui::Canvas& canvas) override;

 private:
  void _make_picture();
  void _make_plan();
  void _make_legend();
  float _text_width(std::string_view str, float font_size) const;

  MapPlan plan_;
  std::vector<Shape> shapes_;
  bool made_ = false;
};

}  // namespace game
