/*
 * Ties C library objects to unique_ptr, so that each is released by its matching library call when
 * its handle goes away.
 */
#pragma once
// Owning handles for the FreeType and HarfBuzz objects of the text module.
#include <ft2build.h>

#include <memory>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_SIZES_H
#include FT_STROKER_H
#include <hb.h>

namespace eng::detail {

template <typename T, auto Free>
struct HandleFree {
  void operator()(T* p) const {
    if (p) Free(p);
  }
};
// FT_Done_FreeType also destroys the faces still open on its library, and FT_Done_Face the sizes
// of its face, so release sizes first, then faces, then the library.
template <typename T, auto Free>
using Handle = std::unique_ptr<T, HandleFree<T, Free>>;

using FtLibrary = Handle<FT_LibraryRec_, FT_Done_FreeType>;
using FtFace = Handle<FT_FaceRec_, FT_Done_Face>;
using FtSize = Handle<FT_SizeRec_, FT_Done_Size>;
using FtStroker = Handle<FT_StrokerRec_, FT_Stroker_Done>;
using FtGlyph = Handle<FT_GlyphRec_, FT_Done_Glyph>;
using HbBlob = Handle<hb_blob_t, hb_blob_destroy>;
using HbFace = Handle<hb_face_t, hb_face_destroy>;
using HbFont = Handle<hb_font_t, hb_font_destroy>;
using HbBuffer = Handle<hb_buffer_t, hb_buffer_destroy>;

}  // namespace eng::detail
