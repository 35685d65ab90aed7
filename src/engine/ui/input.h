#pragma once
// SdlInput: SDL's events into the interface's touches. Each finger (SDL's 64-bit ids) gets a small
// index while it is down; the mouse's left button is one more finger and its motion drives the
// hover looks. Losing focus, hiding the window or the app going to the background releases every
// held finger. Window size changes reach the UiRoot too.
#include <cstdint>
#include <vector>

#include "engine/ui/ui_root.h"

union SDL_Event;
struct SDL_Window;

namespace eng::ui {

class SdlInput {
 public:
  explicit SdlInput(UiRoot& ui) : ui_(ui) {}

  // True when the event was one the interface uses (input, focus, window size).
  bool handle(const SDL_Event& event);
  // Gives the UiRoot the window's size in points and framebuffer pixels.
  static void sync_window(UiRoot& ui, SDL_Window* window);
  // A framebuffer pixel's size on the window's screen, in millimetres: from the display's DPI on
  // the desktop (96 where it does not say), from the CSS pixel in the browser.
  static float pixel_mm(SDL_Window* window, int points_wide, int pixels_wide);

  std::size_t fingers_down() const { return fingers_.size() + (mouse_index_ >= 0 ? 1 : 0); }

 private:
  struct Finger {
    std::int64_t touch;   // SDL_TouchID
    std::int64_t finger;  // SDL_FingerID
    int index;
  };
  int free_index() const;
  void release_all();
  void send(TouchPhase phase, int index, Vec2 position, Vec2 relative);

  UiRoot& ui_;
  std::vector<Finger> fingers_;
  int mouse_index_ = -1;
  Vec2 mouse_{0, 0};
};

}  // namespace eng::ui
