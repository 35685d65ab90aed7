#pragma once
// The ambient track: desert wind in slow gusts over a soft drone, in stereo, made to loop.
#include "synth.h"

namespace sfx {

inline constexpr double AMBIENT_SECONDS = 40.0;
// Wind has little above 8 kHz; the lower rate halves the time the Vorbis encoder takes.
inline constexpr int AMBIENT_RATE = 22050;

struct Stereo {
  Buffer left, right;
};

// Exactly AMBIENT_SECONDS long at AMBIENT_RATE; its last sample leads into its first as any two
// neighbours do.
Stereo ambient();

}  // namespace sfx
