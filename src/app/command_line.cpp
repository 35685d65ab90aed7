/*
 * Turns the program's arguments into a CommandLine and, where they ask for text or make no sense,
 * prints and settles the exit status. Parsing itself prints nothing: it records an action and, for
 * a bad line, a reason. handle_command_line then acts on that record, so the parser can be called
 * on plain strings.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

constexpr int MIN_SIDE = 320, MAX_SIDE = 16384;

// Accepts plain digits only, so signs, spaces and an empty string fail. Five characters at most
// keep the value within 99999, which strtol cannot overflow; the range check then drops 00319 and
// 16385. `out` is written only on success.
bool parse_side(const std::string& s, int& out) {
  if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const long v = std::strtol(s.c_str(), nullptr, 10);
  if (v < MIN_SIDE || v > MAX_SIDE) return false;
  out = int(v);
  return true;
}

// Splits at the first x: "1280x720" gives 1280 and 720, while "1280x" fails on its empty second
// half and "1x2x3" on the x left in it. `w` may already be set when the height fails.
bool parse_size(const std::string& s, int& w, int& h) {
  const auto x = s.find('x');
  return x != std::string::npos && parse_side(s.substr(0, x), w) && parse_side(s.substr(x + 1), h);
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine c;
  auto fail = [&c](std::string why) {
    c.action = CommandLine::Action::Usage;
    c.error = std::move(why);
    return c;
  };
  // Remembers that a size was given, since width and height hold defaults either way.
  bool windowed = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help and version end the parse at once, so later words go unchecked, but a bad word before
    // them still wins.
    if (a == "--help" || a == "-h") {
      c.action = CommandLine::Action::Help;
      return c;
    } else if (a == "--version") {
      c.action = CommandLine::Action::Version;
      return c;
    } else if (a == "--fullscreen") {
      c.fullscreen = true;
    } else if (a == "--data-dir" || a == "--windowed") {
      if (i + 1 >= args.size()) return fail("missing value after " + a);
      const std::string& v = args[++i];
      if (a == "--data-dir") {
        if (v.empty()) return fail("--data-dir takes a folder");
        c.data_dir = v;
      } else {
        if (!parse_size(v, c.width, c.height))
          return fail("--windowed takes WxH, each side " + std::to_string(MIN_SIDE) + " to " +
                      std::to_string(MAX_SIDE) + ", e.g. 1280x720");
        windowed = true;
      }
    } else {
      return fail("unknown option " + a);
    }
  }
  // Tested after the loop so that the two options clash in either order.
  if (windowed && c.fullscreen) return fail("--fullscreen and --windowed exclude each other");
  return c;
}

std::string usage_text() {
  return "usage: qarmandis [--help] [--version] [--data-dir DIR] [--fullscreen | --windowed WxH]\n"
         "  --help          this text\n"
         "  --version       the game's version\n"
         "  --data-dir DIR  keep the save and the settings in DIR\n"
         "  --fullscreen    start in desktop fullscreen (F11 or Alt+Enter toggles it)\n"
         "  --windowed WxH  start in a window of W x H points (1280x720 unless told)\n";
}

std::string version_text(const std::string& version) { return "qarmandis " + version + "\n"; }

int handle_command_line(int argc, char** argv, const std::string& version, CommandLine& out) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  out = parse_command_line(args);
  switch (out.action) {
    case CommandLine::Action::Run:
      // Negative, so it cannot be mistaken for an exit status; main() goes on only below zero.
      return -1;
    case CommandLine::Action::Help:
      std::fputs(usage_text().c_str(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::fputs(version_text(version).c_str(), stdout);
      return 0;
    case CommandLine::Action::Usage:
      std::fprintf(stderr, "qarmandis: %s\n%s", out.error.c_str(), usage_text().c_str());
      return 2;
  }
  return 2;
}

}  // namespace app
