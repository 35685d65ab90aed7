#pragma once
// The ui module, the whole 2D interface toolkit: what it offers, one header a line.
#include "engine/ui/button.h"        // Button: acts when a tap completes over it; toggle mode
#include "engine/ui/canvas.h"        // Canvas: shapes and text that controls draw with
#include "engine/ui/canvas_gl.h"     // CanvasGL: draws a draw list with GLES 3 over the 3D frame
#include "engine/ui/canvas_layer.h"  // CanvasLayer: an overlay of controls, ordered by draw index
#include "engine/ui/containers.h"    // VStack, HStack, CenterBox, MarginBox, Panel, ColorRect
#include "engine/ui/control.h"       // Control: rectangle, anchors, opacity, touch filter
#include "engine/ui/draw_control.h"  // DrawControl: a control that draws through a callback
#include "engine/ui/draw_list.h"     // DrawList: one frame's quads and clipped commands
#include "engine/ui/geometry.h"      // Vec2, Rect, Margins, Color, in logical pixels
#include "engine/ui/glyph_atlas.h"   // GlyphAtlas: the drawn glyphs packed in one image
#include "engine/ui/input.h"         // SdlInput: SDL events into touches, hover and window size
#include "engine/ui/label.h"         // Label: a text with shadow, outline and wrapping
#include "engine/ui/progress_bar.h"  // ProgressBar: a fill for a value's share of a range
#include "engine/ui/scroll_box.h"    // ScrollBox: content that slides inside a frame
#include "engine/ui/slider.h"        // Slider: a value on a track, by drag, mouse or keys
#include "engine/ui/style.h"         // FlatStyle: background, corner radius, border, margins
#include "engine/ui/text_block.h"    // TextBlock: plain or rich text, shaped once per change
#include "engine/ui/text_cache.h"    // TextCache: strings that self-drawn controls keep shaped
#include "engine/ui/theme.h"         // Theme: the font and size of controls that name none
#include "engine/ui/toggle.h"        // Toggle: an on/off switch, by tap or the accept key
#include "engine/ui/touch_event.h"   // TouchEvent: a press, move or release of one finger; NavKey
#include "engine/ui/ui_root.h"       // UiRoot: the logical window, layout, touch routing
