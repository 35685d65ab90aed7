// The source tree keeps its layers, read from the files on disk so that a new file is covered:
//   - the engine includes nothing from the layers beside it (src/game, src/harness, src/app, ...);
//   - a module's internal/ headers are included only by the module's own sources and internal
//     headers, and by the engine's tests (tests/engine/), which test the parts on their own;
//     a module's public header never includes them, so nothing else reaches them either;
//   - game code reaches no GL header, directly or through the headers it includes;
//   - in src/, an outside library's headers are included only in the module that wraps it (and
//     SDL's in the two front ends, the program and the harness); glm is everyone's;
//   - each module's table of contents, engine/<m>/<m>.h, includes every public header of it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

// Compiled here so that each table of contents stays whole on its own.
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/painter/painter.h"
#include "engine/physics/physics.h"
#include "engine/platform/platform.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/text/text.h"
#include "engine/ui/ui.h"

namespace layering_test {
namespace {

namespace fs = std::filesystem;

struct Include {
  bool angled = false;  // <...> rather than "..."
  std::string path;
};

// Source files by their path from the root ('/' separated), each with its includes in order.
using Tree = std::map<std::string, std::vector<Include>>;

Tree read_tree(const fs::path& root) {
  static const std::regex include_line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  static const std::set<std::string> source_ext{".h", ".hpp", ".cpp", ".cc", ".inl"};
  Tree tree;
  for (const char* top : {"src", "tests", "bench", "tools"}) {
    if (!fs::is_directory(root / top)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
      if (!e.is_regular_file() || !source_ext.count(e.path().extension().string())) continue;
      auto& includes = tree[fs::relative(e.path(), root).generic_string()];
      std::ifstream in(e.path());
      std::smatch m;
      for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, include_line)) includes.push_back({m[1] == "<", m[2]});
    }
  }
  return tree;
}

std::vector<std::string> subfolders(const fs::path& dir) {
  std::vector<std::string> out;
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_directory()) out.push_back(e.path().filename().string());
  return out;
}

constexpr const char* GL_HEADERS = R"(^(GL|GLES[0-9]*|EGL|KHR)/|(^|/)SDL_opengl)";

bool is_gl_header(const std::string& path) {
  static const std::regex gl(GL_HEADERS);
  return std::regex_search(path, gl);
}

// Each outside library's headers and the folders of src/ that may include them. The first that
// matches an include counts (SDL's GL header is GL's).
struct OutsideLibrary {
  std::string name;
  std::regex header;
  std::vector<std::string> homes;
};

const std::vector<OutsideLibrary>& outside_libraries() {
  static const std::vector<OutsideLibrary> libs = {
      {"GL", std::regex(GL_HEADERS), {"engine/render", "engine/ui", "engine/painter"}},
      {"SDL",
       std::regex(R"(^SDL2?/|^SDL[^/]*\.h$)"),
       {"engine/platform", "engine/render", "engine/ui", "app", "harness"}},
      {"Bullet",
       std::regex(R"(^(bt[A-Z][^/]*\.h$|BulletCollision/|BulletDynamics/|LinearMath/))"),
       {"engine/physics"}},
      {"FreeType", std::regex(R"(^(ft2build\.h$|freetype2?/))"), {"engine/text"}},
      {"HarfBuzz", std::regex(R"(^(hb(-[a-z0-9-]+)?\.h$|harfbuzz/))"), {"engine/text"}},
      {"FriBidi", std::regex(R"(^fribidi[^/]*(\.h$|/))"), {"engine/text"}},
      {"OpenAL", std::regex(R"(^AL/)"), {"engine/audio"}},
      {"libsndfile", std::regex(R"(^sndfile\.hh?$)"), {"engine/audio"}},
      {"nlohmann-json", std::regex(R"(^nlohmann/)"), {"engine/core"}},
      {"stb", std::regex(R"(^stb_[a-z_]+\.h$)"), {"engine/render"}},
  };
  return libs;
}

// Why `file` may not include <path>, or nothing when it may.
std::optional<std::string> outside_fault(const std::string& file, const std::string& path) {
  if (!file.starts_with("src/")) return std::nullopt;
  for (const OutsideLibrary& lib : outside_libraries()) {
    if (!std::regex_search(path, lib.header)) continue;
    std::string homes;
    for (const std::string& h : lib.homes) {
      if (file.starts_with("src/" + h + "/")) return std::nullopt;
      homes += (homes.empty() ? "" : ", ") + h;
    }
    return file + " includes <" + path + ">: " + lib.name + " belongs to " + homes;
  }
  return std::nullopt;
}

