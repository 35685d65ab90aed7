#pragma once
// The game's services as a program makes them before its first session, in a sandbox: a fresh
// data dir that the platform points at, a stub file for every effect (the recording device only
// checks that a file exists), the sound bank on a recording device, and Game over them. Fixtures
// derive from it beside ::testing::Test.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/recording_device.h"
#include "engine/platform/files.h"
#include "game/audio/sfx.h"
#include "game/state/game.h"
#include "temp_dir.h"

class GameSandbox {
 public:
  explicit GameSandbox(std::string_view tag = "game")
      : root_(tag), data_dir_(root_ / "data"), audio_dir_(root_ / "audio") {
    std::filesystem::create_directories(data_dir_);
    std::filesystem::create_directories(audio_dir_);
    for (std::string_view name : game::Sfx::NAMES)
      std::ofstream(audio_dir_ / (std::string(name) + ".wav")) << "RIFF";
    eng::platform::set_data_dir(data_dir_);
    sfx_ = std::make_unique<game::Sfx>(device_, audio_dir_);
    game_ = std::make_unique<game::Game>(*sfx_);
  }
  ~GameSandbox() {
    game_.reset();  // before the folder goes
    sfx_.reset();
  }
  GameSandbox(const GameSandbox&) = delete;
  GameSandbox& operator=(const GameSandbox&) = delete;

  const std::filesystem::path& data_dir() const { return data_dir_; }
  const std::filesystem::path& audio_dir() const { return audio_dir_; }

  // Game made anew over the same data dir, as when the program starts again.
  void remake_game() {
    game_.reset();
    game_ = std::make_unique<game::Game>(*sfx_);
  }

  // The sounds played since the last call, as "name pitch dB".
  std::vector<std::string> take_sounds() {
    std::vector<std::string> out;
    for (; seen_ < device_.plays.size(); ++seen_) {
      const eng::RecordingAudioDevice::Play& p = device_.plays[seen_];
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s %.2f %.1f", eng::RecordingAudioDevice::stem(p).c_str(),
                    double(p.pitch), double(p.gain_db));
      out.emplace_back(buf);
    }
    return out;
  }
  // The same, the names alone.
  std::vector<std::string> take_sound_names() {
    std::vector<std::string> out;
    for (; seen_ < device_.plays.size(); ++seen_)
      out.push_back(eng::RecordingAudioDevice::stem(device_.plays[seen_]));
    return out;
  }

 protected:
  eng::RecordingAudioDevice device_;
  std::unique_ptr<game::Sfx> sfx_;
  std::unique_ptr<game::Game> game_;

 private:
  TempDir root_;
  std::filesystem::path data_dir_, audio_dir_;
  std::size_t seen_ = 0;
};
