/*
 * Turns shapes and text in logical pixels into vertices, indices and commands of a DrawList. The
 * draw calls add the origin, multiply by the scale and end in quad, which drops what lies outside
 * the clip and writes four corners with the numbers the shader needs for that shape. Rectangles,
 * circles and rings go through box, and text through glyphs, which takes its bitmaps from the
 * atlas. Colours pass through pack, which applies the opacity. Clips form a stack, and after a
 * change of clip the next quad checks whether it needs a new command.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/color_byte.h"
#include "engine/ui/text_block.h"

namespace eng::ui {

namespace {

constexpr float FRINGE = 1.0f;  // window pixels around a shape for its smoothed edge

// The pen x in whole pixels and the subpixel phase, as Font::split_subpixel does, without doubles.
inline void split_pen(float x, int& whole, int& phase) {
  const int steps = static_cast<int>(std::floor(x * float(SUBPIXEL_STEPS) + 0.5f));
  // Integer division rounds toward zero, so negative steps are handled apart to round down and
  // keep the phase in 0 to SUBPIXEL_STEPS - 1. If there were 4 steps, x = -0.25 would give steps
  // -1, whole -1 and phase 3.
  whole = steps >= 0 ? steps / SUBPIXEL_STEPS : -((-steps + SUBPIXEL_STEPS - 1) / SUBPIXEL_STEPS);
  phase = steps - whole * SUBPIXEL_STEPS;
}

std::uint32_t channel(float v) { return to_byte(v); }

}  // namespace

Canvas::Canvas(DrawList& out, GlyphAtlas& atlas, TextCache& texts, float scale, const Theme& theme)
    : out_(out), atlas_(atlas), texts_(texts), scale_(scale), theme_(theme) {}

// Premultiplies: each colour channel is scaled by the alpha left after opacity, as the renderer's
// GL_ONE blend factor expects. Red lands in the low byte. Opaque white at opacity 0.5 becomes
// about half in all four bytes.
std::uint32_t Canvas::pack(const Color& c) const {
  const float a = std::clamp(c.a * opacity_, 0.0f, 1.0f);
  return channel(c.r * a) | channel(c.g * a) << 8 | channel(c.b * a) << 16 | channel(a) << 24;
}

void Canvas::quad(const Corner (&c)[4], const float (&params)[4], std::uint32_t fill,
                  std::uint32_t border, ShapeKind kind) {
  // A quad dropped here leaves new_command_ set, so the next quad that passes the test does the
  // check for a new command.
  if (!clips_.empty()) {
    const ClipRect& k = clips_.back();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Corner& p : c) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    if (x1 <= float(k.x) || y1 <= float(k.y) || x0 >= float(k.x + k.w) || y0 >= float(k.y + k.h))
      return;
  }
  if (new_command_ || out_.commands.empty()) {
    // A command's indices are contiguous from first_index. When the clip is back to that of the
    // last command, nothing is pushed and the quad simply extends that command.
    DrawCommand cmd;
    cmd.first_index = static_cast<std::uint32_t>(out_.indices.size());
    cmd.clipped = !clips_.empty();
    if (cmd.clipped) cmd.clip = clips_.back();
    // An empty command left by a clip that drew nothing is reused.
    if (!out_.commands.empty() && out_.commands.back().index_count == 0)
      out_.commands.back() = cmd;
    else if (out_.commands.empty() || out_.commands.back().clipped != cmd.clipped ||
             out_.commands.back().clip != cmd.clip)
      out_.commands.push_back(cmd);
    new_command_ = false;
  }
  const auto base = static_cast<std::uint32_t>(out_.vertices.size());
  for (const Corner& p : c) {
    Vertex& v = out_.vertices.emplace_back();
    v.x = p.x;
    v.y = p.y;
    v.lx = p.lx;
    v.ly = p.ly;
    std::copy(std::begin(params), std::end(params), v.params);
    v.fill = fill;
    v.border = border;
    v.kind = static_cast<float>(kind);
  }
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) out_.indices.push_back(base + i);
  out_.commands.back().index_count += 6;
}

void Canvas::box(float x0, float y0, float x1, float y1, float radius, float border,
                 std::uint32_t fill, std::uint32_t border_color) {
  if (x1 <= x0 || y1 <= y0) return;
  if ((fill >> 24) == 0 && ((border_color >> 24) == 0 || border <= 0)) return;
  const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  const float hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
  const float r = std::clamp(radius, 0.0f, std::min(hx, hy));
  const float ax = x0 - FRINGE, ay = y0 - FRINGE, bx = x1 + FRINGE, by = y1 + FRINGE;
  // Corners carry their offset from the centre, from which the shader measures distance. The
  // fringe widens the quad but not hx and hy, so the outer half of the smoothed edge has fragments
  // to land on.
  const Corner c[4] = {{ax, ay, ax - cx, ay - cy},
                       {bx, ay, bx - cx, ay - cy},
                       {bx, by, bx - cx, by - cy},
                       {ax, by, ax - cx, by - cy}};
  const float params[4] = {hx, hy, r, border};
  quad(c, params, fill, border_color, ShapeKind::Box);
}

void Canvas::draw_rect(const Rect& r, Color color) { draw_rounded_rect(r, 0, color); }

void Canvas::draw_rounded_rect(const Rect& r, float radius, Color fill, float border_width,
                               Color border) {
  // Edges on whole window pixels keep flat sides crisp at any scale.
  const float x0 = std::round((origin_.x + r.left()) * scale_),
              x1 = std::round((origin_.x + r.right()) * scale_);
  const float y0 = std::round((origin_.y + r.top()) * scale_),
              y1 = std::round((origin_.y + r.bottom()) * scale_);
  // A border that is asked for never gets thinner than one window pixel: width 1 at scale 0.4
  // rounds to 0 and is raised to 1.
  const float bw = border_width > 0 ? std::max(1.0f, std::round(border_width * scale_)) : 0.0f;
  box(x0, y0, x1, y1, radius * scale_, bw, pack(fill), pack(border));
}

void Canvas::draw_style(const Rect& r, const FlatStyle& s) {
  if (!s.draws()) return;
  draw_rounded_rect(r, s.corner_radius, s.bg, s.border_width, s.border_color);
}

void Canvas::draw_circle(Vec2 center, float radius, Color color) {
  const Vec2 c = (origin_ + center) * scale_;
  const float r = radius * scale_;
  box(c.x - r, c.y - r, c.x + r, c.y + r, r, 0, pack(color), 0);
}

void Canvas::draw_ring(Vec2 center, float radius, float width, Color color) {
  const Vec2 c = (origin_ + center) * scale_;
  const float w = std::max(width * scale_, 0.0f);
  // box draws borders inward, so half the stroke is added outside the radius: radius 10 and width
  // 4 at scale 1 give an outer radius of 12 and a stroke from 8 to 12.
  const float r = radius * scale_ + w * 0.5f;
  box(c.x - r, c.y - r, c.x + r, c.y + r, r, w, 0, pack(color));
}

void Canvas::draw_arc(Vec2 center, float radius, float start_angle, float end_angle, float width,
                      Color color) {
  const float sweep = end_angle - start_angle;
  if (std::abs(sweep) >= 2 * std::numbers::pi_v<float>)
    return draw_ring(center, radius, width, color);
  if (sweep == 0 || width <= 0) return;
  const Vec2 c = (origin_ + center) * scale_;
  const float ra = radius * scale_, rb = width * scale_ * 0.5f;
  // Only the middle angle and half the sweep are kept, so swapping the two angles draws the same
  // arc. From 0 to pi/2, both values are pi/4.
  const float mid = (start_angle + end_angle) * 0.5f, half = std::abs(sweep) * 0.5f;
  // Local frame: the arc's middle direction is +y, so the shader only handles arcs symmetric about
  // it.
  const Vec2 d(std::cos(mid), std::sin(mid)), n(-d.y, d.x);
  const float e = ra + rb + FRINGE;
  Corner k[4];
  const Vec2 corners[4] = {{-e, -e}, {e, -e}, {e, e}, {-e, e}};
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = c + corners[i];
    // The quad itself stays upright on screen; only the local coordinates are turned, by
    // projecting each corner on the arc's axes.
    k[i] = {p.x, p.y, glm::dot(corners[i], n), glm::dot(corners[i], d)};
  }
  const float params[4] = {ra, rb, std::sin(half), std::cos(half)};
  quad(k, params, pack(color), 0, ShapeKind::Arc);
}

void Canvas::draw_line(Vec2 a, Vec2 b, Color color, float width) {
  const Vec2 pa = (origin_ + a) * scale_, pb = (origin_ + b) * scale_;
  const Vec2 delta = pb - pa;
  const float len = glm::length(delta);
  // Two equal points have no direction, so this must come before the division by the length.
  if (len <= 0 || width <= 0) return;
  const Vec2 u = delta / len, n(-u.y, u.x), m = (pa + pb) * 0.5f;
  const float hl = len * 0.5f, hw = width * scale_ * 0.5f;
  const float el = hl + FRINGE, ew = hw + FRINGE;
  // The box is laid out along the line and then turned, so the shader still sees an upright box in
  // local coordinates. The ends are square and stop at a and b.
  const Vec2 local[4] = {{-el, -ew}, {el, -ew}, {el, ew}, {-el, ew}};
  Corner k[4];
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = m + u * local[i].x + n * local[i].y;
    k[i] = {p.x, p.y, local[i].x, local[i].y};
  }
  const float params[4] = {hl, hw, 0, 0};
  quad(k, params, pack(color), 0, ShapeKind::Box);
}

void Canvas::draw_polyline(std::span<const Vec2> points, Color color, float width) {
  for (std::size_t i = 1; i < points.size(); ++i) draw_line(points[i - 1], points[i], color, width);
}

void Canvas::glyphs(Vec2 top_left, const std::shared_ptr<Font>& font, const TextLayout& layout,
                    Vec2 offset, int outline, const Color* only, const Color& ink) {
  const float size = layout.size * scale_;
  const Vec2 o = (origin_ + top_left + offset) * scale_;
  const float params[4] = {0, 0, 0, 0};
  // Colours change rarely along a text: pack each once.
  glm::vec4 last_color{-2, -2, -2, -2};
  std::uint32_t last_fill = 0;
  for (const LaidGlyph& g : layout.glyphs) {
    int x = 0, phase = 0;
    split_pen(o.x + g.x * scale_, x, phase);
    // The baseline sits on a whole pixel; only x keeps a subpixel phase, which is part of the
    // atlas key.
    const float baseline = std::round(o.y + g.y * scale_);
    const GlyphAtlas::Entry& e =
        atlas_.find_or_add(font, GlyphKey{g.id, size, g.embolden, outline, phase, g.face});
    if (e.w == 0) continue;
    if (g.color != last_color) {
      last_color = g.color;
      const Color& c = only ? *only : is_ink(g.color) ? ink : g.color;
      // In a shadow or outline pass the single colour's alpha is multiplied by the glyph's own, so
      // faded text casts a faded shadow: 0.8 under a span of 0.5 gives 0.4.
      last_fill =
          only ? pack({c.r, c.g, c.b, c.a * (is_ink(g.color) ? ink.a : g.color.a)}) : pack(c);
    }
    const std::uint32_t fill = last_fill;
    // The quad covers as many window pixels as the bitmap has texels, and both start on whole
    // numbers, so each fragment fetches exactly one texel and no fringe is needed.
    const float x0 = float(x + e.left), y0 = baseline - float(e.top);
    const float x1 = x0 + float(e.w), y1 = y0 + float(e.h);
    const float u0 = float(e.x), v0 = float(e.y), u1 = u0 + float(e.w), v1 = v0 + float(e.h);
    const Corner k[4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
    quad(k, params, fill, 0, ShapeKind::Glyph);
  }
}

void Canvas::draw_text(Vec2 top_left, const std::shared_ptr<Font>& font_in,
                       const TextLayout& layout, const TextPaint& paint) {
  const std::shared_ptr<Font>& font = font_or_theme(font_in);
  if (!font || layout.glyphs.empty()) return;
  // Outline and shadow go under the whole text, so that they never cover a neighbour's fill.
  const int outline =
      paint.outline > 0 ? std::max(1, int(std::lround(float(paint.outline) * scale_))) : 0;
  // The shadow is drawn with the outline's width, so it has the shape of the outlined text.
  if (paint.shadow && paint.shadow_color.a > 0)
    glyphs(top_left, font, layout, paint.shadow_offset, outline, &paint.shadow_color, paint.color);
  if (outline > 0 && paint.outline_color.a > 0)
    glyphs(top_left, font, layout, {0, 0}, outline, &paint.outline_color, paint.color);
  glyphs(top_left, font, layout, {0, 0}, 0, nullptr, paint.color);
}

void Canvas::draw_string(Vec2 baseline_left, std::string_view text, float size, Color color,
                         const std::shared_ptr<Font>& font_in) {
  const std::shared_ptr<Font>& font = font_or_theme(font_in);
  if (!font || text.empty()) return;
  const TextLayout& l = texts_.get(font, text, size);
  TextPaint paint;
  paint.color = color;
  draw_text(baseline_left - Vec2(0, l.ascent), font, l, paint);
}

Vec2 Canvas::string_size(std::string_view text, float size, const std::shared_ptr<Font>& font_in) {
  const TextLayout& l = texts_.get(font_or_theme(font_in), text, size);
  return {l.width, l.height};
}

void Canvas::push_clip(const Rect& r) {
  // Rounded outwards so that partly covered pixels stay visible: an extent from 10.2 to 20.1
  // becomes 10 to 21.
  const float x0 = std::floor((origin_.x + r.left()) * scale_),
              y0 = std::floor((origin_.y + r.top()) * scale_);
  const float x1 = std::ceil((origin_.x + r.right()) * scale_),
              y1 = std::ceil((origin_.y + r.bottom()) * scale_);
  ClipRect k{int(x0), int(y0), std::max(0, int(x1 - x0)), std::max(0, int(y1 - y0))};
  if (!clips_.empty()) {
    const ClipRect& p = clips_.back();
    const int ax = std::max(k.x, p.x), ay = std::max(k.y, p.y);
    const int bx = std::min(k.x + k.w, p.x + p.w), by = std::min(k.y + k.h, p.y + p.h);
    // A clip outside its parent is kept with a size of 0, so that each push still has its pop;
    // CanvasGL skips commands with such a clip.
    k = {ax, ay, std::max(0, bx - ax), std::max(0, by - ay)};
  }
  clips_.push_back(k);
  new_command_ = true;
}

void Canvas::pop_clip() {
  if (clips_.empty()) return;
  clips_.pop_back();
  new_command_ = true;
}

}  // namespace eng::ui
