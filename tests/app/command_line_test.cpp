// The game program's command line: what each option asks for and what is refused.
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

using app::CommandLine;
using Action = CommandLine::Action;

// Each row parses one argument list and compares the action chosen and a fragment of the error
// text; one accepted command line is then checked field by field. The rows also fix precedence:
// --version wins over the --fullscreen before it, and 100x100 is refused although it has the WxH
// form.
TEST(CommandLine, OptionsAndRefusals) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    const char* error_has;  // with Usage
  };
  const Case cases[] = {
      {{}, Action::Run, ""},
      {{"--help"}, Action::Help, ""},
      {{"--fullscreen", "--version"}, Action::Version, ""},
      {{"--bogus"}, Action::Usage, "unknown option --bogus"},
      {{"game.sav"}, Action::Usage, "unknown option"},
      {{"--data-dir"}, Action::Usage, "missing value"},
      {{"--windowed", "800"}, Action::Usage, "WxH"},
      {{"--windowed", "100x100"}, Action::Usage, "WxH"},
      {{"--windowed", "-800x600"}, Action::Usage, "WxH"},
      {{"--windowed", "1024x768", "--fullscreen"}, Action::Usage, "exclude"},
  };
  for (const Case& c : cases) {
    // An empty list has no args[0] to read, so the row without arguments needs its own label.
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    const CommandLine got = app::parse_command_line(c.args);
    EXPECT_EQ(got.action, c.action);
    EXPECT_NE(got.error.find(c.error_has), std::string::npos) << got.error;
  }
  // Both options take the argument after them, and 1024x768 must split into width 1024 and height
  // 768.
  const CommandLine run =
      app::parse_command_line({"--data-dir", "/tmp/q", "--windowed", "1024x768"});
  EXPECT_EQ(run.action, Action::Run);
  EXPECT_EQ(run.data_dir, "/tmp/q");
  EXPECT_EQ(run.width, 1024);
  EXPECT_EQ(run.height, 768);
  EXPECT_FALSE(run.fullscreen);
  EXPECT_TRUE(app::parse_command_line({"--fullscreen"}).fullscreen);
  EXPECT_EQ(app::version_text("0.1.0"), "qarmandis 0.1.0\n");
}

}  // namespace
