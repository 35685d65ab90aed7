#pragma once
// What the text module's shaping code needs from a Font: its faces' per-size HarfBuzz fonts and
// scratch buffers. Not part of the public API.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/text/font.h"
#include "engine/text/internal/text_handles.h"

namespace eng {

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const noexcept;
};

namespace detail {

// One font file, at any number of pixel sizes.
struct Face {
  struct Sized {
    std::int32_t size64 = 0;  // pixel size in 1/64 pixel
    HbFont hb;                // scaled so that positions come out in 1/64 pixel
    FtSize ft;
    FontMetrics metrics;
  };

  // Declared in the order they depend on each other, so that they are destroyed in reverse.
  std::string bytes;  // FreeType and HarfBuzz read the file from here
  FtFace face;
  HbBlob blob;
  HbFace hb_face;
  std::vector<std::unique_ptr<Sized>> sizes;

  // Null for a size of zero or less.
  Sized* sized(float size);
};

struct FontImpl {
  using Sized = Face::Sized;

  // Declared in the order they depend on each other, so that they are destroyed in reverse.
  FtLibrary library;
  FtStroker stroker;
  // faces[0] is the font's own file; the rest are fallbacks for the characters it lacks, in the
  // order they are tried, and the bold face. Empty for an empty font.
  std::vector<std::unique_ptr<Face>> faces;
  int bold_face = -1;  // its index in faces; -1: none, bold is synthetic
  std::unordered_map<GlyphKey, GlyphBitmap, GlyphKeyHash> glyphs;

  // Shaping scratch, reused from one text to the next.
  HbBuffer buffer;
  std::vector<std::uint32_t> codepoints;
  std::vector<std::uint32_t> codepoint_bytes;
  std::vector<std::uint32_t> bidi_types;
  std::vector<std::uint32_t> bracket_types;
  std::vector<std::int8_t> levels;
  std::vector<std::uint32_t> scripts;
  std::vector<std::uint8_t> code_faces;  // the face each code point is shaped with

  bool loaded() const { return !faces.empty(); }
  // The font's own face at the size; null for an empty font or a size of zero or less.
  Sized* sized(float size) { return loaded() ? faces[0]->sized(size) : nullptr; }
};

struct FontAccess {
  // Null for a moved-from font.
  static FontImpl* impl(Font& f) { return f.impl_.get(); }
};
}  // namespace detail

}  // namespace eng
