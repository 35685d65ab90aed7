#pragma once
// Sfx: the game's sound bank. Twelve named effects on six voices in rotation, and the music voice
// that loops the ambient track. Lives for the whole run.
#include <array>
#include <filesystem>
#include <string_view>

#include "engine/audio/audio_device.h"

namespace game {

class Sfx {
 public:
  static constexpr std::array<std::string_view, 12> NAMES = {
      "step", "jump", "land",  "pickup", "correct", "wrong",
      "door", "key",  "click", "unlock", "water",   "levelup"};
  static constexpr int VOICES = 6;
  static constexpr float MUSIC_DB = -13.0f;

  // Loads audio_dir/<name>.wav for every name that exists and starts audio_dir/ambient.ogg.
  Sfx(eng::AudioDevice& device, const std::filesystem::path& audio_dir);

  // Plays the named effect once on the next voice; a name without a loaded sound does nothing.
  void play(std::string_view name, float pitch = 1.0f, float vol_db = 0.0f);
  void set_music_volume(float db);

  // The master output, reached by Game::apply_settings.
  void set_master_gain_db(float db);
  void set_master_mute(bool muted);

  bool has_stream(std::string_view name) const;
  eng::VoiceId music_voice() const { return music_; }
  const std::array<eng::VoiceId, VOICES>& players() const { return players_; }

 private:
  eng::AudioDevice& device_;
  std::array<eng::SoundId, NAMES.size()> streams_{};  // -1 where the file was missing
  std::array<eng::VoiceId, VOICES> players_{};
  eng::VoiceId music_ = -1;
  unsigned next_ = 0;  // kept modulo VOICES, so it never overflows
};

}  // namespace game
