// The fixed screens of the modal: bag, notebook, settings, pause and the ending.
#include <cmath>
#include <cstdio>

#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/audio/sfx.h"
#include "game/hud/hud.h"
#include "game/hud/interface_fit.h"
#include "game/state/game.h"
#include "game/state/settings.h"

namespace game {

namespace {
using eng::ui::HAlign;
using eng::ui::TouchFilter;

// The colour closes before the space, so only the dot is gold and the name after it keeps the
// text's own colour.
constexpr const char* BULLET = "[color=#d9b45a]•[/color] ";

// The parent takes ownership; the raw pointer handed back is good only while the child lives. The
// cast is unchecked and relies on add_child returning the very node it was given.
template <class T>
T* put(eng::Node* parent, std::unique_ptr<T> child) {
  return static_cast<T*>(parent->add_child(std::move(child)));
}

// Searches depth first: a child is tested before its own subtree, and that subtree before the next
// sibling. The starting node itself is not tested, and the first of several equal names wins.
eng::Node* named(const eng::Node& under, std::string_view name) {
  for (const auto& c : under.children()) {
    if (c->name() == name) return c.get();
    if (eng::Node* n = named(*c, name)) return n;
  }
  return nullptr;
}
// Every row gives its name and value the same minimum width, so the sliders between them line up
// from row to row as long as the texts fit.
constexpr float SETTING_NAME_WIDTH = 210;
constexpr float SETTING_VALUE_WIDTH = 70;
constexpr float SETTING_ROW_HEIGHT = SMALLEST_TARGET;  // a row is a finger high

// "٠٫٨" for 0.8: Arabic-Indic digits and the Arabic decimal separator.
std::string arabic_decimal(float v) {
  // snprintf stops at the buffer's size, so a huge value is cut short and does not overrun.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", double(v));
  std::string out;
  for (const char* c = buf; *c; ++c) {
    if (*c >= '0' && *c <= '9') {
      // In UTF-8 the digits ٠ to ٩ are the byte D9 followed by A0 to A9, so the digit's value is
      // added to the second byte: '8' becomes D9 A8.
      out.push_back(char(0xD9));
      out.push_back(char(0xA0 + (*c - '0')));
    } else if (*c == '.') {
      out += "٫";
    } else {
      // Whatever is neither digit nor point, such as a minus sign, is kept as it is.
      out.push_back(*c);
    }
  }
  return out;
}
}  // namespace

void HUD::open_inventory() {
  std::string body;
  if (game_.inventory.empty()) {
    body = "[center]الحقيبة فارغة حتى الآن.[/center]";
  } else {
    for (const InventoryEntry& e : game_.inventory) {
      body += BULLET;
      body += e.name;
      // One of a thing shows its name alone; the count appears from two upward.
      if (e.count > 1) body += "  (×" + _arabic_num(e.count) + ")";
      body += "\n";
    }
  }
  _open("الحقيبة", body, {{"تم", [this] { close_modal(); }, ButtonRole::Close}});
}

void HUD::open_notebook() {
  std::string body;
  if (game_.notes.empty()) {
    body = "[center]الدفتر فارغ. اقرأ النقوش واللوحات الحجرية لتسجّل الأدلة.[/center]";
  } else {
    for (const Note& n : game_.notes) {
      body += "[color=#d9b45a][b]";
      body += n.title;
      body += "[/b][/color]\n";
      body += n.body;
      body += "\n\n";
    }
  }
  _open("دفتر الأدلة", body, {{"تم", [this] { close_modal(); }, ButtonRole::Close}});
}

void HUD::open_settings() {
  // These pairs are only the explanatory text. The controls are built separately in
  // _build_settings_controls, so a new setting needs a line here and a row there.
  struct Row {
    const char* name;
    const char* text;
  };
  std::string body;
  for (const Row& r : {Row{"الصوت", "اضبط مستوى الصوت العام من الشريط أدناه."},
                       Row{"الظلال", "تؤثر على الأداء على الهواتف المتوسطة."},
                       Row{"الحساسية", "سرعة دوران الكاميرا بالسحب."},
                       Row{"اللغة", "العربية (الإنجليزية في تحديث قادم)."}}) {
    body += "[b]";
    body += r.name;
    body += "[/b]: ";
    body += r.text;
    body += "\n";
  }
  body += "\n";
  body +=
      "التحكم: عصا التحكم يسار الشاشة للحركة، اسحب بأي مكان آخر لتدوير الكاميرا، وأزرار (قفز / جري / تفاعل) يمين الشاشة.";
  _open("الإعدادات", body, {{"إغلاق", [this] { close_modal(); }, ButtonRole::Close}});
  _build_settings_controls();
}

// The single path from most controls to the game's settings. Sliders pass write as false while
// they move and true once committed; toggles and choices leave it at its default.
void HUD::_set_setting(std::string_view key, eng::Json value, bool write) {
  // A drag still going on is heard now and written when it lifts.
  game_.set_setting(key, std::move(value), write);
}

// Under the text lines, one row a setting: its name on the right, its control to the left of it.
void HUD::_build_settings_controls() {
  using eng::ui::HStack;
  // Read once, to give each control its starting position. Nothing here follows a setting that is
  // changed elsewhere while the screen is open.
  const Settings now = read_settings(game_);
  const Color track{0.2f, 0.16f, 0.1f, 0.95f}, knob = PARCH, focus = eng::ui::lightened(GOLD, 0.4f);

  // Returns the row, already inside extra_, together with a name label that nobody owns yet. Each
  // caller must put that label in after its other controls, or the row stays without a name.
  auto row = [this](const char* name) {
    auto* r = extra_->add<HStack>();
    r->set_separation(12);
    r->set_touch_filter(TouchFilter::Ignore);
    r->set_min_size({0, SETTING_ROW_HEIGHT});
    auto label = _label(name, 21, GOLD, HAlign::Right, true);
    label->set_min_size({SETTING_NAME_WIDTH, 0});
    label->set_v_align(eng::ui::VAlign::Center);
    // Added last: a stack lays out left to right, so the name stands at the right end.
    return std::pair<HStack*, std::unique_ptr<eng::ui::Label>>(r, std::move(label));
  };
  // Builds a row that reads, from the left, value, slider, name. Each movement refreshes the value
  // text and calls set with false; the commit calls it again with true.
  auto slider = [&](const char* name, const char* id, float lo, float hi, float step,
                    float key_step, float value, const std::function<std::string(float)>& shown,
                    const std::function<void(float, bool)>& set) {
    auto [r, label] = row(name);
    auto* value_label = put(r, _label(shown(value), 20, PARCH, HAlign::Center));
    value_label->set_min_size({SETTING_VALUE_WIDTH, 0});
    value_label->set_v_align(eng::ui::VAlign::Center);
    auto* s = r->add<eng::ui::Slider>(id);
    s->set_h_size(eng::ui::SizeMode::Fill, true);
    s->set_min_size({0, SETTING_ROW_HEIGHT});
    s->set_range(lo, hi);
    s->set_step(step);
    s->set_key_step(key_step);
    s->set_value(value);
    s->set_from_right(true);  // right to left: the least at the right end
    s->set_colors(track, GOLD, knob, focus);
    // Connected after set_value, so the starting value cannot reach set. The handlers copy shown
    // and set, because the references given to this helper do not outlast the call that builds the
    // screen, while the slider does.
    s->value_changed
        .connect([value_label, shown, set](float v) {
          value_label->set_text(shown(v));
          set(v, false);
        })
        .release();
    s->committed.connect([set](float v) { set(v, true); }).release();
    put(r, std::move(label));
  };
  auto toggle = [&](const char* name, const char* id, bool on, std::string_view key) {
    auto [r, label] = row(name);
    auto* spacer = r->add<eng::ui::Control>();
    // The spacer takes up the spare width and so pushes the switch to the right, next to its name.
    spacer->set_h_size(eng::ui::SizeMode::Fill, true);
    spacer->set_touch_filter(TouchFilter::Ignore);
    auto* t = r->add<eng::ui::Toggle>(id);
    t->set_on(on);
    t->set_mirrored(true);
    t->set_v_size(eng::ui::SizeMode::Center);
    t->set_min_size({0, SETTING_ROW_HEIGHT});  // a finger's height, the pill drawn within
    t->set_colors({0.3f, 0.26f, 0.2f, 0.95f}, GOLD, knob, focus);
    // The handler runs long after this call, so it keeps its own string and not a view of the
    // caller's.
    const std::string k(key);
    t->toggled.connect([this, k](bool v) { _set_setting(k, v); }).release();
    put(r, std::move(label));
  };
  // One of several, drawn right to left: the first choice at the right end.
  struct Option {
    std::string label, id;
    int value;
  };
  auto choice = [&](const char* name, const std::vector<Option>& options, int current, float width,
                    const std::function<void(int)>& set) {
    auto [r, label] = row(name);
    auto* spacer = r->add<eng::ui::Control>();
    spacer->set_h_size(eng::ui::SizeMode::Fill, true);
    spacer->set_touch_filter(TouchFilter::Ignore);
    // The handlers share one list. Each is connected while the list is still being filled, yet by
    // the time a button is pressed it sees the whole group.
    auto group = std::make_shared<std::vector<eng::ui::Button*>>();
    // Walked backwards because the stack fills from the left: for low, medium, high the buttons
    // are added high, medium, low, which leaves low beside the name.
    for (auto it = options.rbegin(); it != options.rend(); ++it) {
      const int value = it->value;
      auto b = _button(it->label, {}, 19);
      b->set_name(it->id);
      b->set_min_size({width, SETTING_ROW_HEIGHT});
      b->set_toggle_mode(true);
      // If current matches no option, no button starts lit, so callers must pass a value that is
      // in the list.
      b->set_on(value == current);
      eng::ui::Button* raw = put(r, std::move(b));
      group->push_back(raw);
      raw->pressed
          .connect([group, raw, set, value] {
            // Every button is set, the pressed one included, so exactly one stays lit even when
            // the lit one is pressed again. set runs in that case too.
            for (eng::ui::Button* other : *group) other->set_on(other == raw);
            set(value);
          })
          .release();
    }
    put(r, std::move(label));
  };

  // The slider works in whole percent while the setting is a fraction: a stored 0.55 shows as 55,
  // and dragging to 80 stores 0.8.
  slider(
      "الصوت", "volume", 0, 100, 1, 5, std::round(now.volume * 100),
      [](float v) { return _arabic_num(std::lround(v)) + "٪"; },
      [this, last_click = std::make_shared<long>(std::lround(now.volume * 10))](float v,
                                                                                bool commit) {
        _set_setting(setting::VOLUME, double(v) / 100.0, commit);
        // Heard while dragged: a click at every tenth crossed, at the new volume.
        const long tenth = std::lround(v / 10);
        // The change falls halfway between tens, because lround rounds: 64 gives 6 and 65 gives 7,
        // so that step clicks. A commit makes no sound.
        if (!commit && tenth != *last_click) sfx_.play("click", 1.0f, -10.0f);
        *last_click = tenth;
      });
  toggle("الظلال", "shadows", now.shadows, setting::SHADOWS);
  slider(
      "الحساسية", "sensitivity", SENSITIVITY_MIN, SENSITIVITY_MAX, 0.1f, 0.2f, now.sensitivity,
      [](float v) { return arabic_decimal(v); },
      [this](float v, bool commit) {
        // Rounded again in double, because the float nearest 0.8 widens to about 0.800000012; this
        // stores 0.8.
        _set_setting(setting::SENSITIVITY, std::round(double(v) * 10) / 10, commit);
      });
  toggle("عكس المحور العمودي", "invert_y", now.invert_y, setting::INVERT_Y);
  choice("الجودة",
         {{"منخفضة", "quality_0", QUALITY_LOW},
          {"متوسطة", "quality_1", QUALITY_MEDIUM},
          {"عالية", "quality_2", QUALITY_HIGH}},
         now.quality, 96, [this](int v) { _set_setting(setting::QUALITY, v); });
  // Automatic follows the frame rate (and keeps a browser's picture to two pixels a CSS pixel);
  // full draws every pixel of the window.
  choice("دقة الصورة", {{"تلقائية", "resolution_auto", 1}, {"كاملة", "resolution_full", 0}},
         now.adaptive_resolution ? 1 : 0, 96,
         [this](int v) { _set_setting(setting::ADAPTIVE_RESOLUTION, v == 1); });
  // Automatic, then the sizes this screen holds; a stored size beyond them shows as the largest.
  const InterfaceFit fit = ui() ? fit_interface(*ui()) : fit_interface({1280, 720}, 1, 0);
  // Value 0 stands for automatic and the others are percentages: an offered 100 becomes the button
  // named interface_100.
  std::vector<Option> sizes{{"تلقائي", "interface_auto", 0}};
  for (int size : fit.offered)
    sizes.push_back({_arabic_num(size) + "٪", "interface_" + std::to_string(size), size});
  const int in_effect = interface_size_in_effect(now, fit);
  // Choosing automatic sets only its own flag and leaves the stored size alone. While the flag is
  // on, 0 is passed as current, so the first option is lit whatever size is stored.
  choice("حجم الواجهة", sizes, now.interface_auto ? 0 : in_effect, 80, [this](int v) {
    if (v == 0) {
      _set_setting(setting::INTERFACE_AUTO, true);
      return;
    }
    // The size goes second because its call does the writing for both; the other way round, the
    // cleared flag would be changed but not yet written.
    game_.set_setting(setting::INTERFACE_AUTO, false, false);  // written with the size
    _set_setting(setting::INTERFACE_SIZE, v);
  });
  toggle("الاهتزاز", "haptics", now.haptics, setting::HAPTICS);
  extra_->show();
  // The volume slider is found by the id given to it above. If that id changes, the search yields
  // null, the cast stays null and no control takes the focus.
  if (focus_on_open)
    if (auto* first = dynamic_cast<eng::ui::Control*>(named(*extra_, "volume")))
      first->grab_focus();
}

void HUD::open_pause() {
  // The figures are read when the screen opens. The total of ten is part of the text and does not
  // follow the number of puzzles.
  const std::string body = "المستوى: " + _arabic_num(game_.level) +
                           "   |   الخبرة: " + _arabic_num(game_.xp) + "\n" +
                           "ألغاز محلولة: " + _arabic_num(game_.solved_count()) + " من ١٠" + "\n" +
                           "المكان: " + game_.area_name;
  _open("إيقاف مؤقت", body,
        {{"استكمال", [this] { close_modal(); }, ButtonRole::Close},
         {"حفظ اللعبة",
          [this] {
            // pause_save, when set, takes the place of the game's own save. The result is held
            // until the modal has closed and then picks the toast.
            const bool saved = pause_save ? pause_save() : game_.save_game();
            close_modal();
            toast(saved ? "تم الحفظ" : "تعذر الحفظ");
          }},
         {"الإعدادات", [this] { open_settings(); }},
         {"القائمة الرئيسية", [this] { menu_action.emit("main_menu"); }}});
}

// The menu button only emits menu_action and leaves the modal up, so whoever listens must take the
// player away; the other button closes it and play goes on.
void HUD::show_ending(const std::string& title, const std::string& body) {
  _open(title, body,
        {{"العودة للقائمة الرئيسية", [this] { menu_action.emit("main_menu"); }},
         {"استكمال الاستكشاف", [this] { close_modal(); }, ButtonRole::Close}});
}

}  // namespace game
