/*
 * Turns sound and voice ids, which are indexes into the buffer and source lists, into OpenAL
 * calls. Loading reserves a slot and hands the decoding to a background job that touches no OpenAL
 * state; the calling thread later uploads the samples in collect(), reached from update(),
 * play_voice() or voice_state(). A play request for a sound still decoding is parked in the
 * waiting list and started by that same collect(). Nearly every entry point first makes this
 * device's context current, because OpenAL calls act on whichever context is current.
 */
#include "engine/audio/internal/openal_device.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#if __has_include(<unistd.h>)
#include <fcntl.h>
#include <unistd.h>
#define QARM_HAVE_POSIX_FDS 1
#endif

#include "engine/audio/internal/sound_file.h"
#include "engine/core/parallel.h"

namespace eng {

namespace {

// While alive, whatever is written to stderr goes nowhere. The sound libraries under OpenAL
// (ALSA among them) print their own complaints when a machine has no sound card; the program stays
// quiet instead.
class QuietStderr {
 public:
  QuietStderr() {
#ifdef QARM_HAVE_POSIX_FDS
    // Text buffered before the switch still belongs on the real stderr, so it is flushed first.
    std::fflush(stderr);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // When a step here fails, saved_ stays -1 and the destructor restores nothing.
    if (null_fd < 0) return;
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ >= 0) ::dup2(null_fd, STDERR_FILENO);
    ::close(null_fd);
#endif
  }
  ~QuietStderr() {
#ifdef QARM_HAVE_POSIX_FDS
    if (saved_ < 0) return;
    // Flushed while stderr still points at /dev/null, so text buffered meanwhile is dropped
    // instead of appearing after the restore.
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
#endif
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// Each 20 dB is a factor of ten: 0 gives 1, -20 gives 0.1, +20 gives 10. The cap of 16 is reached
// just above 24 dB, and NaN becomes silence.
float db_to_gain(float db) {
  if (std::isnan(db)) return 0.0f;
  return std::fmin(std::pow(10.0f, db / 20.0f), 16.0f);
}

// OpenAL refuses negative pitch and mixes nothing useful at extreme rates.
float safe_pitch(float pitch) {
  if (!std::isfinite(pitch)) return 1.0f;
  return std::fmin(std::fmax(pitch, 0.01f), 16.0f);
}

}  // namespace

void OpenAlAudioDevice::CloseDevice::operator()(ALCdevice* device) const {
  QuietStderr quiet;
  alcCloseDevice(device);
}

void OpenAlAudioDevice::DestroyContext::operator()(ALCcontext* context) const {
  // A context must not be current when it is destroyed; another device's current context is left
  // alone.
  if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
}

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::open() {
#ifdef QARM_HAVE_POSIX_FDS
  // Keeps OpenAL Soft's own log quiet unless someone asked for it.
  setenv("ALSOFT_LOGLEVEL", "0", /*overwrite=*/0);
#endif
  QuietStderr quiet;
  DevicePtr device(alcOpenDevice(nullptr));
  if (!device) return nullptr;
  ContextPtr context(alcCreateContext(device.get(), nullptr));
  // On this return the context goes before the device, since locals are destroyed in reverse
  // order.
  if (!context || alcMakeContextCurrent(context.get()) != ALC_TRUE) return nullptr;
  // The distance model is state of the context, so it can only be set once the context is current.
  alDistanceModel(AL_NONE);
  return std::make_unique<OpenAlAudioDevice>(Token{}, std::move(device), std::move(context));
}

OpenAlAudioDevice::OpenAlAudioDevice(Token, DevicePtr device, ContextPtr context)
    : device_(std::move(device)), context_(std::move(context)) {}

OpenAlAudioDevice::~OpenAlAudioDevice() {
  make_current();  // the sources and buffers below are deleted in this device's context
}

// The context is switched only when another one is current, so repeated calls cost just a query.
bool OpenAlAudioDevice::make_current() const {
  return alcGetCurrentContext() == context_.get() ||
         alcMakeContextCurrent(context_.get()) == ALC_TRUE;
}

bool OpenAlAudioDevice::has_voice(VoiceId voice) const {
  return voice >= 0 && voice < VoiceId(sources_.size());
}

SoundId OpenAlAudioDevice::load_sound(const std::filesystem::path& path) {
  if (!probe_sound_file(path) || !make_current()) return -1;
  const SoundId id = SoundId(buffers_.size());
  // The slot is taken now so that the id stays right in whatever order the decoding jobs finish.
  buffers_.emplace_back();  // no AL buffer until the sound is decoded
  // The path is captured by value because the job can outlive this call.
  auto decode = [path] {
    PcmSound pcm;
    (void)decode_sound_file(path, pcm);  // empty when it fails after all: the sound stays mute
    return pcm;
  };
  if (std::future<PcmSound> pcm = start_async(decode); pcm.valid())
    decoding_.push_back({id, std::move(pcm)});
  else
    (void)put_in(id, decode());  // no thread to be had: decoded here
  return id;
}

// Uploads samples into the slot reserved by load_sound(). On failure the slot keeps name 0, which
// play_voice() reads as not playable. The size check guards the cast to ALsizei; the longest
// stereo sound the decoder accepts, 2^26 frames of 4 bytes, is 2^28 bytes and fits.
bool OpenAlAudioDevice::put_in(SoundId id, const PcmSound& pcm) {
  const std::size_t bytes = pcm.samples.size() * sizeof(pcm.samples[0]);
  if (pcm.samples.empty() || bytes > std::size_t(0x7fffffff) || !make_current()) return false;
  // Clears any older error, so that the checks below report only on the calls made here.
  alGetError();
  ALuint name = 0;
  alGenBuffers(1, &name);
  if (alGetError() != AL_NO_ERROR) return false;
  // Owned from here on, so a failed upload deletes the buffer on return.
  AlBuffer buffer(name);
  alBufferData(name, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.samples.data(),
               ALsizei(bytes), pcm.sample_rate);
  if (alGetError() != AL_NO_ERROR) return false;
  buffers_[std::size_t(id)] = std::move(buffer);
  return true;
}

void OpenAlAudioDevice::collect(bool wait) {
  for (std::size_t i = 0; i < decoding_.size();) {
    Decoding& d = decoding_[i];
    if (!wait && d.pcm.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      ++i;
      continue;
    }
    // Copied out because the erase below invalidates d.
    const SoundId sound = d.sound;
    const bool ok = put_in(sound, d.pcm.get());
    // The next entry moves into position i, so i is not advanced.
    decoding_.erase(decoding_.begin() + std::ptrdiff_t(i));
    for (std::size_t k = 0; k < waiting_.size();) {
      if (waiting_[k].sound != sound) {
        ++k;
        continue;
      }
      const Waiting w = waiting_[k];
      waiting_.erase(waiting_.begin() + std::ptrdiff_t(k));
      // When the upload failed, the request has still been removed and the voice is simply not
      // started.
      if (ok) start_voice(w.voice, w.sound, w.pitch, w.gain_db, w.loop);
    }
  }
}

void OpenAlAudioDevice::update() {
  if (!decoding_.empty()) collect(false);
}

// Drops a parked play request, so that it cannot start after a newer play or a stop.
void OpenAlAudioDevice::forget_waiting(VoiceId voice) {
  for (std::size_t k = 0; k < waiting_.size();) {
    if (waiting_[k].voice == voice)
      waiting_.erase(waiting_.begin() + std::ptrdiff_t(k));
    else
      ++k;
  }
}

VoiceId OpenAlAudioDevice::create_voice() {
  if (!make_current()) return -1;
  alGetError();
  ALuint id = 0;
  alGenSources(1, &id);
  if (alGetError() != AL_NO_ERROR) return -1;
  AlSource source(id);
  // Heard as it is, wherever the listener stands.
  alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
  // Sources are never removed from the list, so a voice id stays valid as long as the device.
  sources_.push_back(std::move(source));
  return VoiceId(sources_.size() - 1);
}

void OpenAlAudioDevice::play_voice(VoiceId voice, SoundId sound, float pitch, float gain_db,
                                   bool loop) {
  if (!has_voice(voice) || sound < 0 || sound >= SoundId(buffers_.size()) || !make_current())
    return;
  // Collecting first lets a sound that finished since the last frame start right away instead of
  // being parked.
  update();
  forget_waiting(voice);
  // Name 0 means still decoding or failed; only a sound found in decoding_ is parked.
  if (buffers_[std::size_t(sound)].id() == 0) {
    // Still decoding: whatever the voice played stops now, and this starts once it is in.
    for (const Decoding& d : decoding_) {
      if (d.sound != sound) continue;
      alSourceStop(sources_[voice].id());
      waiting_.push_back({voice, sound, pitch, gain_db, loop});
      break;
    }
    return;
  }
  start_voice(voice, sound, pitch, gain_db, loop);
}

void OpenAlAudioDevice::start_voice(VoiceId voice, SoundId sound, float pitch, float gain_db,
                                    bool loop) {
  const ALuint source = sources_[voice].id();
  alSourceStop(source);  // a buffer can only be swapped on a source that is not playing
  alSourcei(source, AL_BUFFER, ALint(buffers_[sound].id()));
  alSourcef(source, AL_PITCH, safe_pitch(pitch));
  alSourcef(source, AL_GAIN, db_to_gain(gain_db));
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(source);
}

void OpenAlAudioDevice::set_voice_gain_db(VoiceId voice, float gain_db) {
  // A parked request carries its own gain, which start_voice() would otherwise apply over this
  // newer one.
  for (Waiting& w : waiting_)
    if (w.voice == voice) w.gain_db = gain_db;
  if (has_voice(voice) && make_current())
    alSourcef(sources_[voice].id(), AL_GAIN, db_to_gain(gain_db));
}

void OpenAlAudioDevice::stop_voice(VoiceId voice) {
  forget_waiting(voice);
  if (has_voice(voice) && make_current()) alSourceStop(sources_[voice].id());
}

void OpenAlAudioDevice::set_master_gain_db(float gain_db) {
  // Kept apart from the mute flag, so unmuting returns to it: -20 dB gives 0.1, muting sends 0,
  // unmuting sends 0.1 again.
  master_gain_ = db_to_gain(gain_db);
  apply_listener_gain();
}

void OpenAlAudioDevice::set_master_mute(bool muted) {
  muted_ = muted;
  apply_listener_gain();
}

void OpenAlAudioDevice::set_paused(bool paused) {
  if (!make_current()) return;
  if (paused) {
    if (!paused_.empty()) return;  // held already
    for (const AlSource& s : sources_) {
      ALint state = 0;
      alGetSourcei(s.id(), AL_SOURCE_STATE, &state);
      // Only playing sources are noted, so resuming does not start voices that were already
      // stopped.
      if (state != AL_PLAYING) continue;
      alSourcePause(s.id());
      paused_.push_back(s.id());
    }
  } else {
    for (unsigned id : paused_) {
      ALint state = 0;
      alGetSourcei(id, AL_SOURCE_STATE, &state);
      if (state == AL_PAUSED) alSourcePlay(id);  // a voice restarted meanwhile is left as it is
    }
    paused_.clear();
  }
}

void OpenAlAudioDevice::apply_listener_gain() {
  if (make_current()) alListenerf(AL_GAIN, muted_ ? 0.0f : master_gain_);
}

std::optional<OpenAlAudioDevice::VoiceState> OpenAlAudioDevice::voice_state(VoiceId voice) {
  // Blocks until every pending decode is done, and may start parked voices before the state is
  // read.
  collect(true);
  if (!has_voice(voice) || !make_current()) return std::nullopt;
  const ALuint source = sources_[voice].id();
  ALint state = 0, looping = 0, buffer = 0;
  VoiceState out;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  alGetSourcei(source, AL_LOOPING, &looping);
  alGetSourcei(source, AL_BUFFER, &buffer);
  alGetSourcef(source, AL_PITCH, &out.pitch);
  alGetSourcef(source, AL_GAIN, &out.gain);
  out.playing = state == AL_PLAYING;
  out.looping = looping == AL_TRUE;
  // Maps the buffer name back to a sound id. Name 0 is skipped because slots without samples carry
  // it too.
  for (std::size_t i = 0; i < buffers_.size(); ++i)
    if (ALint(buffers_[i].id()) == buffer && buffer != 0) out.sound = SoundId(i);
  return out;
}

float OpenAlAudioDevice::listener_gain() const {
  float gain = 0.0f;
  if (make_current()) alGetListenerf(AL_GAIN, &gain);
  return gain;
}

}  // namespace eng
