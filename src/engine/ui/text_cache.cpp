/*
 * get() finds or builds a layout by text, font and size and stamps it with the current frame;
 * end_frame() advances the count and drops stale entries, which ends the life of references to
 * them.
 */
#include "engine/ui/text_cache.h"

#include <cstring>

#include "engine/ui/text_block.h"

namespace eng::ui {

namespace {
constexpr std::size_t KEEP_BELOW = 256;  // entries kept regardless of use
constexpr std::uint64_t UNUSED_FRAMES = 120;
}  // namespace

const TextLayout& TextCache::get(const std::shared_ptr<Font>& font, std::string_view text,
                                 float size) {
  key_.assign(text);
  char tail[sizeof(void*) + sizeof(float)];
  const Font* f = font.get();
  std::memcpy(tail, &f, sizeof(void*));
  std::memcpy(tail + sizeof(void*), &size, sizeof(float));
  key_.push_back('\0');
  // The tail has a fixed length, so keys stay distinct even when the text itself holds zero bytes.
  key_.append(tail, sizeof(tail));
  auto [it, fresh] = entries_.try_emplace(key_);
  Entry& e = it->second;
  if (fresh) {
    // Holding the font keeps its address, part of the key, from being reused by another font.
    e.font = font;
    TextStyle style;
    style.size = size;
    style.color = INK;
    static Font no_font;
    e.layout = layout_text(font ? *font : no_font, text, style);
  }
  e.used = frame_;
  return e.layout;
}

void TextCache::end_frame() {
  ++frame_;
  if (entries_.size() < KEEP_BELOW) return;
  // An entry last used in frame 10 survives frame 130 and goes at 131.
  std::erase_if(entries_,
                [this](const auto& kv) { return kv.second.used + UNUSED_FRAMES < frame_; });
}

}  // namespace eng::ui