// The tree's file a quoted include names: from src/ as the project writes them, else beside the
// includer.
std::optional<std::string> resolve(const Tree& tree, const std::string& includer,
                                   const std::string& path) {
  if (tree.count("src/" + path)) return "src/" + path;
  const std::string beside = fs::path(includer).parent_path().generic_string() + "/" + path;
  if (tree.count(beside)) return beside;
  return std::nullopt;
}

// The first GL header `file` reaches through its includes, with the file that includes it.
std::optional<std::string> gl_reached(const Tree& tree, const std::string& file) {
  std::set<std::string> seen{file};
  std::vector<std::string> todo{file};
  while (!todo.empty()) {
    const std::string at = todo.back();
    todo.pop_back();
    for (const Include& inc : tree.at(at)) {
      if (inc.angled) {
        if (is_gl_header(inc.path)) return "<" + inc.path + "> through " + at;
      } else if (auto next = resolve(tree, at, inc.path); next && seen.insert(*next).second) {
        todo.push_back(*next);
      }
    }
  }
  return std::nullopt;
}

std::vector<std::string> layering_faults(const fs::path& root) {
  const Tree tree = read_tree(root);
  const std::vector<std::string> modules = subfolders(root / "src/engine");
  std::vector<std::string> layers = subfolders(root / "src");
  std::erase(layers, "engine");

  std::vector<std::string> faults;
  for (const auto& [file, includes] : tree) {
    for (const Include& inc : includes) {
      if (inc.angled) {
        if (auto fault = outside_fault(file, inc.path)) faults.push_back(*fault);
        continue;
      }
      if (file.starts_with("src/engine/"))
        for (const std::string& layer : layers)
          if (inc.path.starts_with(layer + "/"))
            faults.push_back(file + " includes " + inc.path + ": another layer");
      for (const std::string& m : modules) {
        if (!inc.path.starts_with("engine/" + m + "/internal/")) continue;
        const std::string home = "src/engine/" + m + "/";
        const bool own = file.starts_with(home);
        const bool public_header =
            own && !file.starts_with(home + "internal/") && fs::path(file).extension() == ".h";
        if (public_header)
          faults.push_back(file + " includes " + inc.path +
                           ": a public header shows an internal one");
        else if (!own && !file.starts_with("tests/engine/"))
          faults.push_back(file + " includes " + inc.path + ": internal to engine/" + m);
      }
    }
  }
  for (const auto& [file, includes] : tree)
    if (file.starts_with("src/game/"))
      if (auto gl = gl_reached(tree, file))
        faults.push_back(file + " reaches " + *gl + ": GL in game code");
  for (const std::string& m : modules) {
    const std::string home = "src/engine/" + m + "/";
    const std::string toc = home + m + ".h";
    if (!tree.count(toc)) {
      faults.push_back(toc + " is missing: the module's table of contents");
      continue;
    }
    std::set<std::string> listed;
    for (const Include& inc : tree.at(toc))
      if (!inc.angled) listed.insert(inc.path);
    for (const auto& [file, includes] : tree) {
      const bool public_header = file.starts_with(home) &&
                                 file.find('/', home.size()) == std::string::npos &&
                                 fs::path(file).extension() == ".h" && file != toc;
      if (public_header && !listed.count(file.substr(4)))
        faults.push_back(toc + " does not list " + file.substr(4) + ": a public header left out");
    }
  }
  std::sort(faults.begin(), faults.end());
  return faults;
}

TEST(Layering, TheSourceTreeKeepsItsLayers) {
  const std::vector<std::string> faults = layering_faults(QARM_SOURCE_DIR);
  for (const std::string& f : faults) ADD_FAILURE() << f;
  // A scan that found nothing would pass vacuously.
  EXPECT_TRUE(fs::exists(fs::path(QARM_SOURCE_DIR) / "src/engine/render/render.h"));
}

// A small tree breaking each rule once, beside includes that are allowed.
class LayeringRules : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "qarm-layering-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void write(const std::string& file, const std::string& text) {
    fs::create_directories((root_ / file).parent_path());
    std::ofstream(root_ / file) << "#pragma once\n" << text;
  }
  fs::path root_;
};

