// sfxgen: writes the game's sound effects (<dir>/<name>.wav) and its ambient loop
// (<dir>/ambient.ogg). Run by the build; the same build always writes the same files.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sndfile.h>

#include "ambient.h"
#include "effects.h"
#include "ogg_serial.h"

namespace {

struct SndFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

// Writes interleaved frames; false when the file cannot be written whole.
bool write_sound(const std::filesystem::path& path, int format, int rate, int channels,
                 const std::vector<float>& interleaved, double vorbis_quality = 0.0) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SndFilePtr file(sf_open(path.c_str(), SFM_WRITE, &info));
  if (!file) return false;
  if (vorbis_quality > 0.0)
    sf_command(file.get(), SFC_SET_VBR_ENCODING_QUALITY, &vorbis_quality, sizeof(double));
  sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // In small pieces: the Vorbis encoder shifts its whole pending input along for every block it
  // takes out, so one huge write costs time quadratic in its length.
  constexpr sf_count_t CHUNK = 4096;
  const sf_count_t frames = sf_count_t(interleaved.size()) / channels;
  for (sf_count_t at = 0; at < frames; at += CHUNK) {
    const sf_count_t n = std::min(CHUNK, frames - at);
    if (sf_writef_float(file.get(), interleaved.data() + at * channels, n) != n) return false;
  }
  return true;
}

struct Effect {
  const char* name;
  sfx::Buffer (*make)();
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sfxgen <output dir>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);

  const Effect effects[] = {
      {"step", sfx::step},     {"jump", sfx::jump},       {"land", sfx::land},
      {"pickup", sfx::pickup}, {"correct", sfx::correct}, {"wrong", sfx::wrong},
      {"door", sfx::door},     {"key", sfx::key},         {"click", sfx::click},
      {"unlock", sfx::unlock}, {"water", sfx::water},     {"levelup", sfx::levelup}};
  for (const Effect& e : effects) {
    const auto path = dir / (std::string(e.name) + ".wav");
    if (!write_sound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, sfx::RATE, 1, e.make())) {
      std::fprintf(stderr, "sfxgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }

  const sfx::Stereo wind = sfx::ambient();
  std::vector<float> interleaved(wind.left.size() * 2);
  for (std::size_t i = 0; i < wind.left.size(); ++i) {
    interleaved[2 * i] = wind.left[i];
    interleaved[2 * i + 1] = wind.right[i];
  }
  const auto path = dir / "ambient.ogg";
  if (!write_sound(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, sfx::AMBIENT_RATE, 2, interleaved,
                   0.4) ||
      !sfx::set_ogg_serial(path, sfx::OGG_SERIAL)) {
    std::fprintf(stderr, "sfxgen: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
