#pragma once
// ProgressBar: a track and a fill in flat styles, the fill as long as the value's share of the
// range. Touches go through it.
#include <string>

#include "engine/ui/control.h"
#include "engine/ui/style.h"

namespace eng::ui {

class ProgressBar : public Control {
 public:
  explicit ProgressBar(std::string name = {});

  void set_range(float min_value, float max_value);
  void set_value(float value);
  float value() const { return value_; }
  float min_value() const { return min_; }
  float max_value() const { return max_; }
  float ratio() const;  // 0..1

  void set_track_style(const FlatStyle& style);
  void set_fill_style(const FlatStyle& style);
  // The fill grows from the right edge instead of the left.
  void set_fill_from_right(bool from_right);

 protected:
  void draw(Canvas& canvas) override;

 private:
  float min_ = 0, max_ = 100, value_ = 0;
  FlatStyle track_{{0.15f, 0.15f, 0.15f, 0.9f}, 4, {}, 0, {}};
  FlatStyle fill_{{0.8f, 0.7f, 0.35f, 1}, 4, {}, 0, {}};
  bool from_right_ = false;
};

}  // namespace eng::ui
