#pragma once
// The audio output over OpenAL Soft: one AL buffer per decoded sound, one AL source per voice,
// the master gain on the listener. Sources are listener-relative with no distance attenuation:
// sounds here are not placed in space.
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/audio/audio_device.h"
#include "engine/audio/internal/sound_file.h"

namespace eng {

// An OpenAL object name (a buffer or a source), deleted when its owner goes.
template <void (*Delete)(ALsizei, const ALuint*)>
class AlName {
 public:
  AlName() = default;
  explicit AlName(ALuint id) : id_(id) {}
  AlName(AlName&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  AlName& operator=(AlName&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = other.id_;
      other.id_ = 0;
    }
    return *this;
  }
  AlName(const AlName&) = delete;
  AlName& operator=(const AlName&) = delete;
  ~AlName() { reset(); }

  ALuint id() const { return id_; }

 private:
  void reset() {
    if (id_ != 0) Delete(1, &id_);
    id_ = 0;
  }
  ALuint id_ = 0;  // OpenAL never hands out 0 for a buffer or a source
};

using AlBuffer = AlName<alDeleteBuffers>;
using AlSource = AlName<alDeleteSources>;

class OpenAlAudioDevice final : public AudioDevice {
 public:
  struct CloseDevice {
    void operator()(ALCdevice* device) const;
  };
  struct DestroyContext {
    void operator()(ALCcontext* context) const;
  };
  using DevicePtr = std::unique_ptr<ALCdevice, CloseDevice>;
  using ContextPtr = std::unique_ptr<ALCcontext, DestroyContext>;

 private:
  struct Token {  // only open() makes devices
    explicit Token() = default;
  };

 public:
  // The default output device with a context on it; null when either fails. Prints nothing.
  [[nodiscard]] static std::unique_ptr<OpenAlAudioDevice> open();
  OpenAlAudioDevice(Token, DevicePtr device, ContextPtr context);
  ~OpenAlAudioDevice() override;

  // Checks the file's header and first frames now and decodes the rest on a thread of its own;
  // a voice told to play it meanwhile starts once it is in (see update()).
  [[nodiscard]] SoundId load_sound(const std::filesystem::path& path) override;
  void update() override;
  [[nodiscard]] VoiceId create_voice() override;
  void play_voice(VoiceId voice, SoundId sound, float pitch, float gain_db, bool loop) override;
  void set_voice_gain_db(VoiceId voice, float gain_db) override;
  void stop_voice(VoiceId voice) override;
  void set_master_gain_db(float gain_db) override;
  void set_master_mute(bool muted) override;
  void set_paused(bool paused) override;

  // What a voice's source holds, read back from OpenAL (for tests and diagnostics).
  struct VoiceState {
    bool playing = false;
    bool looping = false;
    float pitch = 0.0f;
    float gain = 0.0f;  // linear
    SoundId sound = -1;
  };
  // Waits for the sounds still decoding first, so that it reads what will be heard.
  std::optional<VoiceState> voice_state(VoiceId voice);
  float listener_gain() const;  // linear, 0 while muted

 private:
  // Another device may have taken the process-wide current context since the last call.
  bool make_current() const;
  bool has_voice(VoiceId voice) const;
  void apply_listener_gain();
  // Puts in the sounds whose decoding has finished (all of them, waiting, with `wait`) and
  // starts the voices that were waiting for them.
  void collect(bool wait);
  bool put_in(SoundId id, const PcmSound& pcm);
  void start_voice(VoiceId voice, SoundId sound, float pitch, float gain_db, bool loop);
  void forget_waiting(VoiceId voice);

  struct Decoding {
    SoundId sound;
    std::future<PcmSound> pcm;
  };
  struct Waiting {  // a voice told to play a sound still decoding
    VoiceId voice;
    SoundId sound;
    float pitch, gain_db;
    bool loop;
  };
  std::vector<Decoding> decoding_;
  std::vector<Waiting> waiting_;
  std::vector<unsigned> paused_;  // the sources set_paused(true) held, to go on again

  // Declared in this order so that sources go before buffers, and both before their context.
  DevicePtr device_;
  ContextPtr context_;
  std::vector<AlBuffer> buffers_;
  std::vector<AlSource> sources_;
  float master_gain_ = 1.0f;
  bool muted_ = false;
};

}  // namespace eng
