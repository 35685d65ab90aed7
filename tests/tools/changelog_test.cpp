// The package's changelog made from CHANGELOG.md by dist/changelog.cmake: each released section
// an entry, each item a bullet wrapped at 78 columns, the Unreleased section left out, and the
// text kept as written (CMake's lists split at ";" and keep "[...]" whole). dpkg reads it back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace changelog_test {
namespace {

namespace fs = std::filesystem;

int status_of(const std::string& cmd) {
  const int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class Changelog : public ::testing::Test {
 protected:
  // The changelog made from `markdown`; empty with `status` set when the script refused it.
  std::string make(const std::string& markdown, int& status) {
    write_text(dir_ / "CHANGELOG.md", markdown);
    fs::remove(dir_ / "changelog");
    status =
        status_of("'" + std::string(QARM_CMAKE_COMMAND) + "' -DCHANGELOG='" +
                  (dir_ / "CHANGELOG.md").string() + "' -DOUT='" + (dir_ / "changelog").string() +
                  "' '-DPACKAGER=A Packager <a@example.org>' -P '" QARM_SOURCE_DIR
                  "/dist/changelog.cmake' > /dev/null 2>&1");
    return read_text(dir_ / "changelog");
  }
  TempDir dir_{"changelog"};
};

TEST_F(Changelog, EachReleaseAnEntryEachItemABulletAsWritten) {
  int status = -1;
  const std::string out = make(
      "# Changelog\n\nIntro text.\n\n## Unreleased\n\n- not yet\n\n"
      "## 0.2.0 - 2028-02-29\n\n"
      "- semicolons; [brackets] and \"quotes\" stay, and a long item is wrapped under its bullet\n"
      "  where it passes the width, its second line joined to the first and cut again\n"
      "- a second item\n\n"
      "## 0.1.0 - 2026-12-30\n\n- the first\n",
      status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(out,
            "qarmandis (0.2.0) unstable; urgency=medium\n\n"
            "  * semicolons; [brackets] and \"quotes\" stay, and a long item is wrapped under\n"
            "    its bullet where it passes the width, its second line joined to the first\n"
            "    and cut again\n"
            "  * a second item\n\n"
            " -- A Packager <a@example.org>  Tue, 29 Feb 2028 12:00:00 +0000\n\n"
            "qarmandis (0.1.0) unstable; urgency=medium\n\n"
            "  * the first\n\n"
            " -- A Packager <a@example.org>  Wed, 30 Dec 2026 12:00:00 +0000\n");
  // dpkg reads every entry back, the dates included.
  EXPECT_EQ(status_of("dpkg-parsechangelog -l '" + (dir_ / "changelog").string() +
                      "' --all > /dev/null 2>&1"),
            0);
}

TEST_F(Changelog, NoReleasedVersionIsRefused) {
  int status = -1;
  EXPECT_EQ(make("# Changelog\n\n## Unreleased\n\n- not yet\n", status), "");
  EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace changelog_test
