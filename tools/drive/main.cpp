// qarmandis-drive: runs the real game headless from commands on standard input, one a line, for
// tests and for scripting a scenario. Only `state` writes to standard output; a command that
// cannot be done (or a line longer than 1 MiB) writes "error: line N: reason" to standard error
// and ends with status 1; what it echoes is cut to 80 bytes and escaped. SIGTERM, SIGINT and
// SIGHUP save a running game and end it: status 0, or 3 when that save failed. It
// finds the game's data as the game does (beside itself, else ../share/qarmandis), and without
// the font it says so and ends with status 1 before reading a line.
//
//   qarmandis-drive [--data-dir DIR] [--seed N] [--render WxH] [--pixel-ratio R] [--govern]
//                   < script   (--help: every command)
//
// --pixel-ratio makes the window a phone's browser page: R device pixels a CSS pixel. --govern
// lets the frame-rate governor set the render scale of the frames drawn, as the game does.
#include <signal.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/data_paths.h"
#include "engine/core/json.h"
#include "engine/platform/files.h"
#include "engine/ui/touch_event.h"
#include "game/state/files.h"
#include "harness/harness.h"

namespace {

struct Args {
  std::filesystem::path data_dir;
  std::optional<std::uint64_t> seed;
  int width = 0, height = 0;
  float pixel_ratio = 0;
  bool govern = false;
};

constexpr const char* HELP =
    "usage: qarmandis-drive [--data-dir DIR] [--seed N] [--render WxH] [--pixel-ratio R]\n"
    "                       [--govern] < script\n"
    "Runs the game headless from commands on standard input, one a line ('#' starts a comment).\n"
    "Only 'state' writes to standard output; a command that cannot be done (or a line over\n"
    "1 MiB) writes \"error: line N: reason\" to standard error and ends the run with status 1.\n"
    "SIGTERM, SIGINT and SIGHUP save a running game and end the run: status 0, or 3 when that\n"
    "save failed.\n"
    "\n"
    "options:\n"
    "  --help          this text\n"
    "  --data-dir DIR  keep the save and the settings in DIR (else the game's own folder)\n"
    "  --seed N        the world's random seed\n"
    "  --render WxH    draw the frames at W x H pixels, for 'screenshot'\n"
    "  --pixel-ratio R the window is a phone's browser page at R device pixels a CSS pixel\n"
    "  --govern        the frame-rate governor sets the scale of the frames drawn\n"
    "\n"
    "commands:\n"
    "  frames N                    run N frames of 1/60 s\n"
    "  seconds S                   run S seconds of frames\n"
    "  tap X Y                     a finger down and up at (X, Y), then a frame\n"
    "  touch down|move|up F X Y    finger F (0 to 63) at (X, Y)\n"
    "  drag X1 Y1 X2 Y2            a finger from one point to the other in ten moves\n"
    "  press TEXT                  tap the visible button with this text\n"
    "  stick DX DY                 hold the stick at (DX, DY) of its reach, at most 1; 0 0 lifts\n"
    "  look DX DY                  a look drag of (DX, DY) pixels\n"
    "  key NAME down|up            escape enter space e up down left right w a s d shift\n"
    "  pad BUTTON down|up          a b x y back start left_shoulder right_shoulder\n"
    "                              dpad_up dpad_down dpad_left dpad_right\n"
    "  pad_axis AXIS V             left_x left_y right_x right_y trigger_left trigger_right,\n"
    "                              V in -1..1\n"
    "  setting KEY JSON            store, write and apply a setting as the settings screen does\n"
    "  walk_to X Z [run]           walk (or run) to (X, Z) within 60 s\n"
    "  teleport X Y Z [YAW]        put the player there, facing YAW radians\n"
    "  state                       the game's state as one line of JSON\n"
    "  screenshot PATH             the current frame as a PNG (needs --render)\n"
    "  quit                        end the run\n";

int usage(const char* why) {
  std::fprintf(stderr,
               "qarmandis-drive: %s\nusage: qarmandis-drive [--data-dir DIR] [--seed N] "
               "[--render WxH] [--pixel-ratio R] [--govern]\n",
               why);
  return 2;
}

bool parse_u64(const std::string& s, std::uint64_t& out) {
  if (s.empty() || s[0] == '-') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out = v;
  return true;
}

bool parse_size(const std::string& s, int& w, int& h) {
  const auto x = s.find('x');
  std::uint64_t a = 0, b = 0;
  if (x == std::string::npos || !parse_u64(s.substr(0, x), a) || !parse_u64(s.substr(x + 1), b))
    return false;
  if (a < 16 || b < 16 || a > 8192 || b > 8192) return false;
  w = int(a);
  h = int(b);
  return true;
}

// A tiny number (1e-45) is a number: only an overflow is out of range.
bool parse_float(const std::string& s, float& out) {
  char* end = nullptr;
  errno = 0;
  const float v = std::strtof(s.c_str(), &end);
  if (s.empty() || *end != '\0' || !std::isfinite(v)) return false;
  if (errno != 0 && !(errno == ERANGE && std::abs(v) <= 1.0f)) return false;
  out = v;
  return true;
}

// Echoed words in an error line: at most MAX_ECHO bytes (cut at a whole character, then "..."),
// and what is not printable written as \xNN, so a long or binary line gives one short line.
constexpr std::size_t MAX_ECHO = 80;
std::string echo(const std::string& s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // A whole UTF-8 character (Arabic button texts are echoed as they are), or one byte.
    std::size_t len = c < 0x80           ? 1
                      : (c >> 5) == 0x6  ? 2
                      : (c >> 4) == 0xe  ? 3
                      : (c >> 3) == 0x1e ? 4
                                         : 0;
    bool ok = len > 0 && i + len <= s.size();
    for (std::size_t k = 1; ok && k < len; ++k)
      ok = (static_cast<unsigned char>(s[i + k]) >> 6) == 0x2;
    if (ok && len > 1) {  // no overlong forms, surrogates or code points past U+10FFFF
      const unsigned char d = static_cast<unsigned char>(s[i + 1]);
      ok = !(c == 0xc0 || c == 0xc1 || (c == 0xe0 && d < 0xa0) || (c == 0xed && d >= 0xa0) ||
             (c == 0xf0 && d < 0x90) || (c == 0xf4 && d >= 0x90) || c > 0xf4);
    }
    std::string piece;
    if (ok && (len > 1 || (c >= 0x20 && c < 0x7f))) {
      piece = s.substr(i, len);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      piece = buf;
      len = 1;
    }
    if (out.size() + piece.size() > MAX_ECHO) return out + "...";
    out += piece;
    i += len;
  }
  return out;
}

