#pragma once
// Containers that place their child controls: vertical and horizontal stacks with a separation,
// a box that centres its children, a box with margins, and a panel that draws a flat style behind
// children kept within its content margins. Containers let touches pass unless told otherwise.
#include <string>

#include "engine/ui/control.h"
#include "engine/ui/style.h"

namespace eng::ui {

enum class StackAlign : std::uint8_t { Begin, Center, End };

// Children one after the other, `separation` apart, at their minimum size along the stack (more
// for those that expand), filling its cross size unless their size mode says otherwise. A
// horizontal stack runs left to right, or right to left when told: its first child then stands at
// the right end, and Begin alignment means the right.
class Stack : public Control {
 public:
  Stack(bool vertical, std::string name);
  void set_separation(float separation);
  float separation() const { return separation_; }
  // Where the children stand along the stack when none expands and there is room to spare.
  void set_alignment(StackAlign align);
  // Only a horizontal stack has a reading direction.
  void set_right_to_left(bool rtl);
  bool right_to_left() const { return rtl_; }

 protected:
  Vec2 content_min_size() override;
  float content_min_height_for(float width) override;
  void layout_children() override;

 private:
  template <class F>
  void each_visible(F&& f);
  bool vertical_;
  bool rtl_ = false;
  float separation_ = 4;
  StackAlign align_ = StackAlign::Begin;
};

class VStack : public Stack {
 public:
  explicit VStack(std::string name = {}) : Stack(true, std::move(name)) {}
};

class HStack : public Stack {
 public:
  explicit HStack(std::string name = {}) : Stack(false, std::move(name)) {}
};

// Each child at its minimum size, centred.
class CenterBox : public Control {
 public:
  explicit CenterBox(std::string name = {});

 protected:
  Vec2 content_min_size() override;
  void layout_children() override;
};

// Each child fills the rectangle less the margins.
class MarginBox : public Control {
 public:
  explicit MarginBox(std::string name = {});
  void set_margins(Margins margins);
  const Margins& margins() const { return margins_; }

 protected:
  Vec2 content_min_size() override;
  float content_min_height_for(float width) override;
  void layout_children() override;

 private:
  Margins margins_;
};

// A flat style behind children that fill its content margins. It takes touches unless told
// otherwise: what lies under a panel is covered.
class Panel : public MarginBox {
 public:
  explicit Panel(std::string name = {});
  explicit Panel(const FlatStyle& style, std::string name = {});
  void set_style(const FlatStyle& style);  // its margins become the content margins
  const FlatStyle& style() const { return style_; }

 protected:
  void draw(Canvas& canvas) override;

 private:
  FlatStyle style_;
};

// A plain rectangle of colour; it takes touches (a dialog's backdrop).
class ColorRect : public Control {
 public:
  explicit ColorRect(Color color = {1, 1, 1, 1}, std::string name = {});
  void set_color(Color color);
  Color color() const { return color_; }

 protected:
  void draw(Canvas& canvas) override;

 private:
  Color color_;
};

}  // namespace eng::ui
