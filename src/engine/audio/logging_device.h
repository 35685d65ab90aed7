#pragma once
// LoggingAudioDevice: plays through another device and lists the sounds it started, for a program
// that reports what was heard. Only the newest plays are kept, so a list nobody reads stays small.
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/sound_play.h"

namespace eng {

class LoggingAudioDevice final : public AudioDevice {
 public:
  static constexpr std::size_t DEFAULT_CAPACITY = 256;

  // `out` outlives this device.
  explicit LoggingAudioDevice(AudioDevice& out, std::size_t capacity = DEFAULT_CAPACITY)
      : out_(out), capacity_(capacity) {}

  [[nodiscard]] SoundId load_sound(const std::filesystem::path& path) override;
  [[nodiscard]] VoiceId create_voice() override { return out_.create_voice(); }
  void play_voice(VoiceId voice, SoundId sound, float pitch, float gain_db, bool loop) override;
  void set_voice_gain_db(VoiceId voice, float gain_db) override {
    out_.set_voice_gain_db(voice, gain_db);
  }
  void stop_voice(VoiceId voice) override { out_.stop_voice(voice); }
  void set_master_gain_db(float gain_db) override { out_.set_master_gain_db(gain_db); }
  void set_master_mute(bool muted) override { out_.set_master_mute(muted); }
  void set_paused(bool paused) override { out_.set_paused(paused); }
  void update() override { out_.update(); }

  // The plays since the last call (at most the newest `capacity`), oldest first.
  [[nodiscard]] std::vector<SoundPlay> take_plays();

 private:
  AudioDevice& out_;
  std::size_t capacity_;
  std::map<SoundId, std::string> paths_;  // what each sound the device gave was loaded from
  std::deque<SoundPlay> plays_;
};

}  // namespace eng
