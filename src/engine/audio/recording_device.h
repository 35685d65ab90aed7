/*
 * Keeps every call's effect in public lists and flags that a test can read directly. Sound and
 * voice ids are indexes into loaded and voice_gain_db, so sounds must be loaded and voices created
 * before a play is recorded.
 */
#pragma once
// An audio device for tests: plays nothing and lists what it was asked to do.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/sound_play.h"

namespace eng {

class RecordingAudioDevice final : public AudioDevice {
 public:
  using Play = SoundPlay;

  [[nodiscard]] SoundId load_sound(const std::filesystem::path& path) override {
    std::error_code ec;
    // Only the file's existence is checked, not its contents, so an undecodable file still gets an
    // id. The error code overload reports failure as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return -1;
    loaded.push_back(path.string());
    return SoundId(loaded.size() - 1);
  }
  [[nodiscard]] VoiceId create_voice() override {
    // One entry per voice, so the list's size also serves as the voice count.
    voice_gain_db.push_back(0.0f);
    return VoiceId(voice_gain_db.size() - 1);
  }
  void play_voice(VoiceId voice, SoundId sound, float pitch, float gain_db, bool loop) override {
    if (voice < 0 || voice >= VoiceId(voice_gain_db.size())) return;
    if (sound < 0 || sound >= SoundId(loaded.size())) return;
    voice_gain_db[voice] = gain_db;
    plays.push_back({voice, sound, loaded[sound], pitch, gain_db, loop});
  }
  void set_voice_gain_db(VoiceId voice, float gain_db) override {
    if (voice >= 0 && voice < VoiceId(voice_gain_db.size())) voice_gain_db[voice] = gain_db;
  }
  // Recorded without a range check, so stops of unknown voices are listed too.
  void stop_voice(VoiceId voice) override { stops.push_back(voice); }
  void set_master_gain_db(float gain_db) override { master_gain_db = gain_db; }
  void set_master_mute(bool muted) override { master_muted = muted; }
  void set_paused(bool p) override { paused = p; }

  // The file name without folder and extension of a recorded play ("step" for audio/step.wav).
  static std::string stem(const Play& p) { return p.stem(); }

  std::vector<std::string> loaded;
  std::vector<float> voice_gain_db;
  std::vector<Play> plays;
  std::vector<VoiceId> stops;
  float master_gain_db = 0.0f;
  bool master_muted = false;
  bool paused = false;
};

}  // namespace eng
