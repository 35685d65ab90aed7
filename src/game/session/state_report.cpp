#include "game/session/state_report.h"

#include <cmath>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/platform/files.h"
#include "engine/render/frame_governor.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/ui_root.h"
#include "game/hud/ending_backdrop.h"
#include "game/hud/hud.h"
#include "game/hud/interface_fit.h"
#include "game/hud/touch_controls.h"
#include "game/player/camera_rig.h"
#include "game/player/interactable.h"
#include "game/player/player.h"
#include "game/puzzles/puzzle.h"
#include "game/session/session.h"
#include "game/state/files.h"
#include "game/state/game.h"
#include "game/state/settings.h"
#include "game/world/door.h"

namespace game {

namespace {

// Reals as JSON numbers without the noise of single precision.
double num(double v) { return std::round(v * 1e6) / 1e6; }

eng::Json vec3_json(const glm::vec3& v) { return eng::Json::array({num(v.x), num(v.y), num(v.z)}); }

template <class F>
void each_node(eng::Node& n, F&& f) {
  f(n);
  for (const auto& c : n.children()) each_node(*c, f);
}

}  // namespace

eng::Json state_report(Session& s, const Game& g, std::span<const eng::SoundPlay> played) {
  eng::Json out = eng::Json::object();

  eng::Json inv = eng::Json::object();
  for (const InventoryEntry& e : g.inventory) inv[e.id] = {{"name", e.name}, {"count", e.count}};
  eng::Json notes = eng::Json::array();
  for (const Note& n : g.notes) notes.push_back(n.title);
  eng::Json solved = eng::Json::array();
  for (const auto& [id, v] : g.solved)
    if (v) solved.push_back(id);  // a std::map: already sorted
  eng::Json flags = eng::Json::object();
  for (const auto& [k, v] : g.flags) flags[k] = v;
  out["game"] = {{"inventory", inv},
                 {"notes", notes},
                 {"solved", solved},
                 {"flags", flags},
                 {"xp", g.xp},
                 {"level", g.level},
                 {"area_name", g.area_name},
                 {"playtime", num(g.playtime)},
                 {"has_save", g.has_save}};

  const Player& pl = s.player();
  const Interactable* target = pl.interact_target.get();
  out["player"] = {
      {"pos", vec3_json(pl.global_position())},
      {"facing_yaw", num(pl.facing_yaw)},
      {"frozen", pl.frozen},
      {"on_floor", pl.is_on_floor()},
      {"target_prompt", target ? eng::Json(target->prompt) : eng::Json(nullptr)},
      {"target_pos", target ? vec3_json(target->global_position()) : eng::Json(nullptr)}};
  out["camera"] = {{"yaw", num(s.camera().yaw)}, {"pitch", num(s.camera().pitch)}};

  const HUD& h = s.hud();
  out["hud"] = {
      {"area", h.area_text()},
      {"objective", h.objective_text()},
      {"level", h.level_text()},
      {"xp_value", num(h.xp_value())},
      {"xp_max", num(h.xp_max())},
      {"prompt", h.prompt_text()},
      {"toasts", h.toasts()},
      {"blocking", h.blocking},
      {"modal",
       {{"visible", h.modal_visible()},
        {"title", h.modal_title()},
        {"body", h.modal_body()},
        {"buttons", h.modal_buttons()}}},
      {"focused", h.focused_text().empty() ? eng::Json(nullptr) : eng::Json(h.focused_text())},
      {"notice", h.notice_text().empty() ? eng::Json(nullptr) : eng::Json(h.notice_text())},
      {"save_mark", h.save_mark_shown()},
      {"controls_visible", s.touch().visible()}};
  // The ending's scene: where it is, how far the picture has faded in, the credits once shown.
  const EndingScene& end = s.ending_scene();
  eng::Json credits = eng::Json::array();
  if (h.ending_backdrop().credits_shown())
    for (const char* line : EndingBackdrop::CREDITS) credits.push_back(line);
  out["ending"] = {{"phase", std::string(EndingScene::phase_name(end.phase()))},
                   {"time", num(end.time())},
                   {"backdrop", num(h.ending_backdrop().opacity())},
                   {"credits", credits}};
  // Whether the progress reaches the disk: the data folder at the start (and after a good save),
  // and the last save.
  out["saving"] = {{"writable", g.folder_writable}, {"failing", g.save_failing}};

  // The settings as they take effect (each within its range), and what they make of the screen.
  const Settings set = read_settings(g);
  const eng::ui::UiRoot* ui = s.tree() ? s.tree()->service<eng::ui::UiRoot>() : nullptr;
  // The size in effect on this screen (a stored size it cannot hold is brought to its largest).
  const InterfaceFit fit = ui ? fit_interface(*ui) : InterfaceFit{};
  const int interface_size = ui ? interface_size_in_effect(set, fit) : set.interface_size;
  eng::RenderSettings render;
  apply_render_settings(set, render);
  out["settings"] = {{"volume", num(set.volume)},
                     {"shadows", set.shadows},
                     {"sensitivity", num(set.sensitivity)},
                     {"invert_y", set.invert_y},
                     {"quality", set.quality},
                     {"interface_size", interface_size},
                     {"interface_auto", set.interface_auto},
                     {"haptics", set.haptics},
                     {"adaptive_resolution", set.adaptive_resolution},
                     {"render_scale", num(render.render_scale)},
                     {"shadow_map_size", render.shadow_map_size},
                     {"glow", render.glow}};
  if (ui)
    out["ui"] = {{"interface_scale", num(ui->interface_scale())},
                 {"logical_size", {num(ui->logical_size().x), num(ui->logical_size().y)}},
                 {"interface_sizes", fit.offered},
                 {"interface_auto_size", fit.automatic},
                 {"pixel_mm", num(ui->pixel_mm() > 0 ? ui->pixel_mm() : FALLBACK_PIXEL_MM)}};
  // The 3D picture as the front end last drew it: the render scale in effect, the frame time the
  // governor measured, and the rate it aims at; absent where nothing draws.
  const eng::FrameGovernor* gov = s.tree() ? s.tree()->service<eng::FrameGovernor>() : nullptr;
  if (gov) {
    eng::RenderSettings drawn;
    apply_render_settings(set, drawn, gov->scale(), ui ? ui->pixels_per_point() : 1.0f);
    out["render"] = {{"scale", num(drawn.render_scale)},
                     {"governor_scale", num(gov->scale())},
                     {"frame_ms", num(gov->frame_ms())},
                     {"target_hz", num(gov->target_hz())}};
  }

  eng::Json puzzles = eng::Json::object();
  for (const auto& [id, p] : s.puzzles()) puzzles[id] = p->describe();
  out["puzzles"] = puzzles;

  eng::Json doors = eng::Json::array();
  each_node(s, [&](eng::Node& n) {
    if (auto* d = dynamic_cast<Door*>(&n))
      doors.push_back({{"name", d->name()},
                       {"pos", vec3_json(d->global_position())},
                       {"requires", d->requirements},
                       {"is_open", d->is_open}});
  });
  out["doors"] = doors;

  eng::Json sounds = eng::Json::array();
  for (const eng::SoundPlay& p : played)
    sounds.push_back({{"name", p.stem()}, {"pitch", num(p.pitch)}, {"db", num(p.gain_db)}});
  out["sounds"] = sounds;

  const auto text = eng::platform::read_file(save_path());
  const auto save = text ? eng::parse_json(*text) : std::nullopt;
  out["save"] = save && save->is_object() ? *save : eng::Json(nullptr);
  // The game a New game over a save kept, which the main menu can bring back.
  const auto backup_text = eng::platform::read_file(backup_save_path());
  const auto backup = backup_text ? eng::parse_json(*backup_text) : std::nullopt;
  out["save_backup"] = {{"file", std::string(BACKUP_SAVE_FILE_NAME)},
                        {"save", backup && backup->is_object() ? *backup : eng::Json(nullptr)}};
  return out;
}

}  // namespace game
