#pragma once
// A flat style: a background with one corner radius, a border of one width and colour, and the
// margins that keep content off its edges. Panels and buttons draw with it.
#include "engine/ui/geometry.h"

namespace eng::ui {

struct FlatStyle {
  Color bg{0, 0, 0, 0};
  float corner_radius = 0;
  Color border_color{0, 0, 0, 0};
  float border_width = 0;
  Margins margins;  // content margins

  bool draws() const { return bg.a > 0 || (border_width > 0 && border_color.a > 0); }
  bool operator==(const FlatStyle&) const = default;
};

}  // namespace eng::ui
