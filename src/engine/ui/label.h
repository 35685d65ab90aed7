#pragma once
// Label: a text in one font, size and colour, aligned in its rectangle, with an optional shadow
// and outline, optionally wrapped between words to its width. Right-to-left text (Arabic) runs
// right to left and, aligned to its start, sits on the right. Touches go through it.
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/canvas.h"
#include "engine/ui/control.h"
#include "engine/ui/text_block.h"

namespace eng::ui {

class Label : public Control {
 public:
  explicit Label(std::string_view text = {}, std::string name = {});

  virtual void set_text(std::string_view text);
  const std::string& text() const { return block_.source(); }
  // The text as shown, without markup.
  const std::string& plain_text() const { return block_.plain(); }

  void set_font(std::shared_ptr<Font> font);  // null: the theme's
  void set_font_size(float size);             // 0: the theme's
  float font_size() const;
  void set_color(Color color);
  Color color() const { return paint_.color; }
  void set_h_align(HAlign align);
  void set_v_align(VAlign align);
  void set_wrap(bool wrap);
  bool wraps() const { return wrap_; }
  void set_shadow(Color color, Vec2 offset = {1, 1});
  void clear_shadow();
  void set_outline(int size, Color color);
  // Bold spans drawn emboldened (true) or in the regular face.
  void set_synthetic_bold(bool on);

  // The text as it is drawn now, and where its layout's top-left corner lies in the control.
  const TextLayout& text_layout();
  Vec2 text_offset();
  const TextBlock& text_block() const { return block_; }

 protected:
  Vec2 content_min_size() override;
  float content_min_height_for(float width) override;
  void draw(Canvas& canvas) override;
  TextBlock& block();  // with the font and size in force
  void set_markup_text(std::string_view markup);

 private:
  TextBlock block_;
  std::shared_ptr<Font> font_;
  float font_size_ = 0;
  TextPaint paint_;
  VAlign v_align_ = VAlign::Top;
  bool wrap_ = false;
};

// A label whose text carries markup: [b]…[/b], [center]…[/center] and [color=#rrggbb]…[/color].
// Any other bracket is shown as it is written. It wraps to its width and its minimum height fits
// its text.
class RichTextLabel : public Label {
 public:
  explicit RichTextLabel(std::string_view markup = {}, std::string name = {});
  void set_text(std::string_view markup) override;
};

}  // namespace eng::ui
