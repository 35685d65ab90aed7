// Links every web library of the prefix and exercises the parts that run headless under Node.
#include <SDL.h>
#include <AL/alc.h>
#include <btBulletCollisionCommon.h>
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec3.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Runs one group of checks per library, each comparing a result with a value known beforehand. A
// failed check raises this shared counter and the run goes on, so one run can report several
// failures; main turns the total into the exit status. The sound group has the most parts:
// libsndfile reads and writes through callbacks over a MemFile, first on a hand-built WAV, then on
// an Ogg stream it encodes and decodes itself.
int failures = 0;

// Only counts and returns, so a caller that needs the checked handle must test it again before
// using it, as smokeSound does.
void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "smoke: %s failed\n", what);
    ++failures;
  }
}

// A growable in-memory file for libsndfile's virtual I/O.
struct MemFile {
  // libsndfile gets a bare pointer to this struct, so it must outlive the SNDFILE opened on it.
  // Reading and writing share the one position.
  std::vector<unsigned char> bytes;
  sf_count_t pos = 0;
};

sf_count_t memLength(void* user) { return static_cast<sf_count_t>(static_cast<MemFile*>(user)->bytes.size()); }
sf_count_t memTell(void* user) { return static_cast<MemFile*>(user)->pos; }
sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemFile*>(user);
  // Whatever is neither SEEK_SET nor SEEK_CUR counts from the end: with 56 bytes, offset -12 then
  // lands on 44.
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : memLength(user);
  f->pos = base + offset;
  return f->pos;
}
sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemFile*>(user);
  sf_count_t left = memLength(user) - f->pos;
  // Clamps to what is left: at position 50 of 56, a request for 10 gives 6. At or past the end it
  // gives 0, which ends the reading.
  sf_count_t n = count < left ? count : (left > 0 ? left : 0);
  std::memcpy(ptr, f->bytes.data() + f->pos, static_cast<size_t>(n));
  f->pos += n;
  return n;
}
sf_count_t memWrite(const void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemFile*>(user);
  // Grows only when the write passes the end, so a write after seeking back overwrites bytes in
  // place and keeps the length.
  if (f->pos + count > memLength(user)) f->bytes.resize(static_cast<size_t>(f->pos + count));
  std::memcpy(f->bytes.data() + f->pos, ptr, static_cast<size_t>(count));
  f->pos += count;
  return count;
}
// Filled by position, so the order must stay that of SF_VIRTUAL_IO: length, seek, read, write,
// tell.
SF_VIRTUAL_IO memIo{memLength, memSeek, memRead, memWrite, memTell};

