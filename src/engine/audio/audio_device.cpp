/*
 * Tries the OpenAL output first and falls back to the silent device, so callers never get null.
 */
#include "engine/audio/audio_device.h"

#include "engine/audio/internal/openal_device.h"
#include "engine/audio/silent_device.h"

namespace eng {

std::unique_ptr<AudioDevice> open_audio_device() {
  if (auto device = OpenAlAudioDevice::open()) return device;
  return std::make_unique<SilentAudioDevice>();
}

}  // namespace eng
