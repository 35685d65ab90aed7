// The audio back end: decoding sound files, the device the game opens (OpenAL Soft or the silent
// stand-in), and the sound files the build generates.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/internal/openal_device.h"
#include "engine/audio/internal/sound_file.h"
#include "engine/audio/silent_device.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Writes `frames` frames of `channels` channels; sample(frame, channel) gives each value in -1..1.
bool write_sound(const fs::path& path, int format, int rate, int channels, int frames,
                 const std::function<double(int, int)>& sample) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  std::vector<double> data(std::size_t(frames) * std::size_t(channels));
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) data[std::size_t(f * channels + c)] = sample(f, c);
  const sf_count_t written = sf_writef_double(file, data.data(), frames);
  return sf_close(file) == 0 && written == frames;
}

class AudioFiles : public ::testing::Test {
 protected:
  // A short mono 16-bit WAV of a quiet tone.
  fs::path tone_wav(const std::string& name, int frames = 2205) {
    const fs::path path = dir_ / name;
    EXPECT_TRUE(write_sound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, frames,
                            [](int f, int) { return 0.25 * std::sin(f * 0.1); }));
    return path;
  }
  fs::path text_file(const std::string& name) {
    std::ofstream(dir_ / name) << "this is not a sound";
    return dir_ / name;
  }

  TempDir temp_{"audio"};
  const fs::path dir_ = temp_.path();
};

// --- decoding ---------------------------------------------------------------------------------

using SoundFile = AudioFiles;

TEST_F(SoundFile, DecodesWavIntoFramesOfItsRateAndChannels) {
  struct Case {
    int channels, rate, frames;
    int expect_channels;
  };
  // More than two channels are mixed down to one.
  for (const Case& c : {Case{1, 22050, 1000, 1}, Case{2, 44100, 777, 2}, Case{4, 48000, 300, 1}}) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels");
    const fs::path path = dir_ / "in.wav";
    // Channel k of frame f holds (f + 100 k) / 32768: every value comes back exactly.
    ASSERT_TRUE(write_sound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.rate, c.channels, c.frames,
                            [](int f, int ch) { return (f + 100 * ch) / 32768.0; }));
    eng::PcmSound pcm;
    ASSERT_TRUE(eng::decode_sound_file(path, pcm));
    EXPECT_EQ(pcm.channels, c.expect_channels);
    EXPECT_EQ(pcm.sample_rate, c.rate);
    ASSERT_EQ(pcm.frames(), std::size_t(c.frames));
    const int last = c.frames - 1;
    if (c.channels == 4) {
      EXPECT_EQ(pcm.samples[std::size_t(last)], last + 150);  // the mean of the four channels
    } else {
      EXPECT_EQ(pcm.samples[std::size_t(last * c.channels)], last);
      EXPECT_EQ(pcm.samples.back(), last + 100 * (c.channels - 1));
    }
  }
}

TEST_F(SoundFile, ClampsFloatSamplesBeyondFullScale) {
  const fs::path path = dir_ / "loud.wav";
  ASSERT_TRUE(write_sound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1, 3,
                          [](int f, int) { return f == 0 ? 1.5 : (f == 1 ? -1.5 : 0.5); }));
  eng::PcmSound pcm;
  ASSERT_TRUE(eng::decode_sound_file(path, pcm));
  ASSERT_EQ(pcm.frames(), 3u);
  EXPECT_EQ(pcm.samples[0], 32767);  // not wrapped round to a negative value
  EXPECT_EQ(pcm.samples[1], -32768);
  EXPECT_NEAR(pcm.samples[2], 16384, 1);
}

