#include "game/session/host.h"

#include <memory>

namespace game {

GameHost::GameHost(Game& game, Sfx& sfx, SessionOptions options) {
  physics_.attach(tree_);
  ui_.attach(tree_);
  tree_.set_scene(std::make_unique<Session>(game, sfx, options));
}

GameHost::~GameHost() = default;

Session& GameHost::session() {
  // The tree's scene is always a session: the host puts one in, and a session only ever hands
  // over to a fresh one.
  auto* s = static_cast<Session*>(tree_.scene());
  s->start();
  return *s;
}

void GameHost::advance(double dt) {
  tree_.advance(dt);
  session();
}

}  // namespace game
