#pragma once
// What the text module's shaping code needs from a Font: its per-size HarfBuzz font and scratch
// buffers. Not part of the public API.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/text/font.h"
#include "engine/text/text_handles.h"

namespace eng {

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const noexcept;
};

namespace detail {
struct FontImpl {
  struct Sized {
    std::int32_t size64 = 0;  // pixel size in 1/64 pixel
    HbFont hb;                // scaled so that positions come out in 1/64 pixel
    FtSize ft;
    FontMetrics metrics;
  };

  // Declared in the order they depend on each other, so that they are destroyed in reverse.
  std::string bytes;  // FreeType and HarfBuzz read the file from here
  FtLibrary library;
  FtFace face;
  FtStroker stroker;
  HbBlob blob;
  HbFace hb_face;
  std::vector<std::unique_ptr<Sized>> sizes;
  std::unordered_map<GlyphKey, GlyphBitmap, GlyphKeyHash> glyphs;

  // Shaping scratch, reused from one text to the next.
  HbBuffer buffer;
  std::vector<std::uint32_t> codepoints;
  std::vector<std::uint32_t> codepoint_bytes;
  std::vector<std::uint32_t> bidi_types;
  std::vector<std::uint32_t> bracket_types;
  std::vector<std::int8_t> levels;
  std::vector<std::uint32_t> scripts;

  bool loaded() const { return face != nullptr; }
  // Null for an empty font or a size of zero or less.
  Sized* sized(float size);
};

struct FontAccess {
  // Null for a moved-from font.
  static FontImpl* impl(Font& f) { return f.impl_.get(); }
};
}  // namespace detail

}  // namespace eng