TEST_F(SoundFile, DecodesVorbisToExactlyTheFramesWritten) {
  // A loop only joins up when nothing is padded onto its end.
  const fs::path path = dir_ / "loop.ogg";
  const int frames = 27000;
  ASSERT_TRUE(write_sound(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 2, frames,
                          [](int f, int c) { return 0.5 * std::sin(f * (c ? 0.05 : 0.03)); }));
  eng::PcmSound pcm;
  ASSERT_TRUE(eng::decode_sound_file(path, pcm));
  EXPECT_EQ(pcm.channels, 2);
  EXPECT_EQ(pcm.sample_rate, 22050);
  EXPECT_EQ(pcm.frames(), std::size_t(frames));
  const auto [lo, hi] = std::minmax_element(pcm.samples.begin(), pcm.samples.end());
  EXPECT_NEAR(*hi / 32768.0, 0.5, 0.05);
  EXPECT_NEAR(*lo / 32768.0, -0.5, 0.05);
}

TEST_F(SoundFile, RefusesWhatIsNoSound) {
  const fs::path empty = dir_ / "empty.wav";
  ASSERT_TRUE(write_sound(empty, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 0,
                          [](int, int) { return 0.0; }));
  // A WAV cut off inside its header.
  const fs::path whole = tone_wav("whole.wav");
  const fs::path cut = dir_ / "cut.wav";
  fs::copy_file(whole, cut);
  fs::resize_file(cut, 20);
  // A pipe at a sound's path, which would block the start-up in open() were it opened to wait.
  const fs::path pipe = dir_ / "pipe.wav";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  for (const fs::path& path :
       {dir_ / "missing.wav", text_file("text.wav"), empty, cut, dir_, pipe}) {
    SCOPED_TRACE(path.filename().string());
    eng::PcmSound pcm;
    pcm.channels = 1;
    pcm.samples = {1, 2, 3};
    EXPECT_FALSE(eng::decode_sound_file(path, pcm));
    EXPECT_TRUE(pcm.samples.empty());
    EXPECT_EQ(pcm.frames(), 0u);
  }
}

// --- the devices ------------------------------------------------------------------------------

using AudioOutput = AudioFiles;

// Every call of the interface, with good and bad arguments; none may crash or print.
void exercise(eng::AudioDevice& device, const fs::path& wav, const fs::path& junk) {
  EXPECT_EQ(device.load_sound(wav.parent_path() / "missing.wav"), -1);
  EXPECT_EQ(device.load_sound(junk), -1);
  const eng::SoundId sound = device.load_sound(wav);
  EXPECT_GE(sound, 0);
  std::vector<eng::VoiceId> voices;
  for (int i = 0; i < 7; ++i) voices.push_back(device.create_voice());
  for (eng::VoiceId v : voices) EXPECT_GE(v, 0);
  for (eng::VoiceId v : voices) device.play_voice(v, sound, 1.0f, 0.0f, v == voices.back());
  device.play_voice(voices[0], sound, 0.5f, -60.0f, false);  // restarts a playing voice
  for (eng::VoiceId v : {-1, 1000}) {
    device.play_voice(v, sound, 1.0f, 0.0f, false);
    device.set_voice_gain_db(v, -3.0f);
    device.stop_voice(v);
  }
  device.play_voice(voices[1], -1, 1.0f, 0.0f, false);
  device.play_voice(voices[1], 1000, 1.0f, 0.0f, false);
  device.play_voice(voices[2], sound, NAN, NAN, false);
  device.play_voice(voices[3], sound, -2.0f, INFINITY, false);
  device.set_voice_gain_db(voices.back(), -13.0f);
  device.set_master_gain_db(-6.0f);
  device.set_master_mute(true);
  device.set_master_gain_db(-3.0f);
  device.set_master_mute(false);
  device.stop_voice(voices[0]);
  device.stop_voice(voices[0]);
}

TEST_F(AudioOutput, SilentDeviceKeepsTheLoadingContract) {
  eng::SilentAudioDevice device;
  exercise(device, tone_wav("tone.wav"), text_file("junk.wav"));
  EXPECT_EQ(device.load_sound(tone_wav("second.wav")), 1);
}

