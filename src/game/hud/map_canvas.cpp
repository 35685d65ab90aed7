/*
 * Draws the village map as a flat list of named shapes, built once and then replayed. The first
 * call to picture(), whether from draw() or from a lookup by name, fills shapes_ from the plan
 * handed to the constructor: background, then the clipped plan, then the legend. List order is
 * paint order, so what is added later covers what came before. World positions pass through
 * to_map, while symbols and text keep fixed pixel sizes. The font must be in the kit before that
 * first build, since text widths are measured then and stay baked into the positions.
 */
#include "game/hud/map_canvas.h"

#include <cmath>
#include <numbers>

#include "engine/ui/canvas.h"
#include "engine/ui/text_block.h"
#include "game/hud/hud.h"
#include "game/world/boundary.h"
#include "game/world/cave.h"
#include "game/world/village.h"

namespace game {

using eng::ui::darkened;
using eng::ui::Vec2;

namespace {
const Color BACKGROUND{0.07f, 0.055f, 0.04f, 1};
const Color PLAZA{0.2f, 0.15f, 0.1f, 1};
const Color HOUSE{0.45f, 0.32f, 0.2f, 1};
const Color CAVE{0.16f, 0.12f, 0.08f, 1};
const Color HEDGE{0.2f, 0.36f, 0.18f, 1};
const Color ROOM{0.36f, 0.33f, 0.29f, 1};
const Color LABEL{0.95f, 0.9f, 0.78f, 1};
const Color PLAYER{0.97f, 0.96f, 0.92f, 1};
const Color NUMBER_INK{0.08f, 0.06f, 0.04f, 1};

// The four lengths from here to ROOM_DOOR_HALF are metres and need SCALE when drawn; those from
// PUZZLE_RADIUS on are pixels and must not get it.
constexpr float HOUSE_SIDE = 5.6f;  // metres: the houses are 6 to 7.6 by 5.4
constexpr float PLAZA_RADIUS = 11.0f;
constexpr float ROOM_SIDE = 7.4f;
constexpr float ROOM_DOOR_HALF = 1.5f;
constexpr float PUZZLE_RADIUS = 7;  // pixels
constexpr float STELE_SIDE = 8;
constexpr float ROW = 19;  // the legend's line height

// A room's local point (x, z) turned by `turn` about the vertical and placed at `at`.
glm::vec2 turned(glm::vec2 at, float turn, glm::vec2 local) {
  // At a quarter turn (c = 0, s = 1) the middle of a room's door wall, local (0, -3.7), lands at
  // (-3.7, 0) from `at`: the door moves from the -z side to the -x side.
  const float c = std::cos(turn), s = std::sin(turn);
  return at + glm::vec2(local.x * c + local.y * s, -local.x * s + local.y * c);
}
}  // namespace

MapCanvas::MapCanvas(MapPlan plan, const StyleKit* kit)
    : Control("MapCanvas"), hud(kit), plan_(std::move(plan)) {
  set_min_size(SIZE);
  set_h_size(eng::ui::SizeMode::Center);
  set_v_size(eng::ui::SizeMode::Center);
  set_touch_filter(eng::ui::TouchFilter::Ignore);
}

const std::vector<MapCanvas::Shape>& MapCanvas::picture() {
  // Built at the first request only: a later change to plan_ or to the font does not reach the
  // list while made_ stays true.
  if (!made_) _make_picture();
  return shapes_;
}

// Gives the first match in paint order, or null. Some names are shared, such as "cave" for
// corridor and chamber or "objective" for its two rings; find_all gives both. The pointers look
// into shapes_ and do not outlive a refill.
const MapCanvas::Shape* MapCanvas::find(std::string_view what) {
  for (const Shape& s : picture())
    if (s.what == what) return &s;
  return nullptr;
}

std::vector<const MapCanvas::Shape*> MapCanvas::find_all(std::string_view what) {
  std::vector<const Shape*> out;
  for (const Shape& s : picture())
    if (s.what == what) out.push_back(&s);
  return out;
}

namespace {

// The makers of the picture's shapes.
struct Painter {
  std::vector<MapCanvas::Shape>& out;
  bool clip = false;

