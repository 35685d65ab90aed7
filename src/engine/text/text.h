#pragma once
// The text module: what it offers, one header a line. Its internal/ headers (FreeType and
// HarfBuzz handles, a font's faces and scratch) are for the module's own files.
#include "engine/text/font.h"         // Font: a font file with fallbacks, at any size
#include "engine/text/markup.h"       // parse_markup(): bold, centred and coloured spans
#include "engine/text/shaped_text.h"  // ShapedText: paragraphs shaped with bidi runs and fallbacks
#include "engine/text/text_image.h"   // TextImage: a laid-out text rasterized into one RGBA image
#include "engine/text/text_layout.h"  // layout_lines(): lines broken to a width, reordered, aligned
#include "engine/text/text_style.h"   // TextAlign, TextDirection, TextSpan: what layout reads
#include "engine/text/utf8.h"         // decode_utf8(): one code point, U+FFFD for a malformed byte
