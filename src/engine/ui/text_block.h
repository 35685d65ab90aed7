#pragma once
// A text as a control shows it: plain or rich-text markup, shaped once per change of text, font or
// size, and laid out again only when the width it wraps to changes.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/font.h"
#include "engine/text/markup.h"
#include "engine/text/shaped_text.h"
#include "engine/text/text_layout.h"
#include "engine/ui/geometry.h"

namespace eng::ui {

// Start is the side a paragraph begins on: right for right-to-left text, left otherwise.
enum class HAlign : std::uint8_t { Start, Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Center, Bottom };

// Glyphs outside any colour span carry this colour out of shaping; the canvas paints them in the
// control's current colour, so a colour change needs no shaping.
inline constexpr glm::vec4 INK{-1, -1, -1, -1};
inline bool is_ink(const glm::vec4& c) { return c.r < 0; }

class TextBlock {
 public:
  void set_text(std::string_view text);      // shown as it is
  void set_markup(std::string_view markup);  // [b], [center] and [color=#rrggbb] applied
  const std::string& source() const { return source_; }
  const std::string& plain() const { return rich_.text; }  // without tags
  const std::vector<TextSpan>& spans() const { return rich_.spans; }

  // True when something changed.
  bool set_font(const std::shared_ptr<Font>& font, float size);
  void set_synthetic_bold(bool on);
  void set_align(HAlign align);
  HAlign align() const { return align_; }

  const std::shared_ptr<Font>& font() const { return font_; }
  float size() const { return size_; }

  // Laid out to wrap at `width`; zero or less: only at line breaks, aligned within the widest line.
  const TextLayout& layout(float width);
  // Width of the widest line and height of all lines, without wrapping.
  Vec2 natural_size();
  float height_for(float width) { return layout(width).height; }
  // How the block as a whole sits in a wider box: by its first paragraph.
  TextAlign block_align();
  const ShapedText& shaped();
  // How many times the text has been shaped: once per change of text, font or size.
  std::uint32_t shape_count() const { return shape_count_; }

 private:
  void invalidate_shape() { shaped_ok_ = natural_ok_ = wrapped_ok_ = false; }
  void apply_align();

  std::string source_;
  bool markup_ = false;
  RichText rich_;
  std::shared_ptr<Font> font_;
  float size_ = 0;
  bool synthetic_bold_ = true;
  HAlign align_ = HAlign::Start;

  ShapedText shaped_;
  std::vector<std::optional<TextAlign>> span_align_;  // per paragraph, as the spans set it
  bool shaped_ok_ = false;
  std::uint32_t shape_count_ = 0;
  TextLayout natural_;
  bool natural_ok_ = false;
  TextLayout wrapped_;
  float wrapped_width_ = 0;
  bool wrapped_ok_ = false;
};

}  // namespace eng::ui