// OpenAL Soft's own null output mixes in the background like a sound card that nobody hears. It
// is chosen through the environment when the library first starts, so these tests come before the
// one of the default device; when OpenAL has started earlier in the process without it (or the
// whole binary runs on a machine with no sound card), there may be no device here to test.
std::unique_ptr<eng::OpenAlAudioDevice> open_null_output() {
  const bool set_here = ::getenv("ALSOFT_DRIVERS") == nullptr;
  if (set_here) ::setenv("ALSOFT_DRIVERS", "null", 1);
  auto device = eng::OpenAlAudioDevice::open();
  if (set_here) ::unsetenv("ALSOFT_DRIVERS");
  return device;
}

TEST_F(AudioOutput, OpenAlVoicesCarryTheirSoundPitchGainAndLoop) {
  auto device = open_null_output();
  if (!device) GTEST_SKIP() << "OpenAL started earlier in this process with no output";
  const eng::SoundId a = device->load_sound(tone_wav("a.wav", 44100));
  const eng::SoundId b = device->load_sound(tone_wav("b.wav", 44100));
  const eng::VoiceId voice = device->create_voice();
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ASSERT_GE(voice, 0);

  device->play_voice(voice, a, 1.25f, -6.0206f, true);
  auto state = device->voice_state(voice);
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->playing);
  EXPECT_TRUE(state->looping);
  EXPECT_EQ(state->sound, a);
  EXPECT_FLOAT_EQ(state->pitch, 1.25f);
  EXPECT_NEAR(state->gain, 0.5f, 1e-4);

  // A new sound on a playing voice replaces the old one at once.
  device->play_voice(voice, b, 1.0f, -20.0f, false);
  state = device->voice_state(voice);
  EXPECT_TRUE(state->playing);
  EXPECT_FALSE(state->looping);
  EXPECT_EQ(state->sound, b);
  EXPECT_NEAR(state->gain, 0.1f, 1e-4);

  device->set_voice_gain_db(voice, 0.0f);
  EXPECT_NEAR(device->voice_state(voice)->gain, 1.0f, 1e-4);
  device->stop_voice(voice);
  EXPECT_FALSE(device->voice_state(voice)->playing);
  EXPECT_FALSE(device->voice_state(-1));
  EXPECT_FALSE(device->voice_state(voice + 1));

  // Pitch factors OpenAL would refuse become the nearest it takes.
  struct PitchCase {
    float given, kept;
  };
  for (const PitchCase& c :
       {PitchCase{0.85f, 0.85f}, PitchCase{0.0f, 0.01f}, PitchCase{-1.0f, 0.01f},
        PitchCase{NAN, 1.0f}, PitchCase{99.0f, 16.0f}}) {
    device->play_voice(voice, a, c.given, 0.0f, false);
    EXPECT_FLOAT_EQ(device->voice_state(voice)->pitch, c.kept) << "pitch " << c.given;
  }
}

TEST_F(AudioOutput, OpenAlMuteRemembersTheMasterGain) {
  auto device = open_null_output();
  if (!device) GTEST_SKIP() << "OpenAL started earlier in this process with no output";
  EXPECT_FLOAT_EQ(device->listener_gain(), 1.0f);
  device->set_master_gain_db(-6.0206f);
  EXPECT_NEAR(device->listener_gain(), 0.5f, 1e-4);
  device->set_master_mute(true);
  EXPECT_EQ(device->listener_gain(), 0.0f);
  device->set_master_gain_db(-12.0412f);  // changed while muted: heard once unmuted
  EXPECT_EQ(device->listener_gain(), 0.0f);
  device->set_master_mute(false);
  EXPECT_NEAR(device->listener_gain(), 0.25f, 1e-4);
}

