// The sounds the build writes: two runs of sfxgen give the same bytes, and the ambient track's
// pages, rewritten with a fixed serial, still read back whole.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>
#include <string>

#include "../tools/sfxgen/ambient.h"
#include "../tools/sfxgen/ogg_serial.h"
#include "temp_dir.h"

namespace sfxgen_test {
namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

bool run_sfxgen(const fs::path& out) {
  const std::string cmd = std::string("'") + QARM_SFXGEN + "' '" + out.string() + "'";
  const int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

TEST(Sfxgen, TwoRunsWriteTheSameBytes) {
  TempDir a("sfx-a"), b("sfx-b");
  ASSERT_TRUE(run_sfxgen(a.path()));
  ASSERT_TRUE(run_sfxgen(b.path()));
  const std::set<std::string> names = names_in(a.path());
  EXPECT_EQ(names, names_in(b.path()));
  EXPECT_EQ(names.size(), 13u);  // twelve effects and the ambient track
  for (const std::string& n : names) {
    const std::string first = read_text(a / n);
    EXPECT_FALSE(first.empty()) << n;
    EXPECT_TRUE(first == read_text(b / n)) << n << " differs between two runs";
  }

  // libogg drops a page whose checksum is wrong, so a track that reads back to its full length
  // has every page's checksum right after the serial was changed.
  SF_INFO info{};
  SNDFILE* f = sf_open((a / "ambient.ogg").c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  int serial = 0;
  sf_command(f, SFC_GET_OGG_STREAM_SERIALNO, &serial, sizeof(serial));
  EXPECT_EQ(static_cast<std::uint32_t>(serial), sfx::OGG_SERIAL);
  std::vector<float> frames(4096 * 2);
  sf_count_t total = 0;
  for (sf_count_t n; (n = sf_readf_float(f, frames.data(), 4096)) > 0;) total += n;
  sf_close(f);
  EXPECT_EQ(total, sf_count_t(sfx::AMBIENT_SECONDS * sfx::AMBIENT_RATE));
}

// One page: the header, one segment of three bytes, the body.
std::string page() {
  std::string p = "OggS";
  p += std::string(22, '\0');
  p += '\x01';
  p += '\x03';
  p += "abc";
  return p;
}

TEST(OggSerial, RewritesWholePagesAndRefusesTheRest) {
  std::string two = page() + page();
  ASSERT_TRUE(sfx::set_ogg_serial(two, 0x01020304u));
  EXPECT_EQ(two.substr(14, 4), std::string("\x04\x03\x02\x01"));
  EXPECT_EQ(two.substr(page().size() + 14, 4), std::string("\x04\x03\x02\x01"));
  EXPECT_NE(two.substr(22, 4), std::string(4, '\0'));  // a checksum was written
  EXPECT_EQ(two.substr(22, 4), two.substr(page().size() + 22, 4));

  const std::string p = page();
  for (const std::string& bad : {std::string(), p.substr(0, p.size() - 1), p.substr(0, 20),
                                 p + "junk", "Oggx" + p.substr(4)}) {
    std::string bytes = bad;
    EXPECT_FALSE(sfx::set_ogg_serial(bytes, 7)) << bad.size() << " bytes";
    EXPECT_EQ(bytes, bad);
  }
}

}  // namespace
}  // namespace sfxgen_test