void putLe(std::vector<unsigned char>& out, unsigned value, int bytes) {
  // Lowest byte first whatever the host's byte order: 22050 (0x5622) in 4 bytes becomes 22 56 00
  // 00.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A mono 16-bit WAV file written by hand, so the reader is checked against known bytes.
MemFile tinyWav(const std::vector<short>& samples) {
  MemFile f;
  auto& b = f.bytes;
  unsigned data = static_cast<unsigned>(samples.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own first 8 bytes: six samples make 12 data bytes, so 48 is
  // written for a file of 56.
  putLe(b, 36 + data, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  putLe(b, 16, 4);
  putLe(b, 1, 2);          // PCM
  putLe(b, 1, 2);          // mono
  putLe(b, 22050, 4);      // rate
  putLe(b, 22050 * 2, 4);  // byte rate
  putLe(b, 2, 2);          // block align
  putLe(b, 16, 2);         // bits
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  putLe(b, data, 4);
  for (short s : samples) putLe(b, static_cast<unsigned short>(s), 2);
  return f;
}

void smokeSdl() {
  SDL_version v;
  SDL_GetVersion(&v);
  check(v.major == 2, "SDL_GetVersion");
  // No subsystem is asked for, so no display or sound device is needed.
  check(SDL_Init(0) == 0, "SDL_Init");
  SDL_Quit();
}

void smokeText() {
  FT_Library ft = nullptr;
  check(FT_Init_FreeType(&ft) == 0, "FT_Init_FreeType");
  FT_Int major = 0, minor = 0, patch = 0;
  if (ft) FT_Library_Version(ft, &major, &minor, &patch);
  check(major == 2, "FT_Library_Version");
  if (ft) FT_Done_FreeType(ft);

  // HarfBuzz must have been built with FreeType for the game's fonts.
  volatile auto fromFace = &hb_ft_font_create_referenced;
  // The pointer is volatile, so the comparison stays in the program and the link must find the
  // function.
  check(fromFace != nullptr, "hb_ft_font_create_referenced");
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, "\xd9\x82\xd8\xb1\xd9\x85", -1, 0, -1);  // Arabic letters
  hb_buffer_guess_segment_properties(buffer);
  check(hb_buffer_get_direction(buffer) == HB_DIRECTION_RTL, "hb_buffer_guess_segment_properties");
  // Six UTF-8 bytes, two to a letter, make three entries; nothing has been shaped yet, so none
  // have merged.
  check(hb_buffer_get_length(buffer) == 3, "hb_buffer_add_utf8");
  hb_buffer_destroy(buffer);

  check(fribidi_get_bidi_type(0x0627) == FRIBIDI_TYPE_AL, "fribidi_get_bidi_type (alef)");
  check(fribidi_get_bidi_type('a') == FRIBIDI_TYPE_LTR, "fribidi_get_bidi_type (latin)");
}

void smokeBullet() {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &config);
  btSphereShape sphere(1.0f);
  btCollisionObject ball;
  ball.setCollisionShape(&sphere);
  world.addCollisionObject(&ball);
  world.updateAabbs();

  btVector3 from(0, 0, 5), to(0, 0, -5);
  btCollisionWorld::ClosestRayResultCallback hit(from, to);
  world.rayTest(from, to, hit);
  // The ray runs from z = 5 to z = -5 through a sphere of radius 1 at the origin, so it first
  // touches at z = 1.
  check(hit.hasHit() && std::fabs(hit.m_hitPointWorld.z() - 1.0f) < 1e-3f, "btCollisionWorld::rayTest");
  // The ball is declared after the world and so destroyed before it; it must leave the world
  // first.
  world.removeCollisionObject(&ball);
}

void smokeSound() {
  std::vector<short> samples{0, 1000, -1000, 32767, -32768, 7};
  MemFile wav = tinyWav(samples);
  SF_INFO info{};
  SNDFILE* in = sf_open_virtual(&memIo, SFM_READ, &info, &wav);
  check(in != nullptr, "sf_open_virtual (WAV)");
  if (in) {
    std::vector<short> back(samples.size());
    check(info.samplerate == 22050 && info.channels == 1, "WAV header");
    // The read has to stand left of the &&: it fills back before the comparison looks at it. In
    // mono, a frame is one sample.
    check(sf_readf_short(in, back.data(), static_cast<sf_count_t>(back.size())) ==
              static_cast<sf_count_t>(samples.size()) && back == samples, "sf_readf_short");
    sf_close(in);
  }

  // Ogg Vorbis round trip: the game's ambient loops are Ogg.
  const int rate = 22050, frames = rate / 4;
  std::vector<float> tone(frames);
  for (int i = 0; i < frames; ++i) tone[i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * i / rate);
  MemFile ogg;
  SF_INFO out{};
  out.samplerate = rate;
  out.channels = 1;
  out.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* enc = sf_open_virtual(&memIo, SFM_WRITE, &out, &ogg);
  check(enc != nullptr, "sf_open_virtual (Ogg Vorbis, write)");
  if (!enc) return;
  sf_writef_float(enc, tone.data(), frames);
  // Closing finishes the Ogg stream, so it must come before the bytes are read back.
  sf_close(enc);
  // Writing left the position at the end; the decoder has to start from the first byte.
  ogg.pos = 0;
  SF_INFO readInfo{};
  SNDFILE* dec = sf_open_virtual(&memIo, SFM_READ, &readInfo, &ogg);
  check(dec != nullptr, "sf_open_virtual (Ogg Vorbis, read)");
  if (!dec) return;
  std::vector<float> back(frames);
  sf_count_t got = sf_readf_float(dec, back.data(), frames);
  sf_close(dec);
  double err = 0;
  for (sf_count_t i = 0; i < got; ++i) err += std::fabs(back[i] - tone[i]);
  // Vorbis is lossy, so the mean error is bounded rather than zero. Silence would fail, since the
  // tone's mean magnitude is about 0.32. The error sums only the frames received, so the count is
  // checked too.
  check(got == frames && err / frames < 0.05, "Ogg Vorbis decode");
}

void smokeRest() {
  // With exceptions turned off here, bad input gives a discarded value, which the check tests
  // before indexing.
  auto doc = nlohmann::json::parse(R"({"house": 3, "doors": [true, false]})", nullptr, false);
  check(!doc.is_discarded() && doc["house"] == 3 && doc["doors"].size() == 2, "nlohmann::json::parse");

  glm::vec3 up = glm::normalize(glm::cross(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)));
  glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0));
  // X cross Z is -Y, hence -1; a camera at z = 5 moves the world by -5 along its own z.
  check(up.y == -1.0f && std::fabs(view[3][2] + 5.0f) < 1e-6f, "glm");

  unsigned char pixel[4] = {255, 0, 0, 255};
  std::vector<unsigned char> png;
  stbi_write_png_to_func(
      [](void* user, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(user);
        // Appends, so the PNG comes out whole even if it is delivered in several pieces.
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
      },
      &png, 1, 1, 4, pixel, 4);
  // The size test comes first, which keeps the indexing in bounds when nothing was written.
  check(png.size() > 8 && png[1] == 'P' && png[2] == 'N' && png[3] == 'G', "stbi_write_png_to_func");

  // Node has no Web Audio: OpenAL links, and finding no device is the expected answer here.
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device) alcCloseDevice(device);
}

}  // namespace

int main() {
  smokeSdl();
  smokeText();
  smokeBullet();
  smokeSound();
  smokeRest();
  if (failures) return 1;
  std::puts("web libraries: smoke ok");
  return 0;
}
