#pragma once
// Strings drawn by controls that draw themselves, shaped on first use and kept while they are
// drawn, so that a control redrawing every frame never shapes its labels again.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/text/font.h"
#include "engine/text/text_layout.h"

namespace eng::ui {

class TextCache {
 public:
  // Laid out in one line per line break, left-aligned, glyphs outside spans in INK.
  const TextLayout& get(const std::shared_ptr<Font>& font, std::string_view text, float size);
  // Forgets what the last few frames did not use, once the cache has grown.
  void end_frame();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::shared_ptr<Font> font;
    TextLayout layout;
    std::uint64_t used = 0;
  };
  std::unordered_map<std::string, Entry> entries_;
  std::string key_;
  std::uint64_t frame_ = 0;
};

}  // namespace eng::ui