bool parse_int(const std::string& s, long& out, long lo, long hi) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

// The default data dir is the game's own; a script that names none plays on the user's save.
std::filesystem::path default_data_dir() {
  game::use_game_data_dir();
  return eng::platform::data_dir();
}

// A line of the script, read a byte at a time so that one longer than MAX_LINE_BYTES is refused
// without being held whole; a signal that ends the driver breaks off the wait for one.
constexpr std::size_t MAX_LINE_BYTES = std::size_t(1) << 20;
enum class LineRead { Line, End, TooLong, Signal };

// Set by SIGTERM, SIGINT and SIGHUP: the driver saves the running game, as the program does,
// and ends.
volatile std::sig_atomic_t g_end_signal = 0;
void on_end_signal(int sig) { g_end_signal = sig; }
void take_end_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_end_signal;  // no SA_RESTART: a read waiting for input is broken off
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

LineRead read_line(std::string& line) {
  line.clear();
  for (;;) {
    if (g_end_signal) return LineRead::Signal;
    const int c = std::getc(stdin);
    if (c == EOF) {
      if (std::ferror(stdin) && errno == EINTR) {
        std::clearerr(stdin);
        continue;
      }
      return line.empty() ? LineRead::End : LineRead::Line;
    }
    if (c == '\n') return LineRead::Line;
    if (line.size() >= MAX_LINE_BYTES) return LineRead::TooLong;
    line.push_back(char(c));
  }
}

// The program's own status when the save on its way out failed.
int save_on_signal(game::Harness& harness) {
  game::Session& session = harness.session();
  if (!session.started() || session.save_now()) return 0;
  app::tell_failed_save("qarmandis-drive");
  return app::App::SAVE_FAILED_STATUS;
}

class Driver {
 public:
  explicit Driver(game::Harness& h) : h_(h) {}

