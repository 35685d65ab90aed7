#include "engine/platform/haptics.h"

#include <SDL.h>

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace eng::platform {

namespace {
int g_ticks = 0;

#ifdef __EMSCRIPTEN__
// Only after the page has been touched: a browser refuses (and says so on its console) before.
// The body is JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(void, page_vibrate, (int ms), {
  try {
    const active = !navigator.userActivation || navigator.userActivation.hasBeenActive;
    if (active && typeof navigator.vibrate === 'function') navigator.vibrate(ms);
  } catch (e) {
  }
});
// clang-format on
#endif
}  // namespace

void haptic_tick(int ms) {
  ms = std::clamp(ms, 1, 200);
  ++g_ticks;
#ifdef __EMSCRIPTEN__
  page_vibrate(ms);
#else
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    // Only controllers the game has open; asking does not open one.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    // One without a motor refuses; nothing to tell.
    if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(id))
      (void)SDL_GameControllerRumble(pad, 0x5000, 0x5000, Uint32(ms));
  }
#endif
}

namespace testing {
int haptic_ticks() { return g_ticks; }
}  // namespace testing

}  // namespace eng::platform
