#pragma once
// HUD: the overlay layer above the 3D view. Bottom to top it holds the status widgets (area and
// objective, level and experience bar, menu row, prompt), the single modal dialog with its
// screens and the village map, the toast column, and the touch controls the session adds last. It
// raises `ui_blocking_changed` when the modal opens or closes and `menu_action` for the menu row
// and the pause and ending screens. It is the Notices the puzzles are handed. Its widgets are its
// own: others read what they show through the accessors below, and layout checks find them by name
// ("area", "objective", "level", "xp_bar", "menu_row", "prompt", "prompt_plate", "toast_box",
// "modal", "frame", "title", "scroll", "body", "extra", "map_slot", "buttons", "notice",
// "save_mark"; on the settings
// screen "volume", "shadows", "sensitivity", "invert_y", "quality_0".."quality_2",
// "resolution_auto", "resolution_full", "interface_auto", "interface_100" and the larger sizes
// the screen holds, "haptics").
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/signal.h"
#include "engine/scene/node3d.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/scroll_box.h"
#include "engine/ui/touch_event.h"
#include "game/hud/map_canvas.h"
#include "game/hud/notices.h"
#include "game/hud/style.h"

namespace game {

class Game;
class Sfx;
class EndingBackdrop;

// What a dialog button is for, beside its label: Escape and the gamepad's B press the dialog's
// Close button, or else its Cancel button; the others are pressed only by a tap or the focus.
enum class ButtonRole { Action, Confirm, Cancel, Close };

// A dialog button: its label text, what it does when tapped, and its role.
struct DialogButton {
  std::string text;
  std::function<void()> action;
  ButtonRole role = ButtonRole::Action;
};

// Dialog bodies can come from a save file: this keeps only the three tags in their exact form
// ([b], [center], [color=#rrggbb] and their closers), at most DIALOG_MARKUP_DEPTH open at once; any
// other bracket is shown as written.
inline constexpr int DIALOG_MARKUP_DEPTH = 8;
std::string bound_markup(std::string_view markup);

class HUD : public eng::ui::CanvasLayer, public StyleKit, public Notices {
 public:
  static constexpr int DRAW_INDEX = 5;
  static constexpr float DIALOG_MARGIN = 20;  // the frame keeps this far from the screen's edges
  static constexpr float PROMPT_PLATE_MARGIN = 18;  // the prompt's plate reaches past its text
  static constexpr float PANEL_MARGIN = 12;         // the corner panels from the screen's edges
  static constexpr float TOAST_WIDTH = 520;
  static constexpr float MENU_ROW_LEFT = 12, MENU_ROW_TOP = 96;  // under the level panel
  static constexpr float TOAST_TOP = 16;
  static constexpr float TOAST_GAP = 8;         // kept clear of the area and objective panel
  static constexpr std::size_t MAX_TOASTS = 3;  // a fourth sends the oldest away
  static constexpr std::string_view SAVE_MARK_TEXT = "التقدم لا يُحفظ";
  static inline const Color SAVE_MARK_COLOR{0.95f, 0.5f, 0.38f, 1.0f};
  static constexpr float BODY_LEAST_HEIGHT = 96;  // a dialog's body never shows less (it scrolls)

  // Both services outlive the HUD.
  HUD(Game& game, Sfx& sfx, std::string name = "HUD");
  ~HUD() override;

  // --- status ---
  void set_area(const std::string& name);
  void set_objective(const std::string& text);
  void set_prompt(const std::string& text);
  // The level in Arabic-Indic digits, the bar at xp mod XP_PER_LEVEL.
  void update_xp(int xp, int level);
  // A toast at the bottom of the column: 2.6 s shown, 0.6 s fading, then removed; the oldest goes
  // at once when MAX_TOASTS are shown. The column stands above the modal, clear of the objective.
  void toast(const std::string& msg) override;
  void set_blocking(bool v);
  static std::string _arabic_num(long long n);
  // A lasting line at the top of the screen, above the dialogs' backdrop, for what holds for the
  // whole run (this copy cannot save); empty: none. The toasts make room beneath it.
  void set_notice(const std::string& text);
  // The small mark under the objective that says the progress is not being kept.
  void set_save_mark(bool shown);

  // --- the modal ---
  // With a "تم" button that closes it (its Close); the only opening that clicks.
  void show_dialog(const std::string& title, const std::string& body) override;
  void show_dialog_buttons(const std::string& title, const std::string& body,
                           std::vector<DialogButton> buttons);
  void close_modal();
  void open_inventory();
  void open_notebook();
  void open_settings();
  void open_pause();
  void show_ending(const std::string& title, const std::string& body);
  // The picture the ending stands over, between the status widgets and the modal; while it is up
  // the modal dims the screen less, so the picture shows round the dialog.
  EndingBackdrop& ending_backdrop() const { return *ending_backdrop_; }
  void open_map();
  void _close_map();

