/*
 * Setters store into the text block or the paint, then queue what the change calls for: a layout
 * where the text's extent or lines may differ, a redraw for colour, shadow, outline and vertical
 * alignment. Measuring and drawing reach the text through block(), which looks up the font and
 * size in force each time. text_layout() then picks the wrapped or the natural layout, and draw()
 * puts it at text_offset().
 */
#include "engine/ui/label.h"

namespace eng::ui {

namespace {
// The share of the free space that goes before the text: a block 80 wide centred in 200 starts at
// (200 - 80) * 0.5 = 60.
float along(TextAlign a) {
  return a == TextAlign::Left ? 0.0f : a == TextAlign::Right ? 1.0f : 0.5f;
}
float along(VAlign a) { return a == VAlign::Top ? 0.0f : a == VAlign::Bottom ? 1.0f : 0.5f; }
}  // namespace

Label::Label(std::string_view text, std::string name) : Control(std::move(name)) {
  set_touch_filter(TouchFilter::Ignore);
  block_.set_text(text);
}

void Label::set_text(std::string_view text) {
  if (text == block_.source()) return;
  block_.set_text(text);
  queue_layout();
}

void Label::set_markup_text(std::string_view markup) {
  block_.set_markup(markup);
  queue_layout();
}

void Label::set_font(std::shared_ptr<Font> font) {
  font_ = std::move(font);
  queue_layout();
}

void Label::set_font_size(float size) {
  font_size_ = size;
  queue_layout();
}

float Label::font_size() const { return font_size_ > 0 ? font_size_ : theme_font_size(); }

void Label::set_color(Color color) {
  if (color == paint_.color) return;
  paint_.color = color;
  queue_redraw();
}

void Label::set_h_align(HAlign align) {
  block_.set_align(align);
  queue_layout();
}

void Label::set_v_align(VAlign align) {
  v_align_ = align;
  queue_redraw();
}

void Label::set_wrap(bool wrap) {
  wrap_ = wrap;
  queue_layout();
}

void Label::set_shadow(Color color, Vec2 offset) {
  paint_.shadow = true;
  paint_.shadow_color = color;
  paint_.shadow_offset = offset;
  queue_redraw();
}

void Label::clear_shadow() {
  paint_.shadow = false;
  queue_redraw();
}

void Label::set_outline(int size, Color color) {
  paint_.outline = size;
  paint_.outline_color = color;
  queue_redraw();
}

void Label::set_synthetic_bold(bool on) {
  block_.set_synthetic_bold(on);
  queue_layout();
}

// Handing over the font on each call is cheap: the block drops its shaping only when the font or
// size differs.
TextBlock& Label::block() {
  block_.set_font(font_ ? font_ : theme_font(), font_size());
  return block_;
}

Vec2 Label::content_min_size() {
  // Wrapping text can be as narrow as it is given (one line per paragraph until a width is
  // known); unwrapped it needs its widest line.
  if (wrap_) {
    // Three paragraphs with a line height of 24 ask for {0, 72}; the real height comes from
    // content_min_height_for() once a width is known.
    const ShapedText& s = block().shaped();
    return {0.0f, float(s.paragraphs.size()) * s.metrics.line_height};
  }
  return block().natural_size();
}

float Label::content_min_height_for(float width) {
  return wrap_ && width > 0 ? block().height_for(width) : content_min_size().y;
}

const TextLayout& Label::text_layout() { return block().layout(wrap_ ? size().x : 0); }

Vec2 Label::text_offset() {
  const TextLayout& l = text_layout();
  // Wrapped lines are already aligned across the full width, so shifting them again would align
  // them twice. Unwrapped text wider than the control gets a negative offset: 150 centred in 100
  // starts at -25 and sticks out on both sides.
  const float x = wrap_ ? 0.0f : (size().x - l.box_width) * along(block_.block_align());
  return {x, (size().y - l.height) * along(v_align_)};
}

void Label::draw(Canvas& canvas) {
  // This runs before block_.font() is read, because it puts the font in force into the block.
  const TextLayout& l = text_layout();
  canvas.draw_text(text_offset(), block_.font(), l, paint_);
}

RichTextLabel::RichTextLabel(std::string_view markup, std::string name)
    : Label({}, std::move(name)) {
  set_wrap(true);
  set_markup_text(markup);
}

void RichTextLabel::set_text(std::string_view markup) {
  // text() is the markup source with its tags, so like is compared with like.
  if (markup == text()) return;
  set_markup_text(markup);
}

}  // namespace eng::ui