TEST_F(AudioOutput, TwoOpenAlDevicesKeepTheirOwnVoices) {
  auto first = open_null_output();
  if (!first) GTEST_SKIP() << "OpenAL started earlier in this process with no output";
  const fs::path wav = tone_wav("tone.wav", 44100);
  const eng::SoundId sound = first->load_sound(wav);
  const eng::VoiceId voice = first->create_voice();
  first->play_voice(voice, sound, 1.5f, 0.0f, true);
  {
    // The second device makes its own context current; the first must take its own back.
    auto second = open_null_output();
    ASSERT_NE(second, nullptr);
    const eng::VoiceId other = second->create_voice();
    second->play_voice(other, second->load_sound(wav), 0.5f, 0.0f, false);
    EXPECT_FLOAT_EQ(first->voice_state(voice)->pitch, 1.5f);
    EXPECT_FLOAT_EQ(second->voice_state(other)->pitch, 0.5f);
  }
  first->set_voice_gain_db(voice, -20.0f);
  const auto state = first->voice_state(voice);
  EXPECT_TRUE(state->playing);
  EXPECT_NEAR(state->gain, 0.1f, 1e-4);
}

// Sounds are decoded in the background: a voice told to play one meanwhile starts once it is
// in, unless it was stopped or given another sound first; a loaded sound goes on at once. Timing
// does not matter: decoded already or not, the voices end up the same.
TEST_F(AudioOutput, OpenAlVoicesToldToPlayASoundStillDecodingStartOnceItIsIn) {
  auto device = open_null_output();
  if (!device) GTEST_SKIP() << "OpenAL started earlier in this process with no output";
  const eng::SoundId shorter = device->load_sound(tone_wav("short.wav"));
  ASSERT_TRUE(device->voice_state(device->create_voice()));  // waits: `shorter` is in
  const eng::SoundId longer = device->load_sound(tone_wav("long.wav", 44100 * 20));
  ASSERT_GE(longer, 0);
  EXPECT_EQ(device->load_sound(text_file("junk.wav")), -1) << "refused at once, not later";
  const eng::VoiceId waits = device->create_voice(), stopped = device->create_voice(),
                     replaced = device->create_voice();
  device->play_voice(waits, longer, 1.25f, 0.0f, true);
  device->set_voice_gain_db(waits, -6.0206f);
  device->play_voice(stopped, longer, 1.0f, 0.0f, true);
  device->stop_voice(stopped);
  device->play_voice(replaced, longer, 1.0f, 0.0f, true);
  device->play_voice(replaced, shorter, 1.0f, 0.0f, true);
  device->update();

  const auto w = device->voice_state(waits);
  EXPECT_TRUE(w->playing);
  EXPECT_EQ(w->sound, longer);
  EXPECT_FLOAT_EQ(w->pitch, 1.25f);
  EXPECT_NEAR(w->gain, 0.5f, 1e-4) << "the gain set while it waited";
  EXPECT_FALSE(device->voice_state(stopped)->playing);
  EXPECT_EQ(device->voice_state(replaced)->sound, shorter);
}

