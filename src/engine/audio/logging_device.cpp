/*
 * Forwards each call to the wrapped device and notes plays of sounds that were loaded through this
 * one, until take_plays() hands them over and empties the list.
 */
#include "engine/audio/logging_device.h"

namespace eng {

SoundId LoggingAudioDevice::load_sound(const std::filesystem::path& path) {
  const SoundId id = out_.load_sound(path);
  if (id >= 0) paths_[id] = path.string();
  return id;
}

void LoggingAudioDevice::play_voice(VoiceId voice, SoundId sound, float pitch, float gain_db,
                                    bool loop) {
  out_.play_voice(voice, sound, pitch, gain_db, loop);
  const auto it = paths_.find(sound);
  if (it == paths_.end() || capacity_ == 0) return;  // no sound of ours: nothing was heard
  // Makes room first: with a capacity of 2, a third play pushes out the first.
  if (plays_.size() == capacity_) plays_.pop_front();
  plays_.push_back({voice, sound, it->second, pitch, gain_db, loop});
}

std::vector<SoundPlay> LoggingAudioDevice::take_plays() {
  std::vector<SoundPlay> out(plays_.begin(), plays_.end());
  plays_.clear();
  return out;
}

}  // namespace eng
