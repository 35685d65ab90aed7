#pragma once
// The game program's command line:
//   qarmandis [--help] [--version] [--data-dir DIR] [--fullscreen | --windowed WxH]
// --data-dir keeps the save and the settings in DIR instead of the per-user data directory.
#include <filesystem>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
  enum class Action { Run, Help, Version, Usage };
  Action action = Action::Run;
  std::string error;               // with Usage: what was wrong
  std::filesystem::path data_dir;  // empty: the per-user data directory
  bool fullscreen = false;
  int width = 1280, height = 720;  // the window's size when not fullscreen
};

// The words after the program's name.
CommandLine parse_command_line(const std::vector<std::string>& args);
std::string usage_text();
std::string version_text(const std::string& version);

// Parses, and prints for --help (standard output), --version (standard output) and a bad line
// (the reason and the usage, standard error). Returns -1 to go on and run, else the exit status:
// 0 after help or version, 2 after a bad line.
int handle_command_line(int argc, char** argv, const std::string& version, CommandLine& out);

}  // namespace app
