#pragma once
// A fresh folder under the system's temporary directory, removed with all it holds when the
// object goes. Its name begins "qarm-<tag>-", so that a leftover says whose it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

class TempDir {
 public:
  explicit TempDir(std::string_view tag) {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / ("qarm-" + std::string(tag) + "-XXXXXX"))
            .string();
    if (::mkdtemp(tmpl.data()))
      path_ = tmpl;
    else
      ADD_FAILURE() << "no temporary folder could be made";
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

 private:
  std::filesystem::path path_;
};

// The whole of a file as it is on disk (empty when it cannot be read), and a file written whole.
inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}
