#pragma once
// GameHost: the running game every front end drives, the desktop program and the headless harness
// alike. It owns the scene tree with its physics world and UI root and puts a session in; the
// front end brings the window, the clock and the input devices.
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/ui_root.h"
#include "game/session/session.h"

namespace game {

class Game;
class Sfx;

class GameHost {
 public:
  // Both services outlive the host. The session starts at the first `session()` or `advance()`,
  // so the front end first gives the UI its window size and picks the clock.
  GameHost(Game& game, Sfx& sfx, SessionOptions options = {});
  ~GameHost();
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  // The session now in the scene, started. A return to the main menu puts a fresh one in place at
  // the end of a frame: ask again after every advance rather than keeping the reference.
  Session& session();
  // One frame of `dt` seconds; a session put in place during it is started before this returns.
  void advance(double dt);

  // Exact frames for tests and the driver: the tree's clock counts only the time advanced.
  void use_manual_clock(bool manual) { tree_.use_manual_clock(manual); }

  eng::SceneTree& tree() { return tree_; }
  eng::ui::UiRoot& ui() { return ui_; }
  const eng::ui::UiRoot& ui() const { return ui_; }

 private:
  // The UI root and the physics world outlive the tree, whose nodes leave them as they go.
  eng::PhysicsWorld physics_;
  eng::ui::UiRoot ui_;
  eng::SceneTree tree_;
};

}  // namespace game
