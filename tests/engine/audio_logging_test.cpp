// The logging device: everything reaches the device behind it, and what was heard is listed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/logging_device.h"
#include "engine/audio/recording_device.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The tests wrap out_ in a LoggingAudioDevice of their own, then compare two records of the same
// calls: what out_ received and what take_plays() hands back. Since the log is local to a test
// body, it is gone before out_ is.
class LoggingDevice : public ::testing::Test {
 protected:
  fs::path sound(const std::string& name) {
    // The unnamed stream closes at the end of this statement, so the file is on disk before its
    // path is handed out.
    std::ofstream(dir_ / name) << "a recording device only asks that the file exists";
    return dir_ / name;
  }
  std::vector<std::string> stems(const std::vector<eng::SoundPlay>& plays) {
    std::vector<std::string> out;
    for (const auto& p : plays) out.push_back(p.stem());
    return out;
  }

  TempDir temp_{"audio_log"};
  // Initialised from temp_, so it must stay declared after it.
  const fs::path dir_ = temp_.path();
  eng::RecordingAudioDevice out_;
};

TEST_F(LoggingDevice, ForwardsEveryCallAndListsWhatWasHeardOnce) {
  eng::LoggingAudioDevice log(out_);
  const eng::SoundId step = log.load_sound(sound("step.wav"));
  const eng::SoundId jump = log.load_sound(sound("jump.wav"));
  EXPECT_EQ(log.load_sound(dir_ / "missing.wav"), -1);
  const eng::VoiceId voice = log.create_voice();
  log.play_voice(voice, step, 0.9f, -12.0f, false);
  log.play_voice(voice, jump, 1.1f, -6.0f, true);
  log.play_voice(voice, 99, 1.0f, 0.0f, false);  // no sound of the device: nothing to hear
  log.set_voice_gain_db(voice, -20.0f);
  log.stop_voice(voice);
  log.set_master_gain_db(-3.0f);
  log.set_master_mute(true);

  // Three plays were asked for; the one with sound 99 leaves no entry.
  ASSERT_EQ(out_.plays.size(), 2u);
  EXPECT_EQ(out_.voice_gain_db[std::size_t(voice)], -20.0f);
  EXPECT_EQ(out_.stops, std::vector<eng::VoiceId>{voice});
  EXPECT_EQ(out_.master_gain_db, -3.0f);
  EXPECT_TRUE(out_.master_muted);

  const std::vector<eng::SoundPlay> heard = log.take_plays();
  EXPECT_EQ(stems(heard), (std::vector<std::string>{"step", "jump"}));
  EXPECT_EQ(heard[1].voice, voice);
  EXPECT_EQ(heard[1].pitch, 1.1f);
  // The list keeps the gain given when the play began: the later set_voice_gain_db to -20 shows in
  // out_ but not here.
  EXPECT_EQ(heard[1].gain_db, -6.0f);
  EXPECT_TRUE(heard[1].loop);
  EXPECT_TRUE(log.take_plays().empty());  // each play is reported once
}

TEST_F(LoggingDevice, KeepsOnlyTheNewestPlaysNobodyTook) {
  eng::LoggingAudioDevice log(out_, 2);
  const eng::SoundId a = log.load_sound(sound("a.wav"));
  const eng::SoundId b = log.load_sound(sound("b.wav"));
  const eng::SoundId c = log.load_sound(sound("c.wav"));
  const eng::VoiceId voice = log.create_voice();
  // With room for two and no take_plays() in between, the third play pushes out the first: a, b
  // becomes b, c.
  for (eng::SoundId s : {a, b, c}) log.play_voice(voice, s, 1.0f, 0.0f, false);
  EXPECT_EQ(out_.plays.size(), 3u);  // every one was played
  EXPECT_EQ(stems(log.take_plays()), (std::vector<std::string>{"b", "c"}));
}

}  // namespace