  // --- keys and the gamepad ---
  // Escape or the gamepad's B: presses the open dialog's visible Close button, else its Cancel
  // button; false when no dialog is open or it has neither.
  bool back();
  // Moves the visible focus among the open dialog's controls, or presses the focused one; false
  // when no dialog is open or the key did nothing.
  bool navigate(eng::ui::NavKey key);
  // Keys or the gamepad came into use: the open dialog shows its focus on its first control (the
  // settings screen's first setting, otherwise its first button) when none has it yet.
  void ensure_focus();
  // The text of the focused control in the open dialog (a button's text, else its name); empty
  // when none is focused.
  std::string focused_text() const;
  // Set by the session once a key or the gamepad steers the dialogs: every opening then focuses
  // its first button (the settings screen its first control), so the focus shows at once.
  bool focus_on_open = false;

  eng::Signal<bool> ui_blocking_changed;
  eng::Signal<const std::string&> menu_action;
  // A tap on the shown prompt: the session treats it as a tap on Interact.
  eng::Signal<> prompt_tapped;

  bool blocking = false;
  // The player, set by the session; read by the map. May be empty.
  eng::Handle<eng::Node3D> player_ref;
  // What the map marks, asked at each opening (the session knows the world); empty: the fixed
  // plan with the player where player_ref stands.
  std::function<MapPlan()> map_plan;
  // The pause screen's save; empty: save_game of Game. The session may hold saves back before a
  // game has been started in it.
  std::function<bool()> pause_save;

  // --- what it shows; the widgets are built when the HUD enters the scene ---
  const std::string& area_text() const;
  const std::string& objective_text() const;
  const std::string& level_text() const;
  float xp_value() const;
  float xp_max() const;
  const std::string& prompt_text() const;
  // The toasts' texts, oldest first, without those leaving at the end of this frame.
  std::vector<std::string> toasts() const;
  bool modal_visible() const;
  const std::string& modal_title() const;
  // The body as it was given, with its kept markup; it stays until the next opening.
  const std::string& modal_body() const;
  // The dialog's button texts in the order given (right to left on the screen), without those
  // leaving at the end of this frame.
  std::vector<std::string> modal_buttons() const;
  // The map surface shown now, or null.
  MapCanvas* map_canvas() const;
  const std::string& notice_text() const;
  bool save_mark_shown() const;

 protected:
  void on_enter_tree() override;
  void on_exit_tree() override;

 private:
  void _build_status();
  void _build_modal();
  void _build_toasts();
  // Keeps the toast column clear of the area and objective panel.
  void _place_toasts();
  void _build_notice();
  // Shared by every opening except the map's.
  void _open(const std::string& title, const std::string& body, std::vector<DialogButton> buttons);
  void _clear_buttons();
  void _remove_map();
  // Returns the first of the new buttons, or null.
  eng::ui::Control* _add_buttons(std::vector<DialogButton> buttons);
  void _build_settings_controls();
  // A setting the settings screen changed: into Game, written (unless a drag is still going on)
  // and applied.
  void _set_setting(std::string_view key, eng::Json value, bool write = true);
  void _show_modal();
  // Keeps the frame within the screen: the body scrolls beyond this height.
  void _fit_body(eng::ui::Vec2 logical);

  Game& game_;
  Sfx& sfx_;

  eng::ui::Control* root_ = nullptr;
  eng::ui::Control* area_panel_ = nullptr;
  eng::ui::Control* menu_row_ = nullptr;
  eng::ui::Label* area_label_ = nullptr;
  eng::ui::Label* objective_label_ = nullptr;
  eng::ui::Label* level_label_ = nullptr;
  eng::ui::ProgressBar* xp_bar_ = nullptr;
  eng::ui::Label* prompt_label_ = nullptr;
  eng::ui::Panel* prompt_plate_ = nullptr;  // beneath the prompt, shown with it
  eng::ui::VStack* toast_box_ = nullptr;
  eng::ui::Label* save_mark_ = nullptr;
  eng::ui::Panel* notice_panel_ = nullptr;  // above the modal
  eng::ui::Label* notice_label_ = nullptr;

  eng::ui::Control* modal_ = nullptr;
  eng::ui::ColorRect* modal_dim_ = nullptr;
  EndingBackdrop* ending_backdrop_ = nullptr;
  eng::ui::Label* modal_title_ = nullptr;
  eng::ui::ScrollBox* modal_scroll_ =
      nullptr;  // the body scrolls here when it is taller than the screen
  eng::ui::RichTextLabel* modal_body_ = nullptr;
  eng::ui::VStack* extra_ = nullptr;  // under the body, scrolled with it: the settings' controls
  eng::ui::CenterBox* map_slot_ = nullptr;  // between the body and the buttons
  eng::ui::HStack* modal_buttons_ = nullptr;
  // The buttons in modal_buttons_ now, with their roles (cleared with them).
  std::vector<std::pair<eng::ui::Button*, ButtonRole>> button_roles_;

  eng::Handle<MapCanvas> map_;
  eng::Connection resize_conn_;
};

}  // namespace game
