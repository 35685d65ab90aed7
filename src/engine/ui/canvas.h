#pragma once
// The 2D canvas controls draw with: rectangles (rounded, with borders), circles, arcs, lines and
// text, in logical pixels relative to an origin, under an opacity and a clip. It writes a DrawList
// in window pixels; text is rasterized at the window's own pixel size, so it stays sharp on a
// high-density screen.
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/text/text_layout.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/geometry.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/style.h"
#include "engine/ui/text_cache.h"
#include "engine/ui/theme.h"

namespace eng::ui {

struct TextPaint {
  Color color{1, 1, 1, 1};  // glyphs outside colour spans
  bool shadow = false;
  Color shadow_color{0, 0, 0, 0.8f};
  Vec2 shadow_offset{1, 1};
  int outline = 0;  // pixels; 0: none
  Color outline_color{0, 0, 0, 1};
};

class Canvas {
 public:
  // `scale`: window pixels per logical pixel.
  Canvas(DrawList& out, GlyphAtlas& atlas, TextCache& texts, float scale, const Theme& theme);

  void set_origin(Vec2 origin) { origin_ = origin; }
  Vec2 origin() const { return origin_; }
  void set_opacity(float opacity) { opacity_ = opacity; }
  float opacity() const { return opacity_; }
  float scale() const { return scale_; }
  const Theme& theme() const { return theme_; }

  void draw_rect(const Rect& r, Color color);
  // The radius is clamped to half the shorter side; the border lies inside the rectangle.
  void draw_rounded_rect(const Rect& r, float radius, Color fill, float border_width = 0,
                         Color border = {0, 0, 0, 0});
  void draw_style(const Rect& r, const FlatStyle& style);
  void draw_circle(Vec2 center, float radius, Color color);
  // A circle's outline: the stroke is `width` wide, centred on `radius`.
  void draw_ring(Vec2 center, float radius, float width, Color color);
  // Angles in radians from +x toward +y (clockwise on screen); the stroke is centred on `radius`
  // and has round ends. A sweep of a full turn or more is a ring.
  void draw_arc(Vec2 center, float radius, float start_angle, float end_angle, float width,
                Color color);
  void draw_line(Vec2 a, Vec2 b, Color color, float width = 1);
  void draw_polyline(std::span<const Vec2> points, Color color, float width = 1);

  // A laid-out text with its layout box's top-left corner at `top_left`.
  void draw_text(Vec2 top_left, const std::shared_ptr<Font>& font, const TextLayout& layout,
                 const TextPaint& paint);
  // One string with the left end of its baseline at `baseline_left`; shaped once and kept while it
  // is drawn. No font: the theme's.
  void draw_string(Vec2 baseline_left, std::string_view text, float size, Color color,
                   const std::shared_ptr<Font>& font = nullptr);
  // Width and height of that string's lines.
  Vec2 string_size(std::string_view text, float size, const std::shared_ptr<Font>& font = nullptr);

  // Later drawing is cut to the rectangle (within any clip already set).
  void push_clip(const Rect& r);
  void pop_clip();

 private:
  struct Corner {
    float x, y, lx, ly;
  };
  void quad(const Corner (&c)[4], const float (&params)[4], std::uint32_t fill,
            std::uint32_t border, ShapeKind kind);
  void box(float x0, float y0, float x1, float y1, float radius, float border, std::uint32_t fill,
           std::uint32_t border_color);
  void glyphs(Vec2 top_left, const std::shared_ptr<Font>& font, const TextLayout& layout,
              Vec2 offset, int outline, const Color* only, const Color& ink);
  std::uint32_t pack(const Color& c) const;
  const std::shared_ptr<Font>& font_or_theme(const std::shared_ptr<Font>& f) const {
    return f ? f : theme_.font;
  }

  DrawList& out_;
  GlyphAtlas& atlas_;
  TextCache& texts_;
  float scale_;
  const Theme& theme_;
  Vec2 origin_{0, 0};
  float opacity_ = 1;
  std::vector<ClipRect> clips_;
  bool new_command_ = true;
};

}  // namespace eng::ui
