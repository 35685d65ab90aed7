// The fixed screens of the modal: bag, notebook, settings, pause and the ending.
#include "game/state/game.h"
#include "game/hud/hud.h"

namespace game {

namespace {
constexpr const char* BULLET = "[color=#d9b45a]•[/color] ";
}  // namespace

void HUD::open_inventory() {
  std::string body;
  if (game_.inventory.empty()) {
    body = "[center]الحقيبة فارغة حتى الآن.[/center]";
  } else {
    for (const InventoryEntry& e : game_.inventory) {
      body += BULLET;
      body += e.name;
      if (e.count > 1) body += "  (×" + _arabic_num(e.count) + ")";
      body += "\n";
    }
  }
  _open("الحقيبة", body, {{"تم", [this] { close_modal(); }}});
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
  _open("دفتر الأدلة", body, {{"تم", [this] { close_modal(); }}});
}

void HUD::open_settings() {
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
  body += "التحكم: عصا التحكم يسار الشاشة للحركة، اسحب بأي مكان آخر لتدوير الكاميرا، وأزرار (قفز / جري / تفاعل) يمين الشاشة.";
  _open("الإعدادات", body, {{"إغلاق", [this] { close_modal(); }}});
}

void HUD::open_pause() {
  const std::string body = "المستوى: " + _arabic_num(game_.level) + "   |   الخبرة: " + _arabic_num(game_.xp) +
                           "\n" + "ألغاز محلولة: " + _arabic_num(game_.solved_count()) + " من ١٠" + "\n" +
                           "المكان: " + game_.area_name;
  _open("إيقاف مؤقت", body,
        {{"استكمال", [this] { close_modal(); }},
         {"حفظ اللعبة",
          [this] {
            const bool saved = pause_save ? pause_save() : game_.save_game();
            close_modal();
            toast(saved ? "تم الحفظ" : "تعذر الحفظ");
          }},
         {"الإعدادات", [this] { open_settings(); }},
         {"القائمة الرئيسية", [this] { menu_action.emit("main_menu"); }}});
}

void HUD::show_ending(const std::string& title, const std::string& body) {
  _open(title, body,
        {{"العودة للقائمة الرئيسية", [this] { menu_action.emit("main_menu"); }},
         {"استكمال الاستكشاف", [this] { close_modal(); }}});
}

}  // namespace game