  // Runs one command; false with `why` set when it cannot be done; `quit` set by "quit".
  bool run(const std::vector<std::string>& w, std::string& why, bool& quit) {
    const std::string& cmd = w[0];
    const std::size_t n = w.size() - 1;
    auto want = [&](std::size_t lo, std::size_t hi) {
      if (n >= lo && n <= hi) return true;
      why = "'" + cmd + "' takes " +
            (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
            " argument" + (hi == 1 ? "" : "s");
      return false;
    };
    auto real = [&](std::size_t i, float& out) {
      if (parse_float(w[i], out)) return true;
      why = "not a number: " + echo(w[i]);
      return false;
    };

    if (cmd == "frames") {
      long count = 0;
      if (!want(1, 1)) return false;
      if (!parse_int(w[1], count, 0, 10'000'000))
        return why = "not a frame count: " + echo(w[1]), false;
      h_.frames(int(count));
    } else if (cmd == "seconds") {
      float s = 0;
      if (!want(1, 1) || !real(1, s)) return false;
      if (s < 0 || s > 100000) return why = "not a duration: " + echo(w[1]), false;
      h_.seconds(s);
    } else if (cmd == "touch") {
      if (!want(4, 4)) return false;
      eng::ui::TouchPhase phase;
      if (w[1] == "down")
        phase = eng::ui::TouchPhase::Down;
      else if (w[1] == "move")
        phase = eng::ui::TouchPhase::Move;
      else if (w[1] == "up")
        phase = eng::ui::TouchPhase::Up;
      else
        return why = "touch is down, move or up, not " + echo(w[1]), false;
      long finger = 0;
      float x = 0, y = 0;
      if (!parse_int(w[2], finger, 0, 63)) return why = "not a finger: " + echo(w[2]), false;
      if (!real(3, x) || !real(4, y)) return false;
      if (!h_.touch(phase, int(finger), {x, y}))
        return why = "finger " + echo(w[2]) +
                     (phase == eng::ui::TouchPhase::Down ? " is down already" : " is not down"),
               false;
    } else if (cmd == "tap") {
      float x = 0, y = 0;
      if (!want(2, 2) || !real(1, x) || !real(2, y)) return false;
      h_.tap({x, y});
    } else if (cmd == "press") {
      if (n == 0) return why = "'press' takes the button's text", false;
      std::string text = w[1];
      for (std::size_t i = 2; i < w.size(); ++i) text += " " + w[i];
      if (!h_.press(text)) return why = "no visible button to tap: " + echo(text), false;
    } else if (cmd == "stick" || cmd == "look") {
      float dx = 0, dy = 0;
      if (!want(2, 2) || !real(1, dx) || !real(2, dy)) return false;
      if (cmd == "stick") {
        if (std::hypot(dx, dy) > 1.0f + 1e-6f) return why = "the stick reaches at most 1", false;
        h_.stick({dx, dy});
      } else {
        h_.look({dx, dy});
      }
    } else if (cmd == "drag") {
      float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      if (!want(4, 4) || !real(1, x1) || !real(2, y1) || !real(3, x2) || !real(4, y2)) return false;
      h_.drag({x1, y1}, {x2, y2});
    } else if (cmd == "key" || cmd == "pad") {
      if (!want(2, 2)) return false;
      if (w[2] != "down" && w[2] != "up")
        return why = cmd + " is followed by a name and down or up, not " + echo(w[2]), false;
      const bool down = w[2] == "down";
      if (cmd == "key" ? !h_.key(w[1], down) : !h_.pad(w[1], down))
        return why = "no such " + std::string(cmd == "key" ? "key" : "gamepad button") + ": " +
                     echo(w[1]),
               false;
    } else if (cmd == "pad_axis") {
      float v = 0;
      if (!want(2, 2) || !real(2, v)) return false;
      if (v < -1.0f || v > 1.0f) return why = "an axis lies within -1..1, not " + echo(w[2]), false;
      if (!h_.pad_axis(w[1], v)) return why = "no such gamepad axis: " + echo(w[1]), false;
    } else if (cmd == "setting") {
      if (n < 2) return why = "'setting' takes a key and a JSON value", false;
      std::string value = w[2];
      for (std::size_t i = 3; i < w.size(); ++i) value += " " + w[i];
      if (!h_.setting(w[1], value)) return why = "not a JSON value: " + echo(value), false;
    } else if (cmd == "walk_to") {
      float x = 0, z = 0;
      if (!want(2, 3) || !real(1, x) || !real(2, z)) return false;
      if (n == 3 && w[3] != "run")
        return why = "walk_to takes 'run' or nothing after the point", false;
      if (!h_.walk_to(x, z, n == 3))
        return why = "did not reach (" + echo(w[1]) + ", " + echo(w[2]) + ") within 60 s", false;
    } else if (cmd == "teleport") {
      float x = 0, y = 0, z = 0, yaw = 0;
      if (!want(3, 4) || !real(1, x) || !real(2, y) || !real(3, z)) return false;
      if (n == 4 && !real(4, yaw)) return false;
      h_.teleport({x, y, z}, yaw);
    } else if (cmd == "state") {
      if (!want(0, 0)) return false;
      std::cout << eng::dump_json(h_.state()) << '\n' << std::flush;
    } else if (cmd == "screenshot") {
      if (n == 0) return why = "'screenshot' takes a path", false;
      if (!h_.rendering()) return why = "screenshot needs --render WxH", false;
      std::string path = w[1];
      for (std::size_t i = 2; i < w.size(); ++i) path += " " + w[i];
      if (!h_.screenshot(path)) return why = "cannot write " + echo(path), false;
    } else if (cmd == "quit") {
      if (!want(0, 0)) return false;
      quit = true;
    } else {
      why = "unknown command: " + echo(cmd);
      return false;
    }
    return true;
  }

 private:
  game::Harness& h_;
};

}  // namespace

