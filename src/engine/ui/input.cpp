/*
 * Turns SDL finger, mouse, wheel and window events into touch, hover, wheel and size calls on the
 * interface. Fingers and the left mouse button draw their indices from one pool, so a mouse press
 * looks like one more finger, and an index stays with its holder from Down to Up. SDL can report
 * one contact both as touch and as mouse; the synthesized twin is refused, so each press arrives
 * once. Losing the window's focus or going to the background drops every hold.
 */
#include "engine/ui/input.h"

#include <SDL.h>

#include <algorithm>

namespace eng::ui {

// Finds the lowest index that neither a finger nor the mouse holds: with fingers on 0 and 2 and
// the mouse on 1 it gives 3. An idle mouse has index -1, which never matches.
int SdlInput::free_index() const {
  for (int i = 0;; ++i) {
    const bool used =
        i == mouse_index_ || std::any_of(fingers_.begin(), fingers_.end(),
                                         [i](const Finger& f) { return f.index == i; });
    if (!used) return i;
  }
}

void SdlInput::send(TouchPhase phase, int index, Vec2 position, Vec2 relative) {
  TouchEvent e;
  e.phase = phase;
  e.index = index;
  e.position = e.global_position = position;
  e.relative = relative;
  ui_.touch(e);
}

// A finger still down is forgotten here too: its later motion and release find no entry and send
// nothing until it presses again.
void SdlInput::release_all() {
  fingers_.clear();
  mouse_index_ = -1;
  ui_.release_all();
}

void SdlInput::sync_window(UiRoot& ui, SDL_Window* window) {
  if (!window) return;
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GL_GetDrawableSize(window, &pw, &ph);
  // Without a usable drawable size, one point counts as one pixel.
  if (pw <= 0 || ph <= 0) {
    pw = w;
    ph = h;
  }
  ui.set_pixel_mm(pixel_mm(window, w, pw));
  ui.set_window({float(w), float(h)}, {float(pw), float(ph)});
}

float SdlInput::pixel_mm(SDL_Window* window, int points_wide, int pixels_wide) {
  const float pixels_per_point =
      points_wide > 0 && pixels_wide > 0 ? float(pixels_wide) / float(points_wide) : 1.0f;
#ifdef __EMSCRIPTEN__
  // The window's points are the canvas' CSS pixels; on a phone or a tablet one is about 1/160
  // inch (a desktop's are larger, which only errs toward a larger interface than needed).
  (void)window;
  return 25.4f / 160.0f / pixels_per_point;
#else
  float ddpi = 0, hdpi = 0, vdpi = 0;
  const int display = window ? SDL_GetWindowDisplayIndex(window) : -1;
  const bool told = display >= 0 && SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) == 0;
  if (!told || !(hdpi >= 50 && hdpi <= 1000))
    hdpi = 96;  // what a desktop screen is when the display does not say (or says nonsense)
  return 25.4f / (hdpi * pixels_per_point);
#endif
}

bool SdlInput::handle(const SDL_Event& e) {
  const Vec2 logical = ui_.logical_size();
  switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID)
        return false;  // the mouse, already handled as such
      // SDL gives finger positions as fractions of the window, hence the scaling; mouse positions
      // come in window points and are converted instead.
      const Vec2 p{e.tfinger.x * logical.x, e.tfinger.y * logical.y};
      auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) {
        return f.touch == e.tfinger.touchId && f.finger == e.tfinger.fingerId;
      });
      if (e.type == SDL_FINGERDOWN) {
        // A finger already down again: its release was lost; the same index presses anew and the
        // interface drops the stale hold.
        const int index = it != fingers_.end() ? it->index : free_index();
        if (it == fingers_.end())
          fingers_.push_back({e.tfinger.touchId, e.tfinger.fingerId, index});
        send(TouchPhase::Down, index, p, {0, 0});
      } else if (it != fingers_.end()) {
        // Copied first, because erasing invalidates the iterator.
        const int index = it->index;
        if (e.type == SDL_FINGERUP) {
          fingers_.erase(it);
          send(TouchPhase::Up, index, p, {0, 0});
        } else {
          send(TouchPhase::Move, index, p, {e.tfinger.dx * logical.x, e.tfinger.dy * logical.y});
        }
      }
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;  // a finger, already handled as such
      // Stored for every button, since the wheel event is sent at this position.
      mouse_ = ui_.points_to_logical({float(e.button.x), float(e.button.y)});
      if (e.button.button != SDL_BUTTON_LEFT) return true;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        // A repeated press without a release keeps its index.
        if (mouse_index_ < 0) mouse_index_ = free_index();
        send(TouchPhase::Down, mouse_index_, mouse_, {0, 0});
      } else if (mouse_index_ >= 0) {
        const int index = mouse_index_;
        mouse_index_ = -1;
        send(TouchPhase::Up, index, mouse_, {0, 0});
      }
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      mouse_ = ui_.points_to_logical({float(e.motion.x), float(e.motion.y)});
      if (mouse_index_ >= 0) {
        const Vec2 rel = ui_.points_to_logical({float(e.motion.xrel), float(e.motion.yrel)});
        send(TouchPhase::Move, mouse_index_, mouse_, rel);
      }
      ui_.hover(mouse_);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
      // A flipped wheel reports the opposite sign: y = -1 becomes 1 step.
      const float steps =
          float(e.wheel.y) * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
      ui_.wheel(mouse_, steps);
      return true;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          sync_window(ui_, SDL_GetWindowFromID(e.window.windowID));
          return true;
        case SDL_WINDOWEVENT_LEAVE:
          ui_.hover_exit();
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
          // The releases may never reach a window that lost focus or was hidden, which would leave
          // controls held.
          release_all();
          return true;
        default:
          return false;
      }
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      release_all();
      return true;
    default:
      return false;
  }
}

}  // namespace eng::ui
