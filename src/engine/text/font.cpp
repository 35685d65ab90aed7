/*
 * Loads font files through FreeType and HarfBuzz, checks them, and turns glyphs into cached 8-bit
 * coverage bitmaps. A load reads the whole file into a Face, and Face::sized() then makes the
 * per-size objects on demand. glyph_bitmap() normalizes its key, looks in the cache and calls
 * rasterize() on a miss. The faces of a font share one FreeType library and one stroker, held in
 * FontImpl beside the cache, so replacing the FontImpl drops all of it at once.
 */
#include "engine/text/font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/text/internal/font_impl.h"

#include FT_OUTLINE_H

namespace eng {

namespace {

// Larger than any real font file; a bigger file is refused rather than read into memory.
constexpr std::uintmax_t MAX_FONT_BYTES = 256u << 20;

// Rounds to the nearest 1/64 pixel: 12.01 is 768.64 units and becomes 769. The negated comparison
// also catches NaN; 0 tells callers the size is unusable.
std::int32_t to_size64(float size) {
  if (!(size > 0) || !std::isfinite(size)) return 0;
  return static_cast<std::int32_t>(std::lround(size * 64.0f));
}

// A 24th of the size, but at least 1/64 pixel: size 24 is 1536 units and gives 64, one whole
// pixel. bold_strength() reports the same value, so drawing and layout agree.
FT_Pos bold_strength64(std::int32_t size64) { return std::max<FT_Pos>(1, size64 / 24); }

// Takes the outline through emboldening, subpixel shift, stroking and rendering, in that order. A
// glyph without outline points, such as a space, gives an empty bitmap, and so does a failed load
// or render.
GlyphBitmap rasterize(detail::FontImpl& m, detail::Face& f, detail::Face::Sized& s,
                      const GlyphKey& key) {
  FT_Face face = f.face.get();
  // FT_Load_Glyph scales by the face's active size, and an earlier call may have left a different
  // one active.
  if (FT_Activate_Size(s.ft.get()) != 0) return {};
  if (FT_Load_Glyph(face, key.glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return {};
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return {};
  FT_Outline* outline = &face->glyph->outline;
  if (outline->n_points == 0) return {};

  if (key.bold) {
    // Emboldening grows the glyph on both sides; keep its left edge where it was, since layout
    // adds the extra width to the advance.
    FT_BBox before;
    FT_Outline_Get_CBox(outline, &before);
    FT_Outline_Embolden(outline, bold_strength64(s.size64));
    FT_BBox after;
    FT_Outline_Get_CBox(outline, &after);
    FT_Outline_Translate(outline, before.xMin - after.xMin, 0);
  }
  // Outline units are 1/64 pixel, so phase 3 of 4 shifts by 48.
  if (key.subpixel > 0) FT_Outline_Translate(outline, key.subpixel * 64 / SUBPIXEL_STEPS, 0);

  // This is a copy, independent of the face's glyph slot, which the next load overwrites.
  FT_Glyph raw = nullptr;
  if (FT_Get_Glyph(face->glyph, &raw) != 0) return {};
  detail::FtGlyph glyph(raw);

  if (key.outline > 0) {
    // The radius is in 1/64 pixel, so an outline of 2 is 128. Taking the outside border alone
    // gives a grown solid glyph rather than a ring.
    FT_Stroker_Set(m.stroker.get(), static_cast<FT_Fixed>(key.outline) * 64,
                   FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    // On success FreeType destroys the old glyph and replaces the pointer, so ownership is let go
    // for the call and taken back before the error check. On failure raw still holds the old
    // glyph, which is then freed as usual.
    raw = glyph.release();
    const FT_Error err =
        FT_Glyph_StrokeBorder(&raw, m.stroker.get(), /*inside=*/false, /*destroy=*/true);
    glyph.reset(raw);
    if (err != 0) return {};
  }

  raw = glyph.release();
  const FT_Error err = FT_Glyph_To_Bitmap(&raw, FT_RENDER_MODE_NORMAL, nullptr, /*destroy=*/true);
  glyph.reset(raw);
  if (err != 0) return {};

  const auto* bg = reinterpret_cast<const FT_BitmapGlyphRec*>(glyph.get());
  const FT_Bitmap& src = bg->bitmap;
  if (src.pixel_mode != FT_PIXEL_MODE_GRAY) return {};
  GlyphBitmap out;
  out.width = static_cast<int>(src.width);
  out.height = static_cast<int>(src.rows);
  out.left = bg->left;
  out.top = bg->top;
  out.alpha.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    // Rows in the source lie pitch bytes apart, which can be more than the width, so they are
    // copied one by one into a tightly packed array.
    const unsigned char* row = src.buffer + static_cast<std::ptrdiff_t>(y) * src.pitch;
    std::copy(row, row + out.width, out.alpha.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
  }
  return out;
}

// Plain stdio and error codes: a directory or an unreadable file must not throw.
bool read_font_file(const std::filesystem::path& path, std::string& bytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size == 0 || size > MAX_FONT_BYTES) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.string().c_str(), "rb"),
                                                       std::fclose);
  if (!file) return false;
  bytes.assign(static_cast<std::size_t>(size), '\0');
  // A short read is a failure; otherwise the zero filling would pass for font data.
  return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

// Null when the bytes are not a scalable font.
std::unique_ptr<detail::Face> open_face(FT_Library library, std::string bytes) {
  if (bytes.empty()) return nullptr;
  auto f = std::make_unique<detail::Face>();
  // Both libraries keep pointers into these bytes, so they move to their final place before either
  // library sees them and must not change while the face lives.
  f->bytes = std::move(bytes);
  const auto* data = reinterpret_cast<const FT_Byte*>(f->bytes.data());
  const auto length = static_cast<FT_Long>(f->bytes.size());
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, data, length, 0, &face) != 0) return nullptr;
  f->face.reset(face);
  if (!FT_IS_SCALABLE(face)) return nullptr;
  f->blob.reset(hb_blob_create(f->bytes.data(), static_cast<unsigned>(f->bytes.size()),
                               HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  f->hb_face.reset(hb_face_create(f->blob.get(), 0));
  // HarfBuzz reports data it cannot use as an empty face, not as an error, so the glyph count is
  // the test.
  if (hb_face_get_glyph_count(f->hb_face.get()) == 0) return nullptr;
  return f;
}

bool is_font_file(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& ch : ext)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return ext == ".ttf" || ext == ".otf";
}

}  // namespace

// The checks run in order and the first that fails gives the answer. The FreeType library and face
// used here are its own and are released on return, so no Font is involved.
std::string font_file_problem(const std::filesystem::path& path, std::u32string_view must_draw) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(st)) return "it is missing";
  if (!std::filesystem::is_regular_file(st)) return "it is not a regular file";
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return "it cannot be read: " + ec.message();
  if (size == 0) return "it is empty";
  if (size > MAX_FONT_BYTES)
    return "it is larger than any font (" + std::to_string(size) + " bytes)";
  std::string bytes;
  if (!read_font_file(path, bytes)) return "it cannot be read";
  // FreeType reads a face's tables as it needs them: a cut-off file can open and draw the first
  // glyphs. Every table the directory lists must lie within the file.
  const auto u32 = [&](std::size_t at) {
    // Font files are big-endian. Reading through unsigned char keeps bytes of 0x80 and above from
    // being sign-extended.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
  };
  if (bytes.size() >= 12 && (u32(0) == 0x00010000u || u32(0) == 0x4F54544Fu /* OTTO */)) {
    // The count is the upper half of the word at byte 4. With 10 tables the directory ends at 12 +
    // 160 = 172, so a shorter file has lost part of it.
    const std::size_t tables = std::size_t(u32(4) >> 16);
    if (12 + 16 * tables > bytes.size()) return "it is cut short (its table directory)";
    for (std::size_t i = 0; i < tables; ++i) {
      const std::size_t record = 12 + 16 * i;
      // Offset and length are 32 bits each; adding them in 64 bits keeps a damaged pair from
      // wrapping round to a small end.
      const std::uint64_t end = std::uint64_t(u32(record + 8)) + u32(record + 12);
      if (end > bytes.size())
        return "it is cut short (" + std::to_string(bytes.size()) + " bytes; its tables reach " +
               std::to_string(end) + ")";
    }
  }
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) return "FreeType cannot start";
  detail::FtLibrary library(raw_library);
  FT_Face raw_face = nullptr;
  const FT_Error open_error =
      FT_New_Memory_Face(library.get(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                         static_cast<FT_Long>(bytes.size()), 0, &raw_face);
  if (open_error != 0)
    return "it is not a font FreeType can open (error " + std::to_string(open_error) + ")";
  // Declared after bytes and library so that it is released before them.
  detail::FtFace face(raw_face);
  if (!FT_IS_SCALABLE(raw_face)) return "it is not a scalable font";
  // FT_Load_Glyph needs a size to scale by. At 72 dpi a point is a pixel, so this asks for 20
  // pixels.
  if (FT_Set_Char_Size(raw_face, 0, 20 * 64, 72, 72) != 0) return "it cannot be sized";
  for (const char32_t c : must_draw) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    const FT_UInt glyph = FT_Get_Char_Index(raw_face, static_cast<FT_ULong>(c));
    if (glyph == 0) return std::string("it has no glyph for ") + code;
    if (FT_Load_Glyph(raw_face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
      return std::string("its glyph for ") + code + " is damaged";
    // A character that is blank by design, such as a space, also ends here, so must_draw should
    // hold visible characters only.
    if (raw_face->glyph->format != FT_GLYPH_FORMAT_OUTLINE ||
        raw_face->glyph->outline.n_points == 0)
      return std::string("its glyph for ") + code + " draws nothing";
  }
  return {};
}

void split_subpixel(float x, int& whole, int& phase) {
  const double steps = std::floor(static_cast<double>(x) * SUBPIXEL_STEPS + 0.5);
  const double w = std::floor(steps / SUBPIXEL_STEPS);
  whole = static_cast<int>(w);
  phase = static_cast<int>(steps - w * SUBPIXEL_STEPS);
}

// Sizes that round to the same 1/64 pixel hash alike but still compare unequal, so a key's size
// has to be normalized before a lookup, as glyph_bitmap() does.
std::size_t GlyphKeyHash::operator()(const GlyphKey& k) const noexcept {
  std::size_t h = k.glyph;
  h = h * 1000003u ^ static_cast<std::size_t>(to_size64(k.size));
  h = h * 1000003u ^ static_cast<std::size_t>(k.outline);
  h = h * 1000003u ^ static_cast<std::size_t>(k.subpixel * 2 + (k.bold ? 1 : 0));
  h = h * 1000003u ^ static_cast<std::size_t>(k.face);
  return h;
}

// Finds the entry for a pixel size or builds it. Entries are allocated one by one, so a returned
// pointer survives growth of the list and lasts as long as the Face. A failed build adds nothing,
// and a later call tries again.
detail::Face::Sized* detail::Face::sized(float size) {
  const std::int32_t size64 = to_size64(size);
  if (size64 <= 0) return nullptr;
  for (auto& s : sizes)
    if (s->size64 == size64) return s.get();

  auto s = std::make_unique<Sized>();
  s->size64 = size64;
  s->hb.reset(hb_font_create(hb_face.get()));
  hb_font_set_scale(s->hb.get(), size64, size64);
  FT_Size ft = nullptr;
  if (FT_New_Size(face.get(), &ft) != 0) return nullptr;
  s->ft.reset(ft);
  // FT_Set_Char_Size changes the active size object, so without activating the new one first it
  // would rescale another entry's.
  if (FT_Activate_Size(ft) != 0 || FT_Set_Char_Size(face.get(), 0, size64, 72, 72) != 0)
    return nullptr;

  hb_font_extents_t ext{};
  hb_font_get_h_extents(s->hb.get(), &ext);
  s->metrics.ascent = static_cast<float>(ext.ascender) / 64.0f;
  // HarfBuzz gives a descender below the baseline as negative, so the sign is flipped. Values of
  // 15, -5 and 1 pixels make a line height of 21.
  s->metrics.descent = static_cast<float>(-ext.descender) / 64.0f;
  s->metrics.line_gap = static_cast<float>(ext.line_gap) / 64.0f;
  s->metrics.line_height = s->metrics.ascent + s->metrics.descent + s->metrics.line_gap;
  sizes.push_back(std::move(s));
  return sizes.back().get();
}

Font::Font() : impl_(std::make_unique<detail::FontImpl>()) {}
// Defaulted here because unique_ptr needs the complete FontImpl to destroy it, and the header only
// declares that type.
Font::~Font() = default;
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;

// Empties the font first, so a failed load does not leave the previous file in use. Fallbacks come
// after the font's own face, since add_fallback() refuses an empty font.
bool Font::load(const std::filesystem::path& path) {
  impl_ = std::make_unique<detail::FontImpl>();
  std::string bytes;
  if (!read_font_file(path, bytes) || !load_from_memory(std::move(bytes))) return false;

  std::error_code ec;
  const std::filesystem::path folder = path.parent_path() / "fallback";
  if (!std::filesystem::is_directory(folder, ec)) return true;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (is_font_file(it->path())) files.push_back(it->path());
  // Directory order is unspecified, while the order of adding decides which fallback is tried
  // first. It also decides which ones fit: with its own face counted, 15 places are left.
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
  for (const auto& file : files) (void)add_fallback(file);  // one that does not load is skipped
  return true;
}

bool Font::load_from_memory(std::string bytes) {
  impl_ = std::make_unique<detail::FontImpl>();
  if (bytes.empty()) return false;
  // Built apart and installed only when complete, so a failure at a later step frees the partial
  // work and leaves the font empty.
  auto m = std::make_unique<detail::FontImpl>();
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  m->library.reset(library);
  FT_Stroker stroker = nullptr;
  if (FT_Stroker_New(library, &stroker) != 0) return false;
  m->stroker.reset(stroker);
  auto face = open_face(library, std::move(bytes));
  if (!face) return false;
  m->faces.push_back(std::move(face));
  m->buffer.reset(hb_buffer_create());
  if (!hb_buffer_allocation_successful(m->buffer.get())) return false;

  impl_ = std::move(m);
  return true;
}

bool Font::add_fallback(const std::filesystem::path& path) {
  if (!loaded() || impl_->faces.size() >= static_cast<std::size_t>(MAX_FONT_FACES)) return false;
  std::string bytes;
  if (!read_font_file(path, bytes)) return false;
  auto face = open_face(impl_->library.get(), std::move(bytes));
  if (!face) return false;
  // Appending keeps existing face numbers, and with them the cached glyphs, valid.
  impl_->faces.push_back(std::move(face));
  return true;
}

bool Font::set_bold_face(const std::filesystem::path& path) {
  if (!loaded()) return false;
  std::string bytes;
  if (!read_font_file(path, bytes)) return false;
  auto face = open_face(impl_->library.get(), std::move(bytes));
  if (!face) return false;
  // Reusing the slot leaves the other faces' numbers alone and works even when all 16 places are
  // taken.
  if (impl_->bold_face >= 0) {
    impl_->faces[std::size_t(impl_->bold_face)] = std::move(face);
    impl_->glyphs.clear();  // some of them were the old face's
    return true;
  }
  if (impl_->faces.size() >= static_cast<std::size_t>(MAX_FONT_FACES)) return false;
  // Taken before the push, when the size equals the index the new face will get.
  impl_->bold_face = static_cast<int>(impl_->faces.size());
  impl_->faces.push_back(std::move(face));
  return true;
}

bool Font::has_bold_face() const { return impl_ && impl_->bold_face >= 0; }

int Font::face_count() const { return impl_ ? static_cast<int>(impl_->faces.size()) : 0; }

bool Font::loaded() const { return impl_ && impl_->loaded(); }

FontMetrics Font::metrics(float size) const {
  if (!impl_) return {};
  const detail::FontImpl::Sized* s = impl_->sized(size);
  return s ? s->metrics : FontMetrics{};
}

bool Font::has_glyph(char32_t c) const {
  // FreeType returns index 0 for a character the face does not map.
  return loaded() && FT_Get_Char_Index(impl_->faces[0]->face.get(), static_cast<FT_ULong>(c)) != 0;
}

float Font::bold_strength(float size) const {
  const std::int32_t size64 = to_size64(size);
  return size64 > 0 ? static_cast<float>(bold_strength64(size64)) / 64.0f : 0.0f;
}

// The reference points into the cache, whose elements stay put when the map grows, so later glyphs
// do not disturb it. Emptying the cache ends it, which set_bold_face() also does when it replaces
// a bold face.
const GlyphBitmap& Font::glyph_bitmap(const GlyphKey& key_in) {
  static const GlyphBitmap none;
  if (!loaded()) return none;
  detail::FontImpl& m = *impl_;
  if (key_in.face >= m.faces.size()) return none;
  detail::Face& f = *m.faces[key_in.face];
  detail::Face::Sized* s = f.sized(key_in.size);
  if (!s || key_in.glyph >= static_cast<std::uint32_t>(f.face->num_glyphs)) return none;

  // Sizes that round to the same 1/64 pixel share one entry.
  GlyphKey key = key_in;
  key.size = static_cast<float>(s->size64) / 64.0f;
  // Out-of-range values are clamped, not refused: outline -2 counts as 0 and subpixel 7 as 3.
  key.outline = std::max(0, key.outline);
  key.subpixel = std::clamp(key.subpixel, 0, SUBPIXEL_STEPS - 1);
  if (auto it = m.glyphs.find(key); it != m.glyphs.end()) return it->second;
  // Empty results are stored too, so a space is not rasterized again on each use.
  return m.glyphs.emplace(key, rasterize(m, f, *s, key)).first->second;
}

std::size_t Font::cached_glyph_count() const { return impl_ ? impl_->glyphs.size() : 0; }

// Drops the bitmaps only; faces and their sizes stay, so the next use just rasterizes again.
void Font::clear_glyph_cache() {
  if (impl_) impl_->glyphs.clear();
}

}  // namespace eng