int main(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return std::fputs(HELP, stdout) < 0 ? 1 : 0;
    if (a == "--govern") {
      args.govern = true;
      continue;
    }
    if (i + 1 >= argc) return usage(("missing value after " + echo(a)).c_str());
    const std::string v = argv[++i];
    if (a == "--data-dir") {
      args.data_dir = v;
    } else if (a == "--seed") {
      std::uint64_t s = 0;
      if (!parse_u64(v, s)) return usage("--seed takes a whole number");
      args.seed = s;
    } else if (a == "--render") {
      if (!parse_size(v, args.width, args.height))
        return usage("--render takes WxH, e.g. 1280x720");
    } else if (a == "--pixel-ratio") {
      if (!parse_float(v, args.pixel_ratio) || args.pixel_ratio < 0.5f || args.pixel_ratio > 8.0f)
        return usage("--pixel-ratio takes a number from 0.5 to 8, e.g. 2.625");
    } else {
      return usage(("unknown option " + echo(a)).c_str());
    }
  }

  // The game's data as the program finds it: beside the driver, or installed from it.
  if (!app::use_data_dir("qarmandis-drive")) return 1;

  game::HarnessOptions options;
  options.data_dir = args.data_dir.empty() ? default_data_dir() : args.data_dir;
  options.seed = args.seed;
  options.render_width = args.width;
  options.render_height = args.height;
  options.pixel_ratio = args.pixel_ratio;
  options.govern = args.govern;
  game::Harness harness(options);
  if (!harness.ok()) {
    std::fprintf(stderr, "qarmandis-drive: %s\n", harness.error().c_str());
    return 1;
  }

  // The game says so in a lasting line too; the script runs on without saving.
  app::tell_data_dir_state("qarmandis-drive");

  Driver driver(harness);
  take_end_signals();
  std::string line;
  for (long number = 1;; ++number) {
    const LineRead got = read_line(line);
    if (got == LineRead::Signal) return save_on_signal(harness);
    if (got == LineRead::End) break;
    if (got == LineRead::TooLong) {
      std::fprintf(stderr, "error: line %ld: longer than %zu bytes\n", number, MAX_LINE_BYTES);
      return 1;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.empty() || words[0][0] == '#') continue;
    std::string why;
    bool quit = false;
    if (!driver.run(words, why, quit)) {
      std::fprintf(stderr, "error: line %ld: %s\n", number, why.c_str());
      return 1;
    }
    if (g_end_signal) return save_on_signal(harness);
    if (quit) break;
  }
  return 0;
}
