#include "engine/audio/silent_device.h"

#include "engine/audio/internal/sound_file.h"

namespace eng {

SoundId SilentAudioDevice::load_sound(const std::filesystem::path& path) {
  // Only whether it decodes matters here: its header and first frames tell, not the whole.
  if (!probe_sound_file(path)) return -1;
  return sounds_++;
}

}  // namespace eng
