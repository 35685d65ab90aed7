#include "engine/audio/internal/sound_file.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

struct SndFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

// Frames read per call: small enough to stay in cache, large enough to keep the calls few.
constexpr sf_count_t CHUNK_FRAMES = 4096;

// libsndfile reads every format as floats where 16-bit sample s is s / 32768, so this gives
// 16-bit sources back exactly; anything beyond full scale is clamped rather than wrapped.
std::int16_t to_pcm16(float x) {
  const long s = std::lrint(double(x) * 32768.0);
  return std::int16_t(std::clamp(s, -32768L, 32767L));
}

// An open sound file with its descriptor, both closed when it goes.
struct OpenSound {
  int fd = -1;
  SndFilePtr file;
  SF_INFO info{};
  OpenSound() = default;
  OpenSound(const OpenSound&) = delete;
  OpenSound& operator=(const OpenSound&) = delete;
  ~OpenSound() {
    file.reset();
    if (fd >= 0) ::close(fd);
  }
};

// Only a regular file is read: a pipe or a device at the path would block the start-up in
// open() or in the first read, so it is opened without waiting and refused.
bool open_sound(const std::filesystem::path& path, OpenSound& s) {
  s.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (s.fd < 0) return false;
  struct stat st {};
  if (::fstat(s.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  ::fcntl(s.fd, F_SETFL, ::fcntl(s.fd, F_GETFL) & ~O_NONBLOCK);
  s.file.reset(sf_open_fd(s.fd, SFM_READ, &s.info, SF_FALSE));
  return s.file && s.info.channels > 0 && s.info.samplerate > 0;
}

}  // namespace

bool probe_sound_file(const std::filesystem::path& path) {
  OpenSound s;
  if (!open_sound(path, s)) return false;
  if (s.info.frames > 0 && std::size_t(s.info.frames) > MAX_SOUND_FRAMES) return false;
  std::vector<float> chunk(std::size_t(CHUNK_FRAMES) * std::size_t(s.info.channels));
  const sf_count_t got = sf_readf_float(s.file.get(), chunk.data(), CHUNK_FRAMES);
  return got > 0 && sf_error(s.file.get()) == SF_ERR_NO_ERROR;
}

bool decode_sound_file(const std::filesystem::path& path, PcmSound& out) {
  out = PcmSound{};
  OpenSound opened;
  if (!open_sound(path, opened)) return false;
  const SF_INFO& info = opened.info;
  SNDFILE* const file = opened.file.get();

  const int channels = info.channels;
  PcmSound sound;
  sound.channels = channels <= 2 ? channels : 1;  // more channels are averaged into one
  sound.sample_rate = info.samplerate;
  if (info.frames > 0 && std::size_t(info.frames) <= MAX_SOUND_FRAMES)
    sound.samples.reserve(std::size_t(info.frames) * std::size_t(sound.channels));

  std::vector<float> chunk(std::size_t(CHUNK_FRAMES) * std::size_t(channels));
  std::size_t total = 0;
  for (;;) {
    const sf_count_t got = sf_readf_float(file, chunk.data(), CHUNK_FRAMES);
    if (got <= 0) break;
    total += std::size_t(got);
    if (total > MAX_SOUND_FRAMES) return false;
    const std::size_t values = std::size_t(got) * std::size_t(channels);
    if (channels <= 2) {
      for (std::size_t i = 0; i < values; ++i) sound.samples.push_back(to_pcm16(chunk[i]));
    } else {
      for (std::size_t i = 0; i < values; i += std::size_t(channels)) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) sum += chunk[i + std::size_t(c)];
        sound.samples.push_back(to_pcm16(sum / float(channels)));
      }
    }
  }
  if (sf_error(file) != SF_ERR_NO_ERROR || total == 0) return false;
  out = std::move(sound);
  return true;
}

}  // namespace eng
