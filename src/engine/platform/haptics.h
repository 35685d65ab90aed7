#pragma once
// Short buzzes of the device the player holds: the phone's vibration in the browser, the rumble
// of every open game controller elsewhere (nothing where there is none).
namespace eng::platform {

// A buzz of about `ms` milliseconds (clamped to 1..200); it does not wait.
void haptic_tick(int ms);

namespace testing {
// How many buzzes have been asked for since the program started.
int haptic_ticks();
}  // namespace testing

}  // namespace eng::platform
