#include "engine/audio/silent_device.h"

#include "engine/audio/internal/sound_file.h"

namespace eng {

SoundId SilentAudioDevice::load_sound(const std::filesystem::path& path) {
  PcmSound pcm;  // decoded and dropped: only whether it decodes matters here
  if (!decode_sound_file(path, pcm)) return -1;
  return sounds_++;
}

}  // namespace eng
