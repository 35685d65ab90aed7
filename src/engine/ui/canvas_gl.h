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

  std::uint32_t draw_calls() const { return draw_calls_; }  // of the last render

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::uint32_t draw_calls_ = 0;
};

}  // namespace eng::ui
