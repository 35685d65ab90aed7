/*
 * Text passes through cached stages: source to plain text and spans, then shaping, then line
 * layout. Setters only clear the flags of the stages they affect, and shaped() and layout()
 * rebuild them when asked. The references they return point at members that a later rebuild
 * overwrites.
 */
#include "engine/ui/text_block.h"

namespace eng::ui {

void TextBlock::set_text(std::string_view text) {
  // The mode is compared too: the same string given first as markup and then as plain text must
  // have its tags shown.
  if (!markup_ && text == source_) return;
  source_.assign(text);
  markup_ = false;
  rich_.text.assign(text);
  rich_.spans.clear();
  invalidate_shape();
}

void TextBlock::set_markup(std::string_view markup) {
  if (markup_ && markup == source_) return;
  source_.assign(markup);
  markup_ = true;
  rich_ = parse_markup(markup);
  invalidate_shape();
}

bool TextBlock::set_font(const std::shared_ptr<Font>& font, float size) {
  if (font == font_ && size == size_) return false;
  font_ = font;
  size_ = size;
  invalidate_shape();
  return true;
}

void TextBlock::set_synthetic_bold(bool on) {
  if (on == synthetic_bold_) return;
  synthetic_bold_ = on;
  invalidate_shape();
}

void TextBlock::set_align(HAlign align) {
  if (align == align_) return;
  align_ = align;
  // Alignment does not affect shaping, so only the layouts are dropped. If the text is not shaped
  // yet, shaped() applies the alignment later.
  natural_ok_ = wrapped_ok_ = false;
  if (shaped_ok_) apply_align();
}

const ShapedText& TextBlock::shaped() {
  if (!shaped_ok_) {
    TextStyle style;
    style.size = size_;
    style.color = INK;
    style.synthetic_bold = synthetic_bold_;
    static Font no_font;  // measures nothing, but still resolves directions
    shape_text(font_ ? *font_ : no_font, rich_.text, style, rich_.spans, shaped_);
    ++shape_count_;
    span_align_.clear();
    // The spans' own alignments are saved before apply_align() writes over them; without the copy,
    // a later set_align() could not tell them from the block's default.
    for (const ShapedParagraph& p : shaped_.paragraphs) span_align_.push_back(p.align);
    shaped_ok_ = true;
    apply_align();
  }
  return shaped_;
}

void TextBlock::apply_align() {
  for (std::size_t i = 0; i < shaped_.paragraphs.size(); ++i) {
    ShapedParagraph& p = shaped_.paragraphs[i];
    // An alignment set by a span wins over the block's.
    if (span_align_[i]) {
      p.align = span_align_[i];
      continue;
    }
    switch (align_) {
      case HAlign::Start:
        p.align = p.rtl ? TextAlign::Right : TextAlign::Left;
        break;
      case HAlign::Left:
        p.align = TextAlign::Left;
        break;
      case HAlign::Center:
        p.align = TextAlign::Center;
        break;
      case HAlign::Right:
        p.align = TextAlign::Right;
        break;
    }
  }
}

const TextLayout& TextBlock::layout(float width) {
  shaped();
  // The natural layout has its own slot, so measuring it does not throw away the wrapped one. Only
  // the last wrap width is kept: asking for 200, 300 and 200 again lays out three times.
  if (width <= 0) {
    if (!natural_ok_) {
      layout_lines(shaped_, TextBox{0, TextAlign::Left}, natural_);
      natural_ok_ = true;
    }
    return natural_;
  }
  if (!wrapped_ok_ || wrapped_width_ != width) {
    layout_lines(shaped_, TextBox{width, TextAlign::Left}, wrapped_);
    wrapped_width_ = width;
    wrapped_ok_ = true;
  }
  return wrapped_;
}

Vec2 TextBlock::natural_size() {
  const TextLayout& l = layout(0);
  return {l.width, l.height};
}

TextAlign TextBlock::block_align() {
  const ShapedText& s = shaped();
  // Without paragraphs there is nothing to go by, so the block counts as left-aligned.
  return s.paragraphs.empty() ? TextAlign::Left
                              : s.paragraphs.front().align.value_or(TextAlign::Left);
}

}  // namespace eng::ui
