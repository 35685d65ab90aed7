/*
 * Opens and closes an SDL window with its GLES context, and keeps a separate colour target whose
 * pixels can be read back. The window's handles are either all set or all cleared, since open()
 * begins with close() and falls back to it on failure. The capture target works in whichever
 * context is current, and resize() has to come before its framebuffer is drawn to or read.
 */
#include "engine/render/gl_window.h"

#include <SDL.h>

#include <cstring>

#include "engine/render/internal/gl_objects.h"

namespace eng {

GlWindow::~GlWindow() { close(); }

void GlWindow::close() {
  // Taken down in the reverse order of opening, the context before its window and the window
  // before video. Clearing the handles afterwards makes a second call harmless, as when the
  // destructor follows a failed open().
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  // SDL counts the starts of a subsystem, so only a start made here is given back.
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  context_ = nullptr;
  window_ = nullptr;
  video_ = false;
}

bool GlWindow::open(const char* title, const WindowOptions& o) {
  close();
  error_.clear();
  // SDL picks its driver when video starts, so the hint has to come first.
  if (o.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = SDL_GetError();
    return false;
  }
  video_ = true;
  // SDL reads these attributes when it creates the window and the context; set later, they would
  // not apply to this one.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                             o.height, flags);
  if (window_) context_ = SDL_GL_CreateContext(window_);
  // Covers both failures, as context_ also stays null when the window was not made. The error is
  // copied before close(), whose own SDL calls could replace it.
  if (!context_) {
    error_ = SDL_GetError();
    close();
    return false;
  }
  // True only if the driver accepts the interval and also reports it back as 1.
  vsync_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() == 1;
  if (!o.vsync) SDL_GL_SetSwapInterval(0);
  return true;
}

int GlWindow::refresh_rate() const {
  if (!window_) return 0;
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

bool GlWindow::set_fullscreen(bool fullscreen) {
  return window_ &&
         SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool GlWindow::fullscreen() const {
  // The desktop fullscreen flag contains the SDL_WINDOW_FULLSCREEN bit, so this test sees that
  // mode too.
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void GlWindow::drawable_size(int& width, int& height) const {
  width = height = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
}

void GlWindow::swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

struct CaptureTarget::Gl {
  gl::Framebuffer fbo;
  gl::Renderbuffer color;
};

CaptureTarget::CaptureTarget() : gl_(std::make_unique<Gl>()) {}
CaptureTarget::~CaptureTarget() = default;

bool CaptureTarget::resize(int width, int height) {
  width_ = width;
  height_ = height;
  gl_->fbo = gl::make_framebuffer();
  gl_->color = gl::make_renderbuffer();
  glBindRenderbuffer(GL_RENDERBUFFER, gl_->color.get());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->fbo.get());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            gl_->color.get());
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok;
}

unsigned CaptureTarget::framebuffer() const { return gl_->fbo.get(); }

void CaptureTarget::finish() const { glFinish(); }

void CaptureTarget::read(std::vector<std::uint8_t>& rgba) const {
  const std::size_t row = std::size_t(width_) * 4;
  rgba.resize(row * std::size_t(height_));
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->fbo.get());
  // A row of 4-byte pixels is already a multiple of 4, so GL adds no padding and the rows lie
  // exactly `row` bytes apart.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL's rows start at the bottom.
  std::vector<std::uint8_t> tmp(row);
  // Swaps rows from both ends towards the middle; with height 5, 0 trades with 4 and 1 with 3,
  // while row 2 stays.
  for (int y = 0; y < height_ / 2; ++y) {
    std::uint8_t* a = rgba.data() + std::size_t(y) * row;
    std::uint8_t* b = rgba.data() + std::size_t(height_ - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

}  // namespace eng
