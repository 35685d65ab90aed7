#pragma once
// Points, sizes, rectangles and colours of the 2D interface. Lengths are logical pixels unless a
// name says otherwise; y grows downward.
#include <algorithm>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace eng::ui {

using Vec2 = glm::vec2;
using Color = glm::vec4;  // straight (not premultiplied) RGBA in 0..1

struct Rect {
  Vec2 pos{0, 0};
  Vec2 size{0, 0};

  float left() const { return pos.x; }
  float top() const { return pos.y; }
  float right() const { return pos.x + size.x; }
  float bottom() const { return pos.y + size.y; }
  Vec2 end() const { return pos + size; }
  Vec2 center() const { return pos + size * 0.5f; }
  // Half-open: a point on the right or bottom edge belongs to the neighbour.
  bool contains(Vec2 p) const {
    return p.x >= pos.x && p.y >= pos.y && p.x < right() && p.y < bottom();
  }
  Rect intersect(const Rect& o) const {
    const Vec2 a = glm::max(pos, o.pos);
    const Vec2 b = glm::min(end(), o.end());
    return {a, glm::max(b - a, Vec2(0, 0))};
  }
  bool operator==(const Rect&) const = default;
};

struct Margins {
  float left = 0, top = 0, right = 0, bottom = 0;
  Vec2 size() const { return {left + right, top + bottom}; }
  bool operator==(const Margins&) const = default;
};

inline Rect inset(const Rect& r, const Margins& m) {
  return {r.pos + Vec2(m.left, m.top), glm::max(r.size - m.size(), Vec2(0, 0))};
}

// Multiplies the colour channels by (1 - amount), keeping alpha.
inline Color darkened(Color c, float amount) {
  const float k = 1.0f - amount;
  return {c.r * k, c.g * k, c.b * k, c.a};
}

// The colour moved `amount` of the way toward white, keeping alpha.
inline Color lightened(Color c, float amount) {
  return {c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount, c.a};
}

}  // namespace eng::ui
