// The settings file: merged over the defaults at start, written whole on every change.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/platform/files.h"
#include "game/state/files.h"
#include "game/state/game.h"
#include "game/state/settings.h"

namespace game {

// --- settings file ---------------------------------------------------------------------------

void Game::load_settings() {
  const std::optional<eng::Json> root = read_json_object(settings_path());
  if (!root) return;  // the map keeps what it holds
  for (const auto& item : root->items()) settings[item.key()] = item.value();
}

void Game::save_settings() {
  eng::Json root = eng::Json::object();
  for (const auto& [key, value] : settings) root[key] = value;
  // A failed write is silent and keeps the previous file whole; the settings still apply. Nor is
  // a file written that load_settings would refuse (one grown past its limit).
  const std::string text = eng::dump_json(root);
  if (fits_file_limits(text)) (void)eng::platform::write_file_atomic(settings_path(), text);
  apply_settings();
  settings_changed.emit();
}

void Game::set_setting(std::string_view key, eng::Json value, bool write) {
  settings[std::string(key)] = std::move(value);
  if (write) {
    save_settings();
    return;
  }
  apply_settings();
  settings_changed.emit();
}

void Game::apply_settings() {
  const float volume = read_settings(*this).volume;
  sfx_.set_master_gain_db(float(20.0 * std::log10(std::max(double(volume), 0.0001))));
  sfx_.set_master_mute(volume <= 0.001f);
}

}  // namespace game
