#include "app/data_paths.h"

#include <SDL.h>

#include <cstdio>
#include <system_error>

#include "engine/platform/files.h"
#include "game/assets.h"

namespace app {
namespace {

bool holds_font(const std::filesystem::path& dir) {
  std::error_code ec;
  return std::filesystem::is_regular_file(dir / game::FONT_FILE, ec);
}

// SDL's idea of the folder holding the running program (links resolved), or the working
// directory's when it has none.
std::filesystem::path program_dir() {
  char* p = SDL_GetBasePath();
  if (!p) {
    std::error_code ec;
    return std::filesystem::current_path(ec);
  }
  std::filesystem::path dir(p);
  SDL_free(p);
  return dir;
}

}  // namespace

std::optional<std::filesystem::path> find_data_dir(const std::filesystem::path& program_dir) {
  if (program_dir.empty()) return std::nullopt;
  if (holds_font(program_dir)) return program_dir;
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
  eng::platform::set_asset_dir(*found);
  return true;
}

}  // namespace app
