#pragma once
// Decoding of sound files (WAV, Ogg Vorbis and whatever else libsndfile reads) into 16-bit PCM,
// done whole at load so that playing a sound later never touches the disk.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace eng {

struct PcmSound {
  std::vector<std::int16_t> samples;  // interleaved frames
  int channels = 0;                   // 1 or 2: more channels are mixed down to one
  int sample_rate = 0;                // frames per second

  std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
};

// Longer files are refused rather than decoded into hundreds of megabytes.
inline constexpr std::size_t MAX_SOUND_FRAMES = std::size_t(1) << 26;

// Fills `out` with the whole file; false (and `out` empty) when the file is missing, is not a
// sound libsndfile can read, holds no frames, or is longer than MAX_SOUND_FRAMES.
[[nodiscard]] bool decode_sound_file(const std::filesystem::path& path, PcmSound& out);

// Whether decode_sound_file would take the file, found from its header and its first frames
// without decoding the rest (for a device that plays nothing).
[[nodiscard]] bool probe_sound_file(const std::filesystem::path& path);

}  // namespace eng
