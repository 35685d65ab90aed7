#pragma once
// The platform module: what it offers, one header a line.
#include "engine/platform/files.h"    // the data and asset directories, atomic writes, the listener
#include "engine/platform/haptics.h"  // haptic_tick(): a short buzz of the phone or the gamepad
