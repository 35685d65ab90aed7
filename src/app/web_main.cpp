// The game program in the browser: the desktop's frames, run on the page's animation frames. The
// page (web/pre.js) has loaded the data directory from IndexedDB before main() runs; every file
// the game then writes or deletes there is persisted through the page, and a persist that fails
// is told to the player as a failed save is. Hiding the page saves and stops the game's time. A
// lost WebGL context saves and stops the game; the page then loads again, and the game that
// comes back from it goes straight into Continue.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "engine/audio/logging_device.h"
#include "engine/core/json.h"
#include "engine/platform/files.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_root.h"
#include "game/hud/tap_points.h"
#include "game/session/host.h"
#include "game/session/session.h"
#include "game/session/state_report.h"
#include "game/session/story.h"
#include "game/state/game.h"

namespace {

app::App* g_app = nullptr;  // made once and kept: a page has no exit

// The page's side (web/pre.js).
EM_JS(void, page_persist, (), { Module.qarmandisPersist(); });
EM_JS(int, page_keeps, (const char* path), { return Module.qarmandisKeeps(UTF8ToString(path)); });
EM_JS(void, page_running, (), { Module.qarmandisRunning(); });
EM_JS(void, page_failed, (), { Module.qarmandisFailed(); });
EM_JS(int, page_resumes, (), { return Module.qarmandisResumes(); });

unsigned g_frames = 0;
bool g_resume = false;  // the page came back from a lost context: Continue at once

// The shown, enabled button with this text under `n`, or null; whether a finger could reach it
// does not matter (a touch control may stand over it on a small screen).
eng::ui::Button* shown_button(eng::Node& n, std::string_view text) {
  auto* b = dynamic_cast<eng::ui::Button*>(&n);
  if (b && b->text() == text && b->visible_in_tree() && !b->disabled()) return b;
  for (const auto& c : n.children())
    if (eng::ui::Button* found = shown_button(*c, text)) return found;
  return nullptr;
}

// Presses Continue on the main menu, as the player's Enter key would.
void resume() {
  game::GameHost& host = g_app->host();
  if (eng::ui::Button* b = shown_button(host.tree().root(), game::story::CONTINUE_BUTTON))
    (void)b->on_nav(eng::ui::NavKey::Accept);
}

void frame() {
  g_app->frame();
  ++g_frames;
  if (g_resume) {
    g_resume = false;
    resume();
  }
}

}  // namespace

extern "C" {

// The driver's `state` JSON for the page's window.qarmandisState(); "null" before the game runs.
EMSCRIPTEN_KEEPALIVE const char* qarmandis_state() {
  static std::string text;
  if (!g_app) return "null";
  const std::vector<eng::SoundPlay> heard = g_app->sound_log()->take_plays();
  text = eng::dump_json(game::state_report(g_app->host().session(), g_app->game(), heard));
  return text.c_str();
}

// Where a finger must land on each visible button and on the stick, in the canvas's CSS pixels.
EMSCRIPTEN_KEEPALIVE const char* qarmandis_points() {
  static std::string text;
  if (!g_app) return "null";
  game::GameHost& host = g_app->host();
  const game::TapPoints p = game::tap_points(host.tree().root(), host.ui(), host.session().touch());
  eng::Json buttons = eng::Json::object(), sizes = eng::Json::object();
  for (const auto& [label, at] : p.buttons) buttons[label] = {at.x, at.y};
  for (const auto& [label, size] : p.sizes) sizes[label] = {size.x, size.y};
  text =
      eng::dump_json({{"buttons", buttons}, {"sizes", sizes}, {"stick", {p.stick.x, p.stick.y}}});
  return text.c_str();
}

// The frames run so far, for scripts that wait a number of frames.
EMSCRIPTEN_KEEPALIVE unsigned qarmandis_frames() { return g_frames; }

// 1: the page is hidden or asks to be turned (saved, then paused); 0: it shows again (resumed).
EMSCRIPTEN_KEEPALIVE void qarmandis_page_hidden(int hidden) {
  if (!g_app) return;
  if (hidden) (void)g_app->host().session().save_now();  // a failed save keeps the previous one
  g_app->set_paused(hidden != 0);
}

// The WebGL context is gone: the game stops and saves. 1: saved; 2: no game runs; 0: the save
// failed (the previous one stays).
EMSCRIPTEN_KEEPALIVE int qarmandis_context_lost() {
  if (!g_app) return 2;
  g_app->set_paused(true);
  game::Session& session = g_app->host().session();
  if (!session.started()) return 2;
  return session.save_now() ? 1 : 0;
}

// What of the canvas's edges a notch or rounded corners cover, in CSS pixels.
EMSCRIPTEN_KEEPALIVE void qarmandis_safe_insets(float left, float top, float right, float bottom) {
  if (g_app) g_app->host().ui().set_safe_insets({left, top, right, bottom});
}

// The page could not persist the data directory.
EMSCRIPTEN_KEEPALIVE void qarmandis_persist_failed() {
  if (g_app) g_app->game().toast.emit(std::string(game::story::SAVE_FAILED_TOAST));
}

}  // extern "C"

int main() {
  eng::platform::set_write_listener([](const std::filesystem::path&) { page_persist(); });
  g_app = new app::App(app::AppOptions{.log_sounds = true});
  if (!g_app->open()) {
    page_failed();
    return 1;
  }
  const std::string dir = eng::platform::data_dir().string();
  if (!page_keeps(dir.c_str()))
    std::fprintf(stderr, "qarmandis: %s is not kept in IndexedDB; progress lasts one visit\n",
                 dir.c_str());
  g_resume = page_resumes() != 0;
  emscripten_set_main_loop(frame, 0, false);
  page_running();
  return 0;
}
