/*
 * Finds the folder with the game's fonts at start-up, and words the messages about data and saves
 * that go to standard error. use_data_dir takes the program's folder, has find_data_dir choose
 * between the two candidates, tests the faces there and only then sets the asset directory. The
 * other two functions change nothing: they read the state that the platform layer and the game's
 * save code hold, and put it into a sentence for the player.
 */
#include "app/data_paths.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/platform/files.h"
#include "engine/text/font.h"
#include "game/assets.h"
#include "game/state/files.h"

namespace app {
namespace {

// Follows links and wants a regular file, so a folder of that name does not count. With the error
// code, an unreadable path reads as false instead of throwing.
bool holds_font(const std::filesystem::path& dir) {
  std::error_code ec;
  return std::filesystem::is_regular_file(dir / game::FONT_FILE, ec);
}

// SDL's idea of the folder holding the running program (links resolved), or the working
// directory's when it has none.
std::filesystem::path program_dir() {
  char* p = SDL_GetBasePath();
  // SDL gives null when it cannot tell. If the working directory cannot be read either, the path
  // comes back empty, which find_data_dir turns down.
  if (!p) {
    std::error_code ec;
    return std::filesystem::current_path(ec);
  }
  std::filesystem::path dir(p);
  // The string belongs to the caller and must go back through SDL's own free; `dir` has its copy
  // by now.
  SDL_free(p);
  return dir;
}

}  // namespace

std::optional<std::filesystem::path> find_data_dir(const std::filesystem::path& program_dir) {
  // An empty path joined with the relative folder would be looked up from the working directory.
  if (program_dir.empty()) return std::nullopt;
  if (holds_font(program_dir)) return program_dir;
  // Folds the ".." as text, without touching the disk: /opt/game/bin/ becomes
  // /opt/game/share/qarmandis.
  const std::filesystem::path installed = (program_dir / INSTALLED_DATA_DIR).lexically_normal();
  if (holds_font(installed)) return installed;
  return std::nullopt;
}

bool use_data_dir(const char* program) {
  const std::filesystem::path dir = program_dir();
  const std::optional<std::filesystem::path> found = find_data_dir(dir);
  if (!found) {
    const std::filesystem::path installed = (dir / INSTALLED_DATA_DIR).lexically_normal();
    std::fprintf(stderr,
                 "%s: cannot find the game's font %s: looked beside the program in %s and in %s; "
                 "reinstall the game or run it from its build folder\n",
                 program, game::FONT_FILE, dir.string().c_str(), installed.string().c_str());
    return false;
  }
  // Loaded before it is trusted: a damaged face would give a game of blank buttons. The bold
  // face is checked where it ships; without it bold is drawn synthetic.
  const std::u32string_view must_draw = game::FONT_MUST_DRAW;
  for (const char* file : {game::FONT_FILE, game::BOLD_FONT_FILE}) {
    const std::filesystem::path path = *found / file;
    std::error_code ec;
    // Looks at the link itself, so a bold face that is a dangling link counts as there and is
    // tested, not skipped as absent.
    const bool there = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    if (file == game::BOLD_FONT_FILE && !there) continue;
    const std::string why = eng::font_file_problem(path, must_draw);
    if (why.empty()) continue;
    std::fprintf(stderr, "%s: the game's font %s cannot be used: %s; reinstall the game\n", program,
                 path.string().c_str(), why.c_str());
    return false;
  }
  // Reached only when every face present has passed; a refusal leaves the asset directory as it
  // was.
  eng::platform::set_asset_dir(*found);
  return true;
}

void tell_data_dir_state(const char* program) {
  using eng::platform::DataDirAccess;
  const std::string& why = eng::platform::data_dir_problem();
  switch (eng::platform::data_dir_access()) {
    case DataDirAccess::Busy:
      std::fprintf(stderr, "%s: the game is already running on %s; nothing will be saved\n",
                   program, eng::platform::data_dir().c_str());
      break;
    case DataDirAccess::Missing:
      std::fprintf(stderr, "%s: cannot make the data folder (%s); nothing will be saved\n", program,
                   why.c_str());
      break;
    case DataDirAccess::Unlocked:
      std::fprintf(stderr, "%s: cannot lock the data folder (%s); nothing will be saved\n", program,
                   why.c_str());
      break;
    case DataDirAccess::Open:
      // An open folder can still fail in two ways. The write problem is told first, and only one
      // line is printed.
      if (!eng::platform::data_dir_writable())
        std::fprintf(stderr, "%s: cannot write to the data folder (%s); nothing will be saved\n",
                     program, why.c_str());
      else if (!game::saves_can_be_written())
        std::fprintf(stderr,
                     "%s: a folder stands at %s, which no save can replace; nothing will be "
                     "saved\n",
                     program, game::save_path().c_str());
      break;
  }
}

void tell_failed_save(const char* program) {
  const std::filesystem::path path = game::save_path();
  const std::string& problem = eng::platform::last_write_problem();
  // The missing folder comes first because without a path no write error would explain the
  // failure; the general wording serves when no reason was recorded.
  const std::string why = path.empty()      ? "there is no data folder"
                          : problem.empty() ? "it could not be written"
                                            : problem;
  std::fprintf(stderr,
               "%s: the game could not be saved to %s (%s); the play since the last save "
               "is lost\n",
               program, path.empty() ? "its data folder" : path.c_str(), why.c_str());
}

}  // namespace app
