#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/platform/files.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace platform = eng::platform;

class Files : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::testing::fail_writes_after(-1);
    platform::set_write_listener({});
  }
  TempDir temp_{"files"};
  const fs::path dir_ = temp_.path();
};

TEST_F(Files, WriteReadDelete) {
  const fs::path f = dir_ / "a.json";
  EXPECT_FALSE(platform::file_exists(f));
  EXPECT_FALSE(platform::read_file(f).has_value());
  ASSERT_TRUE(platform::write_file_atomic(f, "{\"x\":1}"));
  EXPECT_TRUE(platform::file_exists(f));
  EXPECT_EQ(platform::read_file(f).value(), "{\"x\":1}");
  EXPECT_FALSE(platform::read_file(f, 3).has_value());  // over the size limit
  EXPECT_TRUE(platform::delete_file(f));
  EXPECT_FALSE(platform::file_exists(f));
  EXPECT_TRUE(platform::delete_file(f));  // deleting what is gone is fine
}

TEST_F(Files, AFailedWriteKeepsThePreviousFileWhole) {
  const fs::path f = dir_ / "save.json";
  ASSERT_TRUE(platform::write_file_atomic(f, "old and whole"));
  for (long long budget : {0LL, 5LL}) {
    platform::testing::fail_writes_after(budget);  // the disk fills up mid-write
    EXPECT_FALSE(platform::write_file_atomic(f, "the new, longer content"));
    platform::testing::fail_writes_after(-1);
    EXPECT_EQ(platform::read_file(f).value(), "old and whole");
  }
  // No temporary file is left behind.
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1);
}

// A program whose files live in memory persists them on each change it is told of: a change that
// did not reach the disk must not be reported, and one that did must never be missed.
TEST_F(Files, TheWriteListenerHearsEveryChangeThatReachedTheDisk) {
  std::vector<fs::path> heard;
  platform::set_write_listener([&](const fs::path& p) { heard.push_back(p); });
  const fs::path f = dir_ / "save.json";
  ASSERT_TRUE(platform::write_file_atomic(f, "one"));
  platform::testing::fail_writes_after(1);
  EXPECT_FALSE(platform::write_file_atomic(f, "two"));
  platform::testing::fail_writes_after(-1);
  EXPECT_FALSE(platform::write_file_atomic(dir_, "x"));  // a folder stands there
  ASSERT_TRUE(platform::write_file_atomic(f, "three"));
  ASSERT_TRUE(platform::delete_file(f));
  ASSERT_TRUE(platform::delete_file(f));  // already gone: nothing changed
  EXPECT_EQ(heard, (std::vector<fs::path>{f, f, f}));

  platform::set_write_listener({});
  ASSERT_TRUE(platform::write_file_atomic(f, "four"));
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(Files, WriteFailsWhereNoFileCanBe) {
  fs::create_directories(dir_ / "taken");
  EXPECT_FALSE(platform::write_file_atomic(dir_ / "taken", "x"));  // a directory stands there
}

TEST_F(Files, DataDirCanBePointedAnywhere) {
  platform::set_data_dir(dir_ / "user");
  EXPECT_EQ(platform::data_dir(), dir_ / "user");
  EXPECT_TRUE(fs::is_directory(dir_ / "user"));
}

TEST(Json, DumpsCompactSortedAndUtf8) {
  eng::Json j = {{"z", 1}, {"a", {{"name", "ختم الشمس"}, {"count", 1}}}, {"m", {1.5, true}}};
  EXPECT_EQ(eng::dump_json(j), "{\"a\":{\"count\":1,\"name\":\"ختم الشمس\"},\"m\":[1.5,true],\"z\":1}");
}

TEST(Json, DumpNeverThrowsOnInvalidUtf8) {
  eng::Json j = std::string("bad \xff byte");
  EXPECT_NO_THROW((void)eng::dump_json(j));
}

TEST(Json, ParseRefusesWhatCouldHarmTheReader) {
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {"{\"a\":[1,2,{\"b\":null}]}", true},
      {"[1, 2", false},
      {"not json", false},
      {"", false},
      {"\"\xff\xfe\"", false},  // invalid UTF-8
      {"1e999", false},         // not finite
      {"[1e400]", false},
      {"\"[[[[\"", true},  // brackets inside a string do not nest
  };
  for (const auto& c : cases) EXPECT_EQ(eng::parse_json(c.text).has_value(), c.ok) << c.text;

  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(eng::parse_json(deep, {1 << 20, 64}).has_value());
  const std::string ok_depth = std::string(32, '[') + std::string(32, ']');
  EXPECT_TRUE(eng::parse_json(ok_depth, {1 << 20, 32}).has_value());
  EXPECT_FALSE(eng::parse_json("[" + ok_depth + "]", {1 << 20, 32}).has_value());
  EXPECT_FALSE(eng::parse_json(std::string(100, ' ') + "1", {50, 64}).has_value());
}

// The writers rely on this check alone, so a string's escapes must not hide or fake a bracket.
TEST(Json, LimitsCountOnlyTheBracketsOutsideStrings) {
  const struct {
    const char* text;
    bool within;  // at most two deep
  } cases[] = {
      {R"([{"a":1}])", true},
      {R"([[[]]])", false},
      {R"(["\"[[["])", true},           // an escaped quote does not end the string
      {R"(["\\",[[]]])", false},        // an escaped backslash does not escape the quote
      {R"(["\\\"[[[",{}])", true},      // nor does it keep the quote after it from being escaped
      {R"(["[[[)", true},               // an open string: the parser refuses it
      {R"({"k\\\\":[[1]]})", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(eng::within_json_limits(c.text, {1 << 20, 2}), c.within) << c.text;
    if (c.within && std::string_view(c.text) != R"(["[[[)") {
      EXPECT_TRUE(eng::parse_json(c.text, {1 << 20, 2}).has_value()) << c.text;
    }
  }
  EXPECT_FALSE(eng::within_json_limits(std::string(51, ' '), {50, 64}));
  EXPECT_TRUE(eng::within_json_limits(std::string(50, ' '), {50, 64}));
}

}  // namespace
