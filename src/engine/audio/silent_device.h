#pragma once
// The device used when no audio output opens: it accepts every call and plays nothing, while
// loading keeps its contract (a missing or undecodable file still gives -1), so a program behaves
// the same with or without speakers.
#include "engine/audio/audio_device.h"

namespace eng {

class SilentAudioDevice final : public AudioDevice {
 public:
  [[nodiscard]] SoundId load_sound(const std::filesystem::path& path) override;
  [[nodiscard]] VoiceId create_voice() override { return voices_++; }
  void play_voice(VoiceId, SoundId, float, float, bool) override {}
  void set_voice_gain_db(VoiceId, float) override {}
  void stop_voice(VoiceId) override {}
  void set_master_gain_db(float) override {}
  void set_master_mute(bool) override {}

 private:
  SoundId sounds_ = 0;
  VoiceId voices_ = 0;
};

}  // namespace eng