TEST_F(LayeringRules, EachBrokenRuleIsReportedAndAllowedIncludesAreNot) {
  write("src/engine/m/m.h", "#include \"engine/m/seen.h\"\n");
  write("src/engine/m/seen.h", "#include \"engine/m/internal/part.h\"\n");
  write("src/engine/m/unlisted.h", "#include <vector>\n");
  write("src/engine/m/seen.cpp", "#include \"engine/m/internal/part.h\"\n");
  write("src/engine/m/internal/part.h",
        "#include \"engine/m/internal/gl_part.h\"\n#include \"game/thing.h\"\n");
  write("src/engine/m/internal/gl_part.h", "#include <GLES3/gl3.h>\n");
  write("src/engine/n/n.h", "#include \"engine/n/window.h\"\n");
  write("src/engine/n/window.h", "#include <SDL_opengles2.h>\n");
  write("src/engine/n/use.cpp",
        "#include \"engine/m/internal/part.h\"\n#include \"harness/h.h\"\n");
  write("src/engine/k/one.h", "");
  write("src/game/thing.h", "#include \"engine/m/m.h\"\n");
  write("src/game/draw.cpp", "#include \"engine/n/n.h\"\n");
  write("src/harness/h.h", "#include \"engine/m/internal/part.h\"\n");
  write("tests/engine/part_test.cpp", "#include \"engine/m/internal/part.h\"\n");
  write("tests/game/thing_test.cpp", "#include \"engine/m/internal/part.h\"\n");
  write("bench/part_bench.cpp", "#include \"engine/m/internal/part.h\"\n");
  // Outside libraries: in their own module, in the program (SDL), and anywhere (glm) allowed.
  write("src/engine/physics/internal/world.h", "#include <btBulletCollisionCommon.h>\n");
  write("src/engine/physics/physics.h", "");
  write("src/engine/text/shape.cpp", "#include <hb.h>\n#include <fribidi.h>\n");
  write("src/engine/text/text.h", "");
  write("src/app/main.cpp", "#include <SDL.h>\n#include <glm/vec3.hpp>\n");
  write("src/game/body.cpp", "#include <btBulletCollisionCommon.h>\n#include <glm/vec3.hpp>\n");
  write("src/game/sound.cpp", "#include <AL/al.h>\n");
  write("src/harness/window.cpp", "#include <SDL.h>\n");
  write("src/game/window.cpp", "#include <SDL.h>\n");
  write("src/engine/m/json.cpp", "#include <nlohmann/json.hpp>\n");
  write("tests/engine/shape_test.cpp", "#include <hb.h>\n#include <ft2build.h>\n");

  const std::vector<std::string> expected{
      "bench/part_bench.cpp includes engine/m/internal/part.h: internal to engine/m",
      "src/engine/k/k.h is missing: the module's table of contents",
      "src/engine/m/internal/gl_part.h includes <GLES3/gl3.h>: GL belongs to engine/render, "
      "engine/ui, engine/painter",
      "src/engine/m/internal/part.h includes game/thing.h: another layer",
      "src/engine/m/json.cpp includes <nlohmann/json.hpp>: nlohmann-json belongs to engine/core",
      "src/engine/m/m.h does not list engine/m/unlisted.h: a public header left out",
      "src/engine/m/seen.h includes engine/m/internal/part.h: a public header shows an internal one",
      "src/engine/n/use.cpp includes engine/m/internal/part.h: internal to engine/m",
      "src/engine/n/use.cpp includes harness/h.h: another layer",
      "src/engine/n/window.h includes <SDL_opengles2.h>: GL belongs to engine/render, engine/ui, "
      "engine/painter",
      "src/game/body.cpp includes <btBulletCollisionCommon.h>: Bullet belongs to engine/physics",
      "src/game/draw.cpp reaches <SDL_opengles2.h> through src/engine/n/window.h: GL in game code",
      "src/game/sound.cpp includes <AL/al.h>: OpenAL belongs to engine/audio",
      // Through m.h, seen.h and the internal header: hiding it in an include does not hide it.
      "src/game/thing.h reaches <GLES3/gl3.h> through src/engine/m/internal/gl_part.h: GL in game code",
      "src/game/window.cpp includes <SDL.h>: SDL belongs to engine/platform, engine/render, "
      "engine/ui, app, harness",
      "src/harness/h.h includes engine/m/internal/part.h: internal to engine/m",
      "tests/game/thing_test.cpp includes engine/m/internal/part.h: internal to engine/m",
  };
  EXPECT_EQ(layering_faults(root_), expected);
}

}  // namespace
}  // namespace layering_test
