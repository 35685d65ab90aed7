#pragma once
// One sound started on a voice, as the devices that list their plays keep it.
#include <filesystem>
#include <string>

#include "engine/audio/audio_device.h"

namespace eng {

struct SoundPlay {
  VoiceId voice;
  SoundId sound;
  std::string path;  // the file the sound was loaded from
  float pitch;
  float gain_db;
  bool loop;

  // The file name without folder and extension ("step" for audio/step.wav).
  std::string stem() const { return std::filesystem::path(path).stem().string(); }
};

}  // namespace eng
