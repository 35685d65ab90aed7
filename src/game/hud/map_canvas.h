#pragma once
// MapCanvas: the village map's drawing surface, 660 × 440, drawn into the modal's frame. A
// schematic plan with the world origin (the middle of the plaza) at its centre, east to the right
// and north up, at min(w, h) / 90 pixels per metre: the boundary ring, the plaza, the houses, the
// cave, three gates, one marker per puzzle (green when solved) and the player's dot. The picture
// is made the first time the surface is drawn and kept while it stays open.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/node3d.h"
#include "engine/ui/control.h"
#include "game/hud/style.h"

namespace game {

class Game;

class MapCanvas : public eng::ui::Control {
 public:
  static constexpr eng::ui::Vec2 SIZE{660, 440};

  struct Marker {
    std::string_view id;  // the puzzle id
    float x, z;           // the map's own plan, metres
  };
  static constexpr std::array<Marker, 10> MARKERS{{{"plates", -6, -6},
                                                   {"push", 6, -2},
                                                   {"mirror", -10, -2},
                                                   {"dials", -2, 12},
                                                   {"cave_key", 0, -26},
                                                   {"numbers", 14, 6},
                                                   {"disc", 2, -9},
                                                   {"maze", 22, -12},
                                                   {"levers", -14, 8},
                                                   {"seals", -30, 0}}};
  static inline const Color SOLVED{0.45f, 0.85f, 0.45f, 1};
  static inline const Color UNSOLVED{0.75f, 0.35f, 0.3f, 1};

  // One element of the picture, in the surface's pixels.
  struct Shape {
    enum Kind { Rect, Disc, Ring, Text } kind = Disc;
    std::string what;          // "ring", "marker:plates", "player", ...
    eng::ui::Vec2 at{0, 0};    // centre; a rectangle's top-left corner; a text's baseline left end
    eng::ui::Vec2 size{0, 0};  // a rectangle's size
    float radius = 0;
    float width = 0;  // a ring's stroke
    Color color{1, 1, 1, 1};
    std::string text;
    float font_size = 0;
    bool clipped = false;  // cut to the surface
  };

  // `hud` lends the font of the labels; both it and `game` outlive the surface.
  MapCanvas(const Game& game, eng::Handle<eng::Node3D> player, const StyleKit* hud);

  eng::Handle<eng::Node3D> player;
  const StyleKit* hud;
  const Color GOLD = game::GOLD;

  // Pixels per metre for a surface of `size`.
  static float scale_for(eng::ui::Vec2 size) { return std::min(size.x, size.y) / 90.0f; }
  // Where the world point (x east, z south) lies on a surface of `size`.
  static eng::ui::Vec2 to_map(eng::ui::Vec2 size, float x, float z) {
    return size * 0.5f + eng::ui::Vec2(x, z) * scale_for(size);
  }

  // The picture, made on first use from the state of the game and the player at that moment.
  const std::vector<Shape>& picture();
  const Shape* find(std::string_view what);

 protected:
  void draw(eng::ui::Canvas& canvas) override;

 private:
  void _make_picture();
  float _text_width(std::string_view str, float font_size) const;

  const Game& game_;
  std::vector<Shape> shapes_;
  bool made_ = false;
};

}  // namespace game
