#include "game/hud/ending_backdrop.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/ui/canvas.h"

namespace game {

using eng::ui::Color;
using eng::ui::Vec2;

namespace {

constexpr int SKY_BANDS = 48;
const Color ZENITH{0.08f, 0.07f, 0.2f, 1};
const Color MID_SKY{0.42f, 0.26f, 0.42f, 1};
const Color HORIZON{0.98f, 0.66f, 0.4f, 1};
const Color SUN{1.0f, 0.86f, 0.56f, 1};
const Color FAR_DUNE{0.5f, 0.3f, 0.3f, 1};
const Color MID_DUNE{0.36f, 0.2f, 0.2f, 1};
const Color NEAR_DUNE{0.2f, 0.12f, 0.12f, 1};
const Color TEMPLE{0.28f, 0.16f, 0.18f, 1};
const Color CREDIT_INK{0.96f, 0.88f, 0.68f, 1};

Color mix(const Color& a, const Color& b, float t) {
  return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// A stable scatter of points in 0..1, the same at every draw.
float scatter(int i, int k) {
  const float v = std::sin(float(i) * 12.9898f + float(k) * 78.233f) * 43758.547f;
  return v - std::floor(v);
}

}  // namespace

EndingBackdrop::EndingBackdrop(std::string name) : Control(std::move(name)) {
  set_anchor_preset(eng::ui::AnchorPreset::FullRect);
  set_touch_filter(eng::ui::TouchFilter::Take);
  hide();
}

void EndingBackdrop::set_opacity(float opacity) {
  opacity = std::clamp(opacity, 0.0f, 1.0f);
  if (opacity == opacity_) return;
  opacity_ = opacity;
  set_visible(opacity_ > 0.0f);
  queue_redraw();
}

void EndingBackdrop::show_credits(bool on) {
  if (on == credits_) return;
  credits_ = on;
  queue_redraw();
}

void EndingBackdrop::draw(eng::ui::Canvas& canvas) {
  const Vec2 s = size();
  if (s.x <= 0.0f || s.y <= 0.0f) return;
  const float a = opacity_;
  auto ink = [a](Color c) {
    c.a *= a;
    return c;
  };
  const float horizon = s.y * 0.62f;

  // The sky: night overhead, through violet, to the glow at the horizon.
  for (int i = 0; i < SKY_BANDS; ++i) {
    const float t0 = float(i) / float(SKY_BANDS);
    const float t = (float(i) + 0.5f) / float(SKY_BANDS);
    const Color c =
        t < 0.55f ? mix(ZENITH, MID_SKY, t / 0.55f) : mix(MID_SKY, HORIZON, (t - 0.55f) / 0.45f);
    canvas.draw_rect({{0.0f, horizon * t0}, {s.x, horizon / float(SKY_BANDS) + 1.0f}}, ink(c));
  }
  // The first stars, high up where the sky is darkest.
  for (int i = 0; i < 40; ++i) {
    const float y = horizon * 0.42f * scatter(i, 1) * scatter(i, 3);
    const float r = 0.7f + 1.1f * scatter(i, 2);
    const Color star{1.0f, 0.96f, 0.86f, 0.5f + 0.5f * scatter(i, 4)};
    canvas.draw_circle({s.x * scatter(i, 0), y}, r, ink(star));
  }
  // The sun low over the temple, with its glow, off to the side where a dialog leaves it seen.
  const Vec2 sun{s.x * 0.88f, horizon - s.y * 0.07f};
  const float sun_r = s.y * 0.055f;
  for (int k = 6; k >= 1; --k)
    canvas.draw_circle(sun, sun_r * (1.0f + 0.55f * float(k)), ink({1.0f, 0.72f, 0.42f, 0.07f}));
  canvas.draw_circle(sun, sun_r, ink(SUN));

  // Dunes: the tops of great circles standing below the horizon, far to near.
  struct Dune {
    float x, top, radius;
    Color color;
  };
  const Dune dunes[] = {
      {0.1f, 0.0f, 1.4f, FAR_DUNE},   {0.62f, -0.01f, 1.1f, FAR_DUNE},
      {1.0f, 0.03f, 1.3f, MID_DUNE},  {0.3f, 0.06f, 1.2f, MID_DUNE},
      {0.8f, 0.16f, 1.2f, NEAR_DUNE}, {0.05f, 0.2f, 1.0f, NEAR_DUNE},
  };
  canvas.draw_rect({{0.0f, horizon}, {s.x, s.y - horizon}}, ink(FAR_DUNE));
  for (const Dune& d : dunes) {
    const float r = d.radius * s.x;
    canvas.draw_circle({d.x * s.x, horizon + d.top * s.y + r}, r, ink(d.color));
  }
  // The last temple on the far dune, against the sun: a stepped base, columns and a lintel.
  const float u = s.y * 0.008f;  // one unit of its drawing
  const float base = horizon + 0.004f * s.y;
  const float cx = sun.x + sun_r * 0.4f;
  canvas.draw_rect({{cx - 15 * u, base - 1.5f * u}, {30 * u, 1.5f * u}}, ink(TEMPLE));
  canvas.draw_rect({{cx - 13 * u, base - 3 * u}, {26 * u, 1.5f * u}}, ink(TEMPLE));
  for (int j = 0; j < 5; ++j)
    canvas.draw_rect({{cx - 11 * u + float(j) * 5.0f * u, base - 14 * u}, {2 * u, 11 * u}},
                     ink(TEMPLE));
  canvas.draw_rect({{cx - 12.5f * u, base - 16 * u}, {25 * u, 2 * u}}, ink(TEMPLE));
  canvas.draw_rect({{cx - 10 * u, base - 18 * u}, {20 * u, 2 * u}}, ink(TEMPLE));

  if (!credits_) return;
  // The credits across the top, where the sky is darkest and a dialog leaves room: the title on
  // its own line, the rest on one line under it.
  const float size_px = std::clamp(s.y * 0.028f, 14.0f, 24.0f);
  std::string rest;
  for (std::size_t i = 1; i < CREDITS.size(); ++i)
    rest += (i > 1 ? "   ·   " : "") + std::string(CREDITS[i]);
  const Vec2 w0 = canvas.string_size(CREDITS[0], size_px * 1.15f, font);
  canvas.draw_string({0.5f * (s.x - w0.x), size_px * 1.5f}, CREDITS[0], size_px * 1.15f,
                     ink(CREDIT_INK), font);
  const Vec2 w1 = canvas.string_size(rest, size_px, font);
  canvas.draw_string({0.5f * (s.x - w1.x), size_px * 3.0f}, rest, size_px, ink(CREDIT_INK), font);
}

}  // namespace game