  // The reference holds only until the next add, since the vector may move its elements as it
  // grows; each maker therefore finishes its shape before adding another.
  MapCanvas::Shape& add(MapCanvas::Shape::Kind kind, std::string what, Color color) {
    MapCanvas::Shape& sh = out.emplace_back();
    sh.kind = kind;
    sh.what = std::move(what);
    sh.color = color;
    sh.clipped = clip;
    return sh;
  }
  void rect(std::string what, Vec2 centre, Vec2 size, Color col) {
    MapCanvas::Shape& sh = add(MapCanvas::Shape::Rect, std::move(what), col);
    sh.at = centre - size * 0.5f;
    sh.size = size;
  }
  void disc(std::string what, Vec2 at, float r, Color col) {
    MapCanvas::Shape& sh = add(MapCanvas::Shape::Disc, std::move(what), col);
    sh.at = at;
    sh.radius = r;
  }
  void ring(std::string what, Vec2 at, float r, float w, Color col) {
    MapCanvas::Shape& sh = add(MapCanvas::Shape::Ring, std::move(what), col);
    sh.at = at;
    sh.radius = r;
    sh.width = w;
  }
  void line(std::string what, Vec2 a, Vec2 b, float w, Color col) {
    MapCanvas::Shape& sh = add(MapCanvas::Shape::Line, std::move(what), col);
    sh.at = a;
    // For a line `size` is the second end point, not an extent; draw() passes it on as such.
    sh.size = b;
    sh.width = w;
  }
  void text(std::string what, Vec2 baseline_left, std::string_view str, float size, Color col) {
    MapCanvas::Shape& sh = add(MapCanvas::Shape::Text, std::move(what), col);
    sh.at = baseline_left;
    sh.text = str;
    sh.font_size = size;
  }
  // A square's outline, for a stele not yet read.
  void frame(const std::string& what, Vec2 centre, float side, float w, Color col) {
    const float h = side / 2;
    const Vec2 a = centre + Vec2(-h, -h), b = centre + Vec2(h, -h), c = centre + Vec2(h, h),
               d = centre + Vec2(-h, h);
    line(what, a, b, w, col);
    line(what, b, c, w, col);
    line(what, c, d, w, col);
    line(what, d, a, w, col);
  }
  // The player's arrow: a dot and a stroke with a head along his facing.
  void arrow(const std::string& what, Vec2 at, float yaw, Color dot, Color col) {
    // Yaw 0 points down the map and π/2 to the right. For π/2 the tip is 15 pixels right of `at`,
    // and the head's strokes run back from it to (9, 5) and (9, -5).
    const Vec2 dir(std::sin(yaw), std::cos(yaw));  // the facing's x and z: east right, south down
    const Vec2 side(-dir.y, dir.x);
    const Vec2 tip = at + dir * 15.0f;
    disc(what, at, 5, dot);
    line(what + "_facing", at + dir * 4.0f, tip, 3,
         col);  // from the dot's edge: its middle stays light
    line(what + "_facing", tip, tip - dir * 6.0f + side * 5.0f, 2.5f, col);
    line(what + "_facing", tip, tip - dir * 6.0f - side * 5.0f, 2.5f, col);
  }
};

}  // namespace

void MapCanvas::_make_picture() {
  made_ = true;
  shapes_.clear();
  Painter p{shapes_};
  p.rect("background", SIZE * 0.5f, SIZE, BACKGROUND);
  _make_plan();
  _make_legend();
}

void MapCanvas::_make_plan() {
  // The flag marks what is added here as clipped, so that draw() cuts it at PLAN_RIGHT and nothing
  // of the plan runs into the legend.
  Painter p{shapes_, true};
  const auto at = [](glm::vec2 w) { return to_map(w.x, w.y); };
  const Vec2 origin = to_map(0, 0);

  p.ring("ring", origin, Boundary::RING * SCALE, 2, darkened(GOLD, 0.35f));
  p.disc("plaza", origin, PLAZA_RADIUS * SCALE, PLAZA);
  p.ring("plaza_rim", origin, PLAZA_RADIUS * SCALE, 1.5f, darkened(GOLD, 0.5f));
  // Where the village builds its houses, from its own table.
  for (int k = 0; k < int(Village::HOUSE_ANGLES.size()); ++k) {
    if (!Village::is_built(k)) continue;
    const float a = Village::HOUSE_ANGLES[std::size_t(k)] * std::numbers::pi_v<float> / 180.0f;
    // An angle of 0 puts the house at +x and 90 at +z. The square itself is not turned, whatever
    // its place on the ring.
    p.rect("house", to_map(Village::HOUSE_RING * std::cos(a), Village::HOUSE_RING * std::sin(a)),
           Vec2(HOUSE_SIDE * SCALE), HOUSE);
  }

  // The cave: its corridor and chamber, edged in gold.
  for (auto [centre, size] : {std::pair{CavePlan::CORRIDOR_CENTRE, CavePlan::CORRIDOR_SIZE},
                              std::pair{CavePlan::CHAMBER_CENTRE, CavePlan::CHAMBER_SIZE}})
    p.rect("cave_edge", at(centre), Vec2(size.x, size.y) * SCALE + Vec2(4), darkened(GOLD, 0.3f));
  // A second pass, after both edges: filling each part straight after its own edge would leave the
  // other part's gold border across the floor where the two meet.
  for (auto [centre, size] : {std::pair{CavePlan::CORRIDOR_CENTRE, CavePlan::CORRIDOR_SIZE},
                              std::pair{CavePlan::CHAMBER_CENTRE, CavePlan::CHAMBER_SIZE}})
    p.rect("cave", at(centre), Vec2(size.x, size.y) * SCALE, CAVE);
  const Vec2 chamber = at(CavePlan::CHAMBER_CENTRE);
  p.text("cave_label", chamber + Vec2(CavePlan::CHAMBER_SIZE.x * SCALE / 2 + 6, 5), "الكهف", 14,
         LABEL);

  for (const glm::vec2& h : plan_.hedges)
    p.rect("hedge", at(h), Vec2(plan_.hedge_cell * SCALE), HEDGE);

  for (const MapMark& m : plan_.marks) {
    if (m.kind != MapMark::Kind::Room) continue;
    const std::string what = "room:" + m.id;
    // The square is drawn unturned and only the door's stroke follows m.turn, so the stroke lies
    // along a side of the square at quarter turns.
    p.rect(what, at(m.at), Vec2(ROOM_SIDE * SCALE), ROOM);
    const float edge = ROOM_SIDE / 2;
    p.line(what + "_door", at(turned(m.at, m.turn, {-ROOM_DOOR_HALF, -edge})),
           at(turned(m.at, m.turn, {ROOM_DOOR_HALF, -edge})), 3, m.done ? SOLVED : GOLD);
  }

  // The gates where their doors stand; the north one at the chamber's back wall.
  for (const Boundary::Gate& g : Boundary::GATES) {
    const std::string name(g.title);
    const Vec2 c = to_map(g.door_pos.x, g.door_pos.z);
    const Vec2 bar = Vec2(g.door_size.x, g.door_size.z) * SCALE + Vec2(2);
    p.rect("gate:" + name, c, bar, darkened(GOLD, 0.2f));
    const float w = _text_width(name, 12);
    // `w` must be measured at the size the label is drawn in, 12 here. The clamp below needs a
    // name no wider than PLAN_RIGHT - 4, or its lower bound would pass its upper one.
    Vec2 label;
    if (bar.x > bar.y)  // across the way north or south: beside its bar
      label = c + Vec2(bar.x / 2 + 6, 4);
    else  // east or west: above its bar, kept within the plan
      label = Vec2(std::clamp(c.x - w / 2, 2.0f, PLAN_RIGHT - 2 - w), c.y - bar.y / 2 - 5);
    p.text("gate_label:" + name, label, name, 12, LABEL);
  }

  // The steles, each with its puzzle's number; then the puzzles over them.
  for (const MapMark& m : plan_.marks) {
    if (m.kind != MapMark::Kind::Stele) continue;
    const Vec2 c = at(m.at);
    const std::string what = "stele:" + m.id;
    if (m.done) {
      p.rect(what, c, Vec2(STELE_SIDE), STELE_READ);
    } else {
      // The fill hides whatever lies beneath, so an unread stele looks hollow even over a hedge or
      // the plaza.
      p.rect(what, c, Vec2(STELE_SIDE), BACKGROUND);
      p.frame(what + "_edge", c, STELE_SIDE, 1.5f, STELE_READ);
    }
    // A stele whose number is 0 gets no label.
    if (m.number > 0)
      p.text("stele_label:" + m.id, c + Vec2(STELE_SIDE / 2 + 1, -STELE_SIDE / 2 + 2),
             HUD::_arabic_num(m.number), 10, LABEL);
  }
  // A separate walk, because marks may come in any order: drawn in the steles' loop, a puzzle
  // could end up under a stele that follows it.
  for (const MapMark& m : plan_.marks) {
    if (m.kind == MapMark::Kind::Room) {  // its seal's name under the room
      const float w = _text_width(m.label, 10);
      p.text("room_label:" + m.id, at(m.at) + Vec2(-w / 2, ROOM_SIDE * SCALE / 2 + 11), m.label, 10,
             LABEL);
      continue;
    }
    if (m.kind != MapMark::Kind::Puzzle) continue;
    const Vec2 c = at(m.at);
    p.disc("puzzle:" + m.id, c, PUZZLE_RADIUS, m.done ? SOLVED : UNSOLVED);
    const std::string n = HUD::_arabic_num(m.number);
    // Text is placed by the left end of its baseline, so half the width goes to the left and 4
    // pixels down bring the digits to the disc's middle.
    p.text("puzzle_label:" + m.id, c + Vec2(-_text_width(n, 11) / 2, 4), n, 11, NUMBER_INK);
  }

  if (plan_.objective) {
    const Vec2 c = at(*plan_.objective);
    p.ring("objective", c, 12, 2.5f, OBJECTIVE);
    p.ring("objective", c, 16, 1, darkened(OBJECTIVE, 0.3f));
  }
  // The cave's far end lies near the plan's top edge: a dot out there is cut at the edge.
  if (plan_.player) p.arrow("player", at(*plan_.player), plan_.player_yaw, PLAYER, GOLD);
}

void MapCanvas::_make_legend() {
  Painter p{shapes_};
  p.line("legend_rule", Vec2(PLAN_RIGHT + 6, 12), Vec2(PLAN_RIGHT + 6, SIZE.y - 12), 1,
         darkened(GOLD, 0.5f));
  // Right to left: each symbol at the right end, its words to its left.
  const float sym = LEGEND_RIGHT - 8;
  const float words = LEGEND_RIGHT - 22;
  // The baseline of the current row, which right_text reads by reference. The title sits at 26 and
  // the seven keys at 49 to 163; the puzzles' heading follows at 188 and the first puzzle at 207,
  // with 18 pixels to each next one.
  float y = 26;
  const auto right_text = [&](const std::string& what, float right, std::string_view str,
                              float size, Color col) {
    p.text(what, Vec2(right - _text_width(str, size), y), str, size, col);
  };
  right_text("legend_title", LEGEND_RIGHT, "دليل الخريطة", 15, GOLD);
  y += ROW + 4;
  struct Key {
    const char* words;
    int kind;
  };
  const Key keys[] = {{"لغز لم يحل بعد", 0}, {"لغز محلول", 1},        {"نقش لم يقرأ", 2},
                      {"نقش مقروء", 3},      {"غرفة سرية وختمها", 4}, {"وجهتك التالية", 5},
                      {"أنت واتجاهك", 6}};
  for (const Key& k : keys) {
    // Raised from the baseline by 5, so the symbol sits at the middle of the letters' height.
    const Vec2 c(sym, y - 5);
    switch (k.kind) {
      case 0:
        p.disc("legend_symbol", c, PUZZLE_RADIUS - 1, UNSOLVED);
        break;
      case 1:
        p.disc("legend_symbol", c, PUZZLE_RADIUS - 1, SOLVED);
        break;
      case 2:
        p.frame("legend_symbol", c, STELE_SIDE, 1.5f, STELE_READ);
        break;
      case 3:
        p.rect("legend_symbol", c, Vec2(STELE_SIDE), STELE_READ);
        break;
      case 4:
        p.rect("legend_symbol", c, Vec2(12), ROOM);
        p.line("legend_symbol", c + Vec2(-4, -6), c + Vec2(4, -6), 3, GOLD);
        break;
      case 5:
        p.ring("legend_symbol", c, 6, 2, OBJECTIVE);
        break;
      default:
        // The arrow reaches 15 pixels ahead of its dot but only 5 behind, so the dot is moved 4
        // left to centre the whole. Its left edge then stays 5 pixels clear of the words.
        p.arrow("legend_symbol", c + Vec2(-4, 0), std::numbers::pi_v<float> / 2, PLAYER, GOLD);
        break;
    }
    right_text(std::string("legend:") + k.words, words, k.words, 13, LABEL);
    y += ROW;
  }
  y += 6;
  right_text("legend_puzzles", LEGEND_RIGHT, "الألغاز", 14, GOLD);
  y += ROW;
  for (const MapMark& m : plan_.marks) {
    if (m.kind != MapMark::Kind::Puzzle) continue;
    right_text("legend_puzzle:" + m.id, LEGEND_RIGHT, HUD::_arabic_num(m.number) + "  " + m.label,
               13, m.done ? SOLVED : LABEL);
    y += ROW - 1;
  }
}

// Without a kit or font the width is 0: centred labels then begin at their centre and the legend's
// words at their right edge. The size passed here must match the one given to the text shape.
float MapCanvas::_text_width(std::string_view str, float font_size) const {
  if (!hud || !hud->font) return 0;
  eng::ui::TextBlock block;
  block.set_text(str);
  block.set_font(hud->font, font_size);
  return block.natural_size().x;
}

void MapCanvas::draw(eng::ui::Canvas& canvas) {
  const std::shared_ptr<eng::Font> no_font;
  // `no_font` is a named local so that this reference has something to bind to when there is no
  // kit; the font's pointer is then passed on without a copy.
  const std::shared_ptr<eng::Font>& font = hud ? hud->font : no_font;
  bool clipping = false;
  for (const Shape& sh : picture()) {
    // The clip changes only where the flag does. With the background and legend unclipped around
    // the plan, one push and one pop serve the whole picture.
    if (sh.clipped != clipping) {
      if (sh.clipped)
        canvas.push_clip({{0, 0}, {PLAN_RIGHT, SIZE.y}});
      else
        canvas.pop_clip();
      clipping = sh.clipped;
    }
    switch (sh.kind) {
      case Shape::Rect:
        canvas.draw_rect({sh.at, sh.size}, sh.color);
        break;
      case Shape::Disc:
        canvas.draw_circle(sh.at, sh.radius, sh.color);
        break;
      case Shape::Ring:
        canvas.draw_ring(sh.at, sh.radius, sh.width, sh.color);
        break;
      case Shape::Line:
        canvas.draw_line(sh.at, sh.size, sh.color, sh.width);
        break;
      case Shape::Text:
        canvas.draw_string(sh.at, sh.text, sh.font_size, sh.color, font);
        break;
    }
  }
  // Balances the push if the list ends on a clipped shape; otherwise the clip would still hold for
  // whatever is drawn on this canvas next.
  if (clipping) canvas.pop_clip();
}

}  // namespace game
