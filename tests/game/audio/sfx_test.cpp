// Sfx, the sound bank: six voices in rotation, silent names, the music voice and its loop.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/recording_device.h"
#include "game/audio/sfx.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using game::Sfx;

// A tenth of a second of tone, a real WAV that any device could decode.
void write_wav(const fs::path& path) {
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << path;
  std::vector<short> samples(2205);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = short(8000.0 * std::sin(double(i) * 0.1));
  sf_writef_short(file, samples.data(), sf_count_t(samples.size()));
  sf_close(file);
}

class SfxBank : public ::testing::Test {
 protected:
  void TearDown() override { sfx_.reset(); }

  // Writes every effect except those in `missing`, and the ambient track when asked; then starts
  // the bank on the recording device.
  void start(std::vector<std::string_view> missing = {}, bool ambient = false) {
    for (std::string_view name : Sfx::NAMES)
      if (std::find(missing.begin(), missing.end(), name) == missing.end())
        write_wav(dir_ / (std::string(name) + ".wav"));
    // The recording device only needs the file to exist.
    if (ambient) write_wav(dir_ / "ambient.ogg");
    sfx_ = std::make_unique<Sfx>(device_, dir_);
  }

  // The plays the effects made, leaving out the music voice's.
  std::vector<eng::RecordingAudioDevice::Play> effect_plays() const {
    std::vector<eng::RecordingAudioDevice::Play> out;
    for (const auto& p : device_.plays)
      if (p.voice != sfx_->music_voice()) out.push_back(p);
    return out;
  }

  TempDir temp_{"sfx"};
  const fs::path dir_ = temp_.path();
  eng::RecordingAudioDevice device_;
  std::unique_ptr<Sfx> sfx_;
};

TEST_F(SfxBank, SixVoicesTakeTurnsAndTheSeventhPlayCutsTheFirst) {
  start();
  const auto& players = sfx_->players();
  for (std::size_t i = 0; i < players.size(); ++i) {
    EXPECT_NE(players[i], sfx_->music_voice());
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(players[i], players[j]);
  }
  const char* names[] = {"step", "jump", "land", "pickup", "correct", "wrong", "door", "key"};
  for (const char* name : names) sfx_->play(name);

  const auto plays = effect_plays();
  ASSERT_EQ(plays.size(), std::size(names));
  for (std::size_t i = 0; i < plays.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(plays[i].voice, players[i % Sfx::VOICES]);
    EXPECT_EQ(eng::RecordingAudioDevice::stem(plays[i]), names[i]);
    EXPECT_FALSE(plays[i].loop);
  }
}

TEST_F(SfxBank, ANameWithoutASoundLeavesTheRotationWhereItWas) {
  start({"door"});
  sfx_->play("step");
  // Missing file, names outside the list, and near misses of real names: nothing plays.
  for (const char* silent : {"door", "", "STEP", "step.wav", "ambient", "footstep"})
    sfx_->play(silent, 1.0f, 0.0f);
  sfx_->play("jump");

  const auto plays = effect_plays();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[1].voice, sfx_->players()[1]);  // the voice the silent calls would have taken
  EXPECT_EQ(eng::RecordingAudioDevice::stem(plays[1]), "jump");
}

TEST_F(SfxBank, WithoutTheDoorFileEveryOtherSoundStillPlays) {
  start({"door"});
  for (std::string_view name : Sfx::NAMES) {
    EXPECT_EQ(sfx_->has_stream(name), name != "door") << name;
    sfx_->play(name);
  }
  std::vector<std::string> heard;
  for (const auto& p : effect_plays()) heard.push_back(eng::RecordingAudioDevice::stem(p));
  std::vector<std::string> expected;
  for (std::string_view name : Sfx::NAMES)
    if (name != "door") expected.emplace_back(name);
  EXPECT_EQ(heard, expected);
}

TEST_F(SfxBank, TheAmbientTrackLoopsOnTheMusicVoiceWhenItExists) {
  for (bool ambient : {false, true}) {
    SCOPED_TRACE(ambient ? "with ambient.ogg" : "without ambient.ogg");
    sfx_.reset();
    device_ = eng::RecordingAudioDevice{};
    start({}, ambient);
    const eng::VoiceId music = sfx_->music_voice();
    ASSERT_GE(music, 0);
    EXPECT_FLOAT_EQ(device_.voice_gain_db[std::size_t(music)], Sfx::MUSIC_DB);
    // Only the start-up may have played anything.
    ASSERT_EQ(device_.plays.size(), ambient ? 1u : 0u);
    if (ambient) {
      const auto& p = device_.plays[0];
      EXPECT_EQ(p.voice, music);
      EXPECT_EQ(eng::RecordingAudioDevice::stem(p), "ambient");
      EXPECT_TRUE(p.loop);
      EXPECT_FLOAT_EQ(p.gain_db, -13.0f);
      EXPECT_FLOAT_EQ(p.pitch, 1.0f);
    }
    sfx_->set_music_volume(-20.0f);
    EXPECT_FLOAT_EQ(device_.voice_gain_db[std::size_t(music)], -20.0f);
  }
}

TEST_F(SfxBank, PitchAndVolumeReachTheVoice) {
  start();
  struct Case {
    const char* name;
    float pitch, vol_db;
  };
  const Case cases[] = {{"click", 1.2f, -6.0f},
                        {"wrong", 0.7f, -4.0f},
                        {"step", 0.85f, -12.0f},
                        {"click", 1.15f, -8.0f}};
  for (const Case& c : cases) sfx_->play(c.name, c.pitch, c.vol_db);
  sfx_->play("levelup");  // the defaults: unchanged rate, unchanged volume

  const auto plays = effect_plays();
  ASSERT_EQ(plays.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FLOAT_EQ(plays[i].pitch, cases[i].pitch) << cases[i].name;
    EXPECT_FLOAT_EQ(plays[i].gain_db, cases[i].vol_db) << cases[i].name;
  }
  EXPECT_FLOAT_EQ(plays.back().pitch, 1.0f);
  EXPECT_FLOAT_EQ(plays.back().gain_db, 0.0f);
}

// The generated files (tests run in the build's bin/, beside audio/) on the device the game
// opens: every name finds its file, and a whole run of plays is safe whatever the output.
TEST(SfxAssets, EveryNameLoadsFromTheGeneratedFilesOnTheRealDevice) {
  std::unique_ptr<eng::AudioDevice> device = eng::open_audio_device();
  ASSERT_NE(device, nullptr);
  Sfx sfx(*device, "audio");
  for (std::string_view name : Sfx::NAMES) EXPECT_TRUE(sfx.has_stream(name)) << name;
  for (int round = 0; round < 2; ++round)
    for (std::string_view name : Sfx::NAMES) sfx.play(name, 1.0f, -30.0f);
  sfx.set_master_mute(true);
  sfx.set_master_gain_db(-6.0f);
  sfx.set_master_mute(false);
}

}  // namespace
