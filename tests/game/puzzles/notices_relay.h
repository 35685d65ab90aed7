#pragma once
// The notices the puzzle fixtures hand the puzzles: each dialog is recorded by its title and goes
// on to the HUD, when there is one; each toast joins the fixture's record beside Game's, so the
// two keep their order.
#include <string>
#include <vector>

#include "game/hud/notices.h"

namespace puzzle_test {

struct NoticesRelay : game::Notices {
  void show_dialog(const std::string& title, const std::string& body) override {
    dialog_titles.push_back(title);
    if (dialogs) dialogs->show_dialog(title, body);
  }
  void toast(const std::string& msg) override {
    if (toasts) toasts->push_back(msg);
  }

  game::Notices* dialogs = nullptr;
  std::vector<std::string>* toasts = nullptr;
  std::vector<std::string> dialog_titles;
};

}  // namespace puzzle_test
