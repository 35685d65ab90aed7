#pragma once
// Notices: the two things the world may put before the player, a dialog and a toast. The HUD
// shows them; the puzzles, steles and chests are handed it as this and see nothing else of it.
#include <string>

namespace game {

class Notices {
 public:
  virtual ~Notices() = default;

  // A dialog with one closing button, over whatever is shown.
  virtual void show_dialog(const std::string& title, const std::string& body) = 0;
  // A short line at the top of the screen that leaves by itself.
  virtual void toast(const std::string& msg) = 0;

 protected:
  Notices() = default;
  Notices(const Notices&) = default;
  Notices& operator=(const Notices&) = default;
};

}  // namespace game
