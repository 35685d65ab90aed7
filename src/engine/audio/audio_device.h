#pragma once
// The audio output: decoded sounds, voices with pitch and gain, a master gain and mute.
// open_audio_device() gives OpenAL Soft, or a silent device when no output opens, so a program runs
// the same without speakers. Tests use RecordingAudioDevice.
#include <filesystem>
#include <memory>

namespace eng {

using SoundId = int;  // -1: no sound
using VoiceId = int;  // -1: no voice

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Decodes a WAV or Ogg Vorbis file whole (a device may finish that in the background); -1
  // when it is missing or cannot be decoded.
  [[nodiscard]] virtual SoundId load_sound(const std::filesystem::path& path) = 0;
  [[nodiscard]] virtual VoiceId create_voice() = 0;
  // Starts `sound` on `voice` from its beginning; whatever the voice was playing stops at once.
  virtual void play_voice(VoiceId voice, SoundId sound, float pitch, float gain_db, bool loop) = 0;
  virtual void set_voice_gain_db(VoiceId voice, float gain_db) = 0;
  virtual void stop_voice(VoiceId voice) = 0;
  virtual void set_master_gain_db(float gain_db) = 0;
  virtual void set_master_mute(bool muted) = 0;
  // Holds every playing voice where it is (the app in the background) and lets them go on from
  // there; a device without voices of its own does nothing.
  virtual void set_paused(bool /*paused*/) {}
  // Called each frame by the program: a device that decodes in the background puts in what it
  // has finished and starts the voices that waited for it. Others do nothing.
  virtual void update() {}
};

[[nodiscard]] std::unique_ptr<AudioDevice> open_audio_device();

}  // namespace eng
