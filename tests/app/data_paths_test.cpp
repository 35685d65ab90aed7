// Where the program finds its data: beside itself, else in ../share/qarmandis from itself.
#include "app/data_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "game/assets.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Each row lays out prefix/bin and prefix/share/qarmandis with a font in neither, one or both,
// then searches from bin. When both hold a font, the folder the search starts from is preferred.
TEST(DataPaths, TheFontDecidesWhichFolderHoldsTheData) {
  enum class Where { Beside, Installed, None };
  struct Case {
    const char* name;
    bool font_beside, font_installed;
    bool font_is_folder;  // the font's name is taken by a folder, in every place it is made
    // The row "neither" sets this without a font, so sounds alone must not make a folder count.
    bool sounds_installed;
    Where want;
  };
  const Case cases[] = {
      {"build tree", true, false, false, false, Where::Beside},
      {"installed", false, true, false, true, Where::Installed},
      {"both: the build tree wins", true, true, false, true, Where::Beside},
      {"neither", false, false, false, true, Where::None},
      {"a folder by the font's name", true, true, true, false, Where::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each row keeps one row's font from answering the next row's search.
    TempDir root("data-paths");
    const fs::path bin = root / "prefix/bin", share = root / "prefix/share/qarmandis";
    fs::create_directories(bin);
    fs::create_directories(share / game::AUDIO_DIR);
    auto put_font = [&](const fs::path& dir) {
      const fs::path font = dir / game::FONT_FILE;
      fs::create_directories(font.parent_path());
      if (c.font_is_folder)
        fs::create_directories(font);
      else
        write_text(font, "not read here");
    };
    if (c.font_beside) put_font(bin);
    if (c.font_installed) put_font(share);
    if (c.sounds_installed) write_text(share / game::AUDIO_DIR / "click.wav", "");

    const std::optional<fs::path> found = app::find_data_dir(bin);
    switch (c.want) {
      case Where::Beside:
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(found);
        EXPECT_TRUE(fs::equivalent(*found, bin));
        break;
      case Where::Installed:
        ASSERT_TRUE(found);
        EXPECT_TRUE(fs::equivalent(*found, share));
        // equivalent() compares the folders themselves and would accept bin/../share/qarmandis, so
        // the spelling is checked separately.
        EXPECT_EQ(found->lexically_normal(), *found) << "no .. left in the path";
        break;
      case Where::None:
        // The message is evaluated only when the check fails, which is when found holds a path to
        // print.
        EXPECT_FALSE(found) << *found;
        break;
    }
  }
  EXPECT_FALSE(app::find_data_dir(fs::path()));
}

}  // namespace
