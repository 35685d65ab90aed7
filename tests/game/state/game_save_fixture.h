#pragma once
// Game over the game's sandbox, made anew at will as at program start, and one log that lists the
// events of Game and the sounds they caused in the order they happened.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/signal.h"
#include "engine/platform/files.h"
#include "game/sandbox.h"
#include "game/state/files.h"
#include "game/state/game.h"

namespace game_store_test {

namespace fs = std::filesystem;
using game::save_path;
using game::settings_path;

class GameStoreFixture : public ::testing::Test, protected GameSandbox {
 protected:
  GameStoreFixture() : GameSandbox("game") {}

  void SetUp() override { make_game(); }

  void TearDown() override {
    eng::platform::testing::fail_writes_after(-1);
    connections_.clear();
  }

  // Creates Game anew, as at program start, and listens to all its events.
  void make_game() {
    connections_.clear();
    remake_game();
    seen_plays_ = device_.plays.size();
    log_.clear();
    game::Game& g = *game_;
    connections_.push_back(g.inventory_changed.connect([this] { note("inventory"); }));
    connections_.push_back(g.notes_changed.connect([this] { note("notes"); }));
    connections_.push_back(
        g.puzzle_solved.connect([this](const std::string& id, const std::string& title) {
          note("solved:" + id + ":" + title);
        }));
    connections_.push_back(g.xp_changed.connect([this](int xp, int level) {
      note("xp:" + std::to_string(xp) + ":" + std::to_string(level));
    }));
    connections_.push_back(
        g.toast.connect([this](const std::string& msg) { note("toast:" + msg); }));
    connections_.push_back(
        g.area_changed.connect([this](const std::string& name) { note("area:" + name); }));
  }

  game::Game& state() { return *game_; }

  // Nothing gathered, read, solved or flagged: level 1 without experience or play time, in the
  // village where the game begins.
  void expect_no_progress() {
    const game::Game& g = state();
    EXPECT_TRUE(g.inventory.empty());
    EXPECT_TRUE(g.notes.empty());
    EXPECT_TRUE(g.solved.empty());
    EXPECT_TRUE(g.flags.empty());
    EXPECT_EQ(g.xp, 0);
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.playtime, 0.0);
    EXPECT_EQ(g.area_name, "القرية المنسية");
  }

  // Everything since the last call, sounds included.
  std::vector<std::string> take_log() {
    flush_plays();
    std::vector<std::string> out;
    out.swap(log_);
    return out;
  }

  // A game part-way through, with something in every progress field.
  void fill_state() {
    game::Game& g = state();
    g.add_item("seal_c", "ختم القمر");
    g.add_item("bronze_key", "المفتاح البرونزي", 2);
    g.add_note("لوح الترتيب", "[b]اثنان[/b] ثم أربعة ثم واحد ثم ثلاثة.");
    g.add_note("لغز الأشعة", "الشعاع وصل إلى العين الحمراء.");
    g.solve("plates", "ألواح الترتيب", 70);
    g.solve("mirror", "أشعة الضوء", 80);
    g.set_flag("intro_seen", true);
    g.set_flag("visits", eng::Json::array({1, "two", eng::Json::object({{"three", 3.5}})}));
    g.add_xp(75);
    g.player_pos = {-8.25f, 1.4f, 12.5f};
    g.player_yaw = 2.75f;
    g.set_area("ساحة القرية");
    g.playtime = 1234.567890123456;
    take_log();
  }

  // Every field of Game, settings and has_save included, as one comparable text.
  std::string snapshot() {
    const game::Game& g = state();
    eng::Json s = eng::Json::object();
    eng::Json inv = eng::Json::array();
    for (const game::InventoryEntry& e : g.inventory)
      inv.push_back(eng::Json::array({e.id, e.name, e.count}));
    eng::Json notes = eng::Json::array();
    for (const game::Note& n : g.notes) notes.push_back(eng::Json::array({n.title, n.body}));
    eng::Json solved = eng::Json::object();
    for (const auto& [id, v] : g.solved) solved[id] = v;
    eng::Json flags = eng::Json::object();
    for (const auto& [k, v] : g.flags) flags[k] = v;
    eng::Json settings = eng::Json::object();
    for (const auto& [k, v] : g.settings) settings[k] = v;
    s["inventory"] = inv;
    s["notes"] = notes;
    s["solved"] = solved;
    s["flags"] = flags;
    s["xp"] = g.xp;
    s["level"] = g.level;
    s["player_pos"] = eng::Json::array({g.player_pos.x, g.player_pos.y, g.player_pos.z});
    s["player_yaw"] = g.player_yaw;
    s["area_name"] = g.area_name;
    s["playtime"] = g.playtime;
    s["has_save"] = g.has_save;
    s["settings"] = settings;
    return eng::dump_json(s);
  }

 private:
  void note(std::string entry) {
    flush_plays();
    log_.push_back(std::move(entry));
  }
  void flush_plays() {
    for (; seen_plays_ < device_.plays.size(); ++seen_plays_)
      log_.push_back("sfx:" + eng::RecordingAudioDevice::stem(device_.plays[seen_plays_]));
  }

  std::vector<eng::Connection> connections_;
  std::vector<std::string> log_;
  std::size_t seen_plays_ = 0;
};

using Strings = std::vector<std::string>;

}  // namespace game_store_test
