#pragma once
// CanvasGL: draws a UI draw list with OpenGL ES 3 over whatever the framebuffer holds (after the
// 3D frame). One shader serves every shape and glyph; colours are premultiplied; each command is
// one draw call with its own scissor. Needs a current GL context for its whole life.
#include <cstdint>
#include <memory>

#include "engine/ui/draw_list.h"
#include "engine/ui/glyph_atlas.h"

namespace eng::ui {

class UiRoot;

class CanvasGL {
 public:
  CanvasGL();
  ~CanvasGL();
  CanvasGL(const CanvasGL&) = delete;
  CanvasGL& operator=(const CanvasGL&) = delete;

  // Compiles the shader and makes the buffers; false when the context cannot.
  [[nodiscard]] bool init();
  bool ready() const { return impl_ != nullptr; }

  // Draws into the bound framebuffer of `width` × `height` pixels. Leaves blending on and the
  // depth test, face culling and scissor off.
  void render(const DrawList& list, GlyphAtlas& atlas, int width, int height);
  // The UI's frame (layout and draw list), drawn at its window's pixel size.
  void render(UiRoot& ui);
  // The same over `framebuffer` (bound on return), for a frame loop: a list that has not changed
  // since the last frame is drawn once into a layer of its own, and the frames after lay that
  // layer over theirs, over the squares the interface covers, without drawing it again. A list
  // that changes each frame is drawn straight on, as render() does.
  void render_layer(const DrawList& list, GlyphAtlas& atlas, int width, int height,
                    unsigned framebuffer);

  std::uint32_t draw_calls() const { return draw_calls_; }  // of the last render
  // The last render_layer laid the kept layer over the frame (drawing the list no more).
  bool layer_kept() const { return layer_kept_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::uint32_t draw_calls_ = 0;
  bool layer_kept_ = false;
  // Puts the atlas's new texels and a changed list up; true when the atlas changed.
  bool upload(const DrawList& list, GlyphAtlas& atlas);
  // The list's draws into the bound framebuffer.
  void draw(const DrawList& list, int width, int height);
};

}  // namespace eng::ui
