#pragma once
// EndingBackdrop: the picture the ending's texts stand over, drawn in the interface: a dusk sky
// darkening overhead with its first stars, a low sun with its glow, dunes rolling to the
// horizon and the last temple on the far one. It fades in over the world as the scene ends, and
// later shows the credits across its top. While shown it takes every touch that reaches it, so
// nothing under it (the menu row) can be used.
#include <array>
#include <memory>

#include "engine/text/font.h"
#include "engine/ui/control.h"

namespace game {

class EndingBackdrop : public eng::ui::Control {
 public:
  static constexpr std::array<const char*, 4> CREDITS = {
      "قرمنديس — المرحلة الأولى",
      "فكرة وتصميم وبرمجة: استوديو قرمنديس",
      "الخط العربي: أميري",
      "شكرًا للعبك",
  };

  explicit EndingBackdrop(std::string name = "ending_backdrop");

  // 0 hides it; 1 covers the world whole.
  void set_opacity(float opacity);
  float opacity() const { return opacity_; }
  void show_credits(bool on);
  bool credits_shown() const { return credits_; }

  std::shared_ptr<eng::Font> font;  // the credits' face; none: the theme's

 protected:
  void draw(eng::ui::Canvas& canvas) override;

 private:
  float opacity_ = 0.0f;
  bool credits_ = false;
};

}  // namespace game