TEST_F(AudioOutput, OpenedDeviceTakesEveryCallWithoutPrinting) {
  const fs::path wav = tone_wav("tone.wav");
  const fs::path junk = text_file("junk.wav");
  // Whether this machine has a sound output or not, the game gets a working device.
  testing::internal::CaptureStderr();
  {
    std::unique_ptr<eng::AudioDevice> device = eng::open_audio_device();
    EXPECT_NE(device, nullptr);
    if (device) {
      const bool openal = dynamic_cast<eng::OpenAlAudioDevice*>(device.get()) != nullptr;
      RecordProperty("device", openal ? "openal" : "silent");
      exercise(*device, wav, junk);
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// --- the generated sounds (tests run in the build's bin/, beside audio/) ----------------------

struct Stats {
  double peak = 0.0, rms = 0.0, mean = 0.0;  // as fractions of full scale
};

Stats stats_of(const eng::PcmSound& pcm, int channel, std::size_t from, std::size_t count) {
  Stats s;
  for (std::size_t f = from; f < from + count; ++f) {
    const double x = pcm.samples[f * std::size_t(pcm.channels) + std::size_t(channel)] / 32768.0;
    s.peak = std::max(s.peak, std::fabs(x));
    s.rms += x * x;
    s.mean += x;
  }
  s.rms = std::sqrt(s.rms / double(count));
  s.mean /= double(count);
  return s;
}

TEST(GeneratedSounds, EveryEffectIsCleanAndAsLongAsItsMoment) {
  struct Case {
    const char* name;
    double min_s, max_s;
  };
  const Case cases[] = {{"step", 0.1, 0.4},    {"jump", 0.15, 0.5},   {"land", 0.15, 0.6},
                        {"pickup", 0.3, 1.2},  {"correct", 0.5, 1.5}, {"wrong", 0.25, 0.8},
                        {"door", 1.0, 2.0},    {"key", 0.3, 1.2},     {"click", 0.01, 0.15},
                        {"unlock", 0.15, 0.6}, {"water", 0.4, 1.5},   {"levelup", 0.8, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::PcmSound pcm;
    ASSERT_TRUE(eng::decode_sound_file(fs::path("audio") / (std::string(c.name) + ".wav"), pcm))
        << "run from the build's bin/ after building the audio target";
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_TRUE(pcm.sample_rate == 44100 || pcm.sample_rate == 22050) << pcm.sample_rate;
    const double seconds = double(pcm.frames()) / pcm.sample_rate;
    EXPECT_GE(seconds, c.min_s);
    EXPECT_LE(seconds, c.max_s);
    const Stats s = stats_of(pcm, 0, 0, pcm.frames());
    EXPECT_LT(s.peak, 0.891);  // below -1 dBFS: nothing clips, even after resampling
    EXPECT_GT(s.rms, 0.01);    // and there is something to hear
    EXPECT_LT(std::fabs(s.mean), 0.002);
    // It starts and ends at rest, so it neither clicks in nor clicks off.
    EXPECT_LT(std::abs(pcm.samples.front()), 330);
    EXPECT_LT(std::abs(pcm.samples.back()), 330);
  }
}

TEST(GeneratedSounds, AmbientLoopJoinsItsEndToItsStart) {
  eng::PcmSound pcm;
  ASSERT_TRUE(eng::decode_sound_file("audio/ambient.ogg", pcm))
      << "run from the build's bin/ after building the audio target";
  const std::size_t n = pcm.frames();
  const double seconds = double(n) / pcm.sample_rate;
  EXPECT_GE(seconds, 30.0);
  EXPECT_LE(seconds, 60.0);
  const std::size_t window = std::size_t(pcm.sample_rate / 4);
  for (int c = 0; c < pcm.channels; ++c) {
    SCOPED_TRACE(testing::Message() << "channel " << c);
    auto at = [&](std::size_t f) {
      return int(pcm.samples[f * std::size_t(pcm.channels) + std::size_t(c)]);
    };
    const Stats whole = stats_of(pcm, c, 0, n);
    EXPECT_LT(whole.peak, 1.0 - 1.0 / 32768.0);
    EXPECT_LT(std::fabs(whole.mean), 0.002);
    // The step across the seam is no bigger than the steps between neighbours usually are.
    std::vector<int> steps;
    for (std::size_t f = 1; f < n; ++f) steps.push_back(std::abs(at(f) - at(f - 1)));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 9 / 10, steps.end());
    EXPECT_LE(std::abs(at(0) - at(n - 1)), steps[steps.size() * 9 / 10]);
    // Nor does the wind jump in strength there: the quarter second on either side matches.
    const double before = stats_of(pcm, c, n - window, window).rms;
    const double after = stats_of(pcm, c, 0, window).rms;
    EXPECT_NEAR(20.0 * std::log10(after / before), 0.0, 2.5);
  }
}

}  // namespace
