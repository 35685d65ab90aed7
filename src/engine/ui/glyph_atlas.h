#pragma once
// The glyph atlas: one 8-bit coverage image that every glyph the UI draws is packed into, shelf by
// shelf. It grows taller when full and starts over empty at its largest size; generation() tells
// users when places handed out earlier are no longer valid.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/text/font.h"

namespace eng::ui {

class GlyphAtlas {
 public:
  struct Entry {
    int x = 0, y = 0, w = 0, h = 0;  // texels; w == 0: the glyph has no ink
    int left = 0, top = 0;           // bitmap placement from GlyphBitmap
  };

  explicit GlyphAtlas(int width = 1024, int initial_height = 256, int max_height = 4096);

  // The glyph's place, rasterized and packed on first use; the reference holds until the next call.
  // The font is kept alive while its glyphs are in the atlas, so that its address names it.
  const Entry& find_or_add(const std::shared_ptr<Font>& font, const GlyphKey& key);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::uint64_t generation() const { return generation_; }
  std::size_t glyph_count() const { return count_; }

  // Rows written since the last call, [y0, y1); empty when y0 >= y1. `resized` is true when the
  // image changed size (or started over) and must be sent whole.
  struct Dirty {
    int y0 = 0, y1 = 0;
    bool resized = false;
  };
  Dirty take_dirty();

  void reset();

 private:
  // Font, glyph, size, boldness, outline and phase packed in one word: lookups are the hot path of
  // drawing a new text.
  using Key = std::uint64_t;
  static bool packable(const GlyphKey& key);
  int font_slot(const std::shared_ptr<Font>& font);
  struct Shelf {
    int y, height, x;
  };
  [[nodiscard]] bool place(int w, int h, int& x, int& y);
  [[nodiscard]] bool grow();

  int width_, height_, max_height_, initial_height_;
  std::vector<std::uint8_t> pixels_;
  std::vector<Shelf> shelves_;
  int shelf_top_ = 0;  // first row below the last shelf
  // Open addressing with linear probing in a power-of-two table, at most half full; key 0 is free
  // (no real key is 0: its size field is never 0).
  struct Slot {
    Key key = 0;
    Entry entry;
  };
  Slot* find_slot(Key k);
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  std::vector<std::shared_ptr<Font>> fonts_;  // index: the font's slot in keys
  std::uint64_t generation_ = 0;
  Dirty dirty_{0, 0, true};
};

}  // namespace eng::ui
