#include "game/hud/map_canvas.h"

#include <cmath>
#include <numbers>

#include "engine/ui/canvas.h"
#include "engine/ui/text_block.h"
#include "game/state/game.h"
#include "game/world/village.h"

namespace game {

using eng::ui::darkened;
using eng::ui::Vec2;

namespace {
const Color BACKGROUND{0.07f, 0.055f, 0.04f, 1};
const Color PLAZA{0.2f, 0.15f, 0.1f, 1};
const Color HOUSE{0.45f, 0.32f, 0.2f, 1};
const Color CAVE{0.16f, 0.12f, 0.08f, 1};
const Color LABEL{0.95f, 0.9f, 0.78f, 1};
const Color PLAYER{0.97f, 0.96f, 0.92f, 1};

struct Gate {
  const char* name;
  float x, z;
};
}  // namespace

MapCanvas::MapCanvas(const Game& game, eng::Handle<eng::Node3D> player_node, const StyleKit* kit)
    : Control("MapCanvas"), player(std::move(player_node)), hud(kit), game_(game) {
  set_min_size(SIZE);
  set_h_size(eng::ui::SizeMode::Center);
  set_v_size(eng::ui::SizeMode::Center);
  set_touch_filter(eng::ui::TouchFilter::Ignore);
}

const std::vector<MapCanvas::Shape>& MapCanvas::picture() {
  if (!made_) _make_picture();
  return shapes_;
}

const MapCanvas::Shape* MapCanvas::find(std::string_view what) {
  for (const Shape& s : picture())
    if (s.what == what) return &s;
  return nullptr;
}

void MapCanvas::_make_picture() {
  made_ = true;
  shapes_.clear();
  // Laid out or not, the surface is SIZE: the plan is drawn at that size.
  const Vec2 size = SIZE;
  const float s = scale_for(size);
  const Vec2 c = size * 0.5f;
  const auto at = [&](float x, float z) { return to_map(size, x, z); };
  const auto disc = [&](std::string what, Vec2 p, float r, Color col, bool clip = false) {
    Shape sh;
    sh.kind = Shape::Disc;
    sh.what = std::move(what);
    sh.at = p;
    sh.radius = r;
    sh.color = col;
    sh.clipped = clip;
    shapes_.push_back(std::move(sh));
  };
  const auto ring = [&](std::string what, Vec2 p, float r, float w, Color col, bool clip = false) {
    Shape sh;
    sh.kind = Shape::Ring;
    sh.what = std::move(what);
    sh.at = p;
    sh.radius = r;
    sh.width = w;
    sh.color = col;
    sh.clipped = clip;
    shapes_.push_back(std::move(sh));
  };
  const auto rect = [&](std::string what, Vec2 centre, Vec2 sz, Color col) {
    Shape sh;
    sh.kind = Shape::Rect;
    sh.what = std::move(what);
    sh.at = centre - sz * 0.5f;
    sh.size = sz;
    sh.color = col;
    shapes_.push_back(std::move(sh));
  };
  const auto text = [&](std::string what, Vec2 baseline_left, std::string_view str, float font_size) {
    Shape sh;
    sh.kind = Shape::Text;
    sh.what = std::move(what);
    sh.at = baseline_left;
    sh.text = str;
    sh.font_size = font_size;
    sh.color = LABEL;
    shapes_.push_back(std::move(sh));
  };

  rect("background", c, size, BACKGROUND);
  ring("ring", c, 34 * s, 2, darkened(GOLD, 0.35f));
  disc("plaza", c, 13 * s, PLAZA);
  ring("plaza_rim", c, 13 * s, 1.5f, darkened(GOLD, 0.5f));
  for (int i = 0; i < 12; ++i) {
    // House i of the plan stands for house i of the village, so the two the village leaves out
    // are not drawn.
    if (!Village::is_built(i)) continue;
    const float a = float(i) * 30.0f * std::numbers::pi_v<float> / 180.0f;
    rect("house", at(20 * std::cos(a), 20 * std::sin(a)), Vec2(4.4f * s), HOUSE);
  }
  const Vec2 cave = at(0, -26);
  const float cave_r = 3.4f * s;
  disc("cave", cave, cave_r, CAVE);
  ring("cave_rim", cave, cave_r, 2, GOLD);
  // Beside the cave rather than above it, where the north gate's label stands.
  text("cave_label", cave + Vec2(cave_r + 6, 5), "الكهف", 16);
  for (const Gate& g : {Gate{"غابة الأسرار", 0, -33}, Gate{"بوابة الأختام", -33, 0},
                        Gate{"المدينة تحت الأرض", 33, 0}}) {
    const Vec2 p = at(g.x, g.z);
    const Vec2 bar = Vec2(6, 2.4f) * s;
    rect(std::string("gate:") + g.name, p, bar, darkened(GOLD, 0.2f));
    // Centred over its bar, clear of the bar and of the markers beside it.
    text(std::string("gate_label:") + g.name, p + Vec2(-_text_width(g.name, 14) / 2, -bar.y / 2 - 6), g.name, 14);
  }
  for (const Marker& m : MARKERS)
    disc("marker:" + std::string(m.id), at(m.x, m.z), 2 * s,
         game_.is_solved(std::string(m.id)) ? SOLVED : UNSOLVED);
  // The cave chamber lies beyond the surface: a dot out there is cut at the edge.
  if (const eng::Node3D* p = player.get()) {
    const glm::vec3 w = p->global_position();
    const Vec2 dot = at(w.x, w.z);
    disc("player", dot, 3 * s, PLAYER, true);
    ring("player_ring", dot, 4.6f * s, 1.5f, GOLD, true);
  }
}

float MapCanvas::_text_width(std::string_view str, float font_size) const {
  if (!hud || !hud->font) return 0;
  eng::ui::TextBlock block;
  block.set_text(str);
  block.set_font(hud->font, font_size);
  return block.natural_size().x;
}

void MapCanvas::draw(eng::ui::Canvas& canvas) {
  const std::shared_ptr<eng::Font> no_font;
  const std::shared_ptr<eng::Font>& font = hud ? hud->font : no_font;
  bool clipping = false;
  for (const Shape& sh : picture()) {
    if (sh.clipped != clipping) {
      if (sh.clipped)
        canvas.push_clip({{0, 0}, SIZE});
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
      case Shape::Text:
        canvas.draw_string(sh.at, sh.text, sh.font_size, sh.color, font);
        break;
    }
  }
  if (clipping) canvas.pop_clip();
}

}  // namespace game
