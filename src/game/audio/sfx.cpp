/*
 * Resolves effect names to loaded sounds and plays them on a fixed set of device voices. The
 * constructor does the loading and creates the voices up front, so play only looks up an index and
 * starts a voice. NAMES and streams_ share that index, so their order must match.
 */
#include "game/audio/sfx.h"

#include <string>

namespace game {

Sfx::Sfx(eng::AudioDevice& device, const std::filesystem::path& audio_dir) : device_(device) {
  for (std::size_t i = 0; i < NAMES.size(); ++i) {
    const auto path = audio_dir / (std::string(NAMES[i]) + ".wav");
    streams_[i] = device_.load_sound(path);  // a missing file leaves -1: that name stays silent
  }
  for (auto& voice : players_) voice = device_.create_voice();
  music_ = device_.create_voice();
  device_.set_voice_gain_db(music_, MUSIC_DB);
  const eng::SoundId ambient = device_.load_sound(audio_dir / "ambient.ogg");
  if (ambient >= 0) device_.play_voice(music_, ambient, 1.0f, MUSIC_DB, /*loop=*/true);
}

static int name_index(std::string_view name) {
  for (std::size_t i = 0; i < Sfx::NAMES.size(); ++i)
    if (Sfx::NAMES[i] == name) return int(i);
  return -1;
}

bool Sfx::has_stream(std::string_view name) const {
  const int i = name_index(name);
  // The index is tested first: an unknown name gives -1, which must not reach streams_.
  return i >= 0 && streams_[i] >= 0;
}

void Sfx::play(std::string_view name, float pitch, float vol_db) {
  const int i = name_index(name);
  if (i < 0 || streams_[i] < 0) return;  // the rotation does not advance for a silent name
  const eng::VoiceId voice = players_[next_];
  // Slot 5 wraps to 0, so the seventh played effect takes the first voice again, without asking
  // whether it has finished.
  next_ = (next_ + 1) % VOICES;
  device_.play_voice(voice, streams_[i], pitch, vol_db, /*loop=*/false);
}

void Sfx::set_music_volume(float db) {
  if (music_ >= 0) device_.set_voice_gain_db(music_, db);
}

void Sfx::set_master_gain_db(float db) { device_.set_master_gain_db(db); }
void Sfx::set_master_mute(bool muted) { device_.set_master_mute(muted); }

}  // namespace game
