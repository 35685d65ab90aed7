#pragma once
// The whole game headless through the harness the driver uses: a fresh data dir per test, a fixed
// seed, and helpers that start a game and read the save file and the HUD.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/core/json.h"
#include "engine/platform/files.h"
#include "game/hud/hud.h"
#include "game/player/camera_rig.h"
#include "game/player/player.h"
#include "game/session/session.h"
#include "game/state/files.h"
#include "game/state/game.h"
#include "game/world/spawn.h"
#include "harness/harness.h"
#include "temp_dir.h"

namespace session_test {

namespace fs = std::filesystem;
using game::save_path;
using game::settings_path;
using Strings = std::vector<std::string>;

inline const std::string NEW_GAME = "لعبة جديدة";
inline const std::string CONTINUE = "استكمال اللعبة";
inline const std::string ABOUT = "عن اللعبة";
inline const std::string DONE = "تم";
// New game over a save asks first: its confirming button.
inline const std::string START_OVER = "ابدأ من جديد";

// From the spawn around the dials' wall and through the square to the cave mouth (x, z).
inline const std::initializer_list<glm::vec2> TO_THE_CAVE = {
    {-4.5f, 13.0f}, {-4.5f, -2.0f}, {0.0f, -12.0f}, {0.0f, -20.0f}};

class SessionFixture : public ::testing::Test {
 protected:
  // The data dir is the game's before the first launch, so that its files can be laid first.
  void SetUp() override {
    fs::create_directories(data_dir_);
    eng::platform::set_data_dir(data_dir_);
  }

  void TearDown() override {
    eng::platform::testing::fail_writes_after(-1);
    h_.reset();
  }

  // The program starting: Game reads the data dir, then the first session opens its main menu.
  game::Harness& launch(int render_width = 0, int render_height = 0) {
    game::HarnessOptions o;
    o.data_dir = data_dir_;
    o.seed = 7;
    o.render_width = render_width;
    o.render_height = render_height;
    h_.reset();  // one game at a time, as in the program
    h_ = std::make_unique<game::Harness>(o);
    return *h_;
  }

  game::Harness& h() { return *h_; }
  game::Session& s() { return h_->session(); }
  game::HUD& hud() { return s().hud(); }
  game::Player& player() { return s().player(); }
  game::Game& state() { return h_->game(); }

  // New game from the main menu (confirmed when a save is there), with the intro closed and the
  // player come to rest.
  void new_game_and_settle() {
    ASSERT_TRUE(h().press(NEW_GAME));
    if (!s().started()) {
      ASSERT_TRUE(h().press(START_OVER));
    }
    ASSERT_TRUE(h().press(DONE));
    h().frames(90);
    ASSERT_TRUE(player().is_on_floor());
  }

  // Walks the legs in turn; false at the first that is not reached.
  bool walk_path(std::initializer_list<glm::vec2> legs, bool run = false) {
    for (const glm::vec2& p : legs)
      if (!h().walk_to(p.x, p.y, run)) return false;
    return true;
  }

  Strings menu_buttons() {
    Strings out;
    const eng::Json st = h().state();
    for (const auto& b : st["hud"]["modal"]["buttons"]) out.push_back(b.get<std::string>());
    return out;
  }
  eng::Json modal() { return h().state()["hud"]["modal"]; }

  eng::Json saved() const {
    const auto text = eng::platform::read_file(save_path());
    const auto j = text ? eng::parse_json(*text) : std::nullopt;
    return j ? *j : eng::Json(nullptr);
  }
  // A save file as the game writes it, with the given place and heading.
  void write_save(const glm::vec3& pos, float yaw, const std::string& area = "القرية المنسية",
                  int xp = 0, int level = 1) {
    eng::Json j = {{"version", 1},
                   {"inventory", eng::Json::object()},
                   {"notes", eng::Json::array()},
                   {"solved", eng::Json::object()},
                   {"flags", eng::Json::object()},
                   {"xp", xp},
                   {"level", level},
                   {"player_pos", {pos.x, pos.y, pos.z}},
                   {"player_yaw", yaw},
                   {"area_name", area},
                   {"playtime", 12.5}};
    write_text(save_path(), eng::dump_json(j));
  }

  TempDir root_{"session"};
  fs::path data_dir_ = root_ / "data";
  std::unique_ptr<game::Harness> h_;
};

inline ::testing::AssertionResult Near(const glm::vec3& got, const glm::vec3& want,
                                       float eps = 1e-4f) {
  if (glm::distance(got, want) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << want.x << ", "
         << want.y << ", " << want.z << ")";
}

}  // namespace session_test
