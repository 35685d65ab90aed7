#pragma once
// A window with an OpenGL ES 3.0 context through SDL, and an offscreen target whose pixels can be
// read back and written as PNG (render tests, screenshots, the benchmark). With
// SDL_VIDEODRIVER=offscreen a hidden window needs no display: Mesa renders it on the CPU.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace eng {

// How a window opens. `offscreen` asks SDL for its offscreen video driver (no display: Mesa
// renders on the CPU) before video starts; it changes nothing once video runs.
struct WindowOptions {
  int width = 1280, height = 720;
  bool hidden = false;
  bool resizable = true;
  bool vsync = true;
  bool offscreen = false;
};

class GlWindow {
 public:
  GlWindow() = default;
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  // Opens the window and makes its context current; false (and nothing open) when SDL's video,
  // the window or a GLES 3 context cannot be had, with `error()` saying why.
  [[nodiscard]] bool open(const char* title, const WindowOptions& options);
  // Why the last open() failed; empty after one that succeeded.
  const std::string& error() const { return error_; }
  bool is_open() const { return context_ != nullptr; }
  void drawable_size(int& width, int& height) const;
  void swap();
  SDL_Window* sdl_window() const { return window_; }
  // Whether the swaps wait for the display (the driver took the swap interval asked for).
  bool vsync() const { return vsync_; }
  // The refresh rate of the window's display in hertz; 0 when the display does not say.
  int refresh_rate() const;
  // Desktop fullscreen (the display's own mode, no mode switch) or back to the window.
  bool set_fullscreen(bool fullscreen);
  bool fullscreen() const;

 private:
  void close();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool video_ = false;
  bool vsync_ = false;
  std::string error_;
};

// An 8-bit RGBA colour target of its own (with no depth: the renderer keeps its own).
class CaptureTarget {
 public:
  CaptureTarget();
  ~CaptureTarget();
  CaptureTarget(const CaptureTarget&) = delete;
  CaptureTarget& operator=(const CaptureTarget&) = delete;

  // Needs a current context; false when the framebuffer is not complete.
  [[nodiscard]] bool resize(int width, int height);
  unsigned framebuffer() const;
  int width() const { return width_; }
  int height() const { return height_; }
  // The pixels as RGBA, rows from the top.
  void read(std::vector<std::uint8_t>& rgba) const;
  // Waits until everything drawn so far is done, as a window's swap would (nothing is read).
  void finish() const;

 private:
  struct Gl;
  std::unique_ptr<Gl> gl_;
  int width_ = 0, height_ = 0;
};

// RGBA pixels, rows from the top, written as a PNG file; false when it cannot be written.
[[nodiscard]] bool write_png(const std::filesystem::path& path, int width, int height,
                             const std::vector<std::uint8_t>& rgba);

}  // namespace eng
