/*
 * Builds the Arabic text the session shows: dialog bodies with colour and bold markup, the name of
 * the area at a position, and the objective line. The functions change no game state; they format
 * what the caller passes in or read it from the Game. Wording shared with buttons and area labels
 * comes from the header's constants, so that both places agree.
 */
#include "game/session/story.h"

#include <cmath>

#include "game/hud/hud.h"
#include "game/puzzles/seal_gate.h"
#include "game/state/game.h"

namespace game::story {

namespace {
// The gold of lead-ins.
std::string gold(std::string_view text) {
  return "[color=#d9b45a]" + std::string(text) + "[/color]";
}
// The About dialog's lead-ins: gold and bold.
std::string lead_in(std::string_view text) { return gold("[b]" + std::string(text) + "[/b]"); }
}  // namespace

std::string main_menu_body() {
  return "اختر طريقة البدء.\n\n"
         "التحكم: عصا التحكم يسار الشاشة، اسحب في أي مكان لتدوير الكاميرا، والأزرار يمين الشاشة "
         "(قفز / جري / تفاعل).";
}

std::string new_game_question(const std::optional<SaveSummary>& saved, bool replaces) {
  std::string body = "ستبدأ لعبة جديدة من أولها، وتترك لعبتك المحفوظة";
  if (saved) {
    // Rounds to the nearest minute, halves upward: 89 s gives 1, 90 s gives 2, and under 30 s
    // shows 0.
    const long long minutes = std::llround(saved->playtime / 60.0);
    body += ":\n" + gold("المستوى: ") + HUD::_arabic_num(saved->level) + "   |   " +
            gold("الخبرة: ") + HUD::_arabic_num(saved->xp) + "\n" + gold("ألغاز محلولة: ") +
            HUD::_arabic_num(saved->solved) + " من ١٠" + "   |   " + gold("وقت اللعب: ") +
            HUD::_arabic_num(minutes) + " دقيقة";
  } else {
    // Both branches continue the sentence begun above, which is why it has no full stop yet.
    body += "، وإن تعذرت قراءتها الآن.";
  }
  body += "\n\nتحفظ منها نسخة، تعيدها متى شئت من القائمة الرئيسية بزر «";
  body += RESTORE_BUTTON;
  body += "».";
  if (replaces) body += " وتحل هذه النسخة محل النسخة التي حفظت من قبل.";
  return body;
}

std::string about_body() {
  return "هذه هي المرحلة الأولى من «قرمنديس»: نموذج أولي قابل للعب.\n\n"
         "آدم شاب يعثر في كهف مهجور على مفتاح أثري، فيكشف له المفتاح خريطة مدينة اختفت قبل آلاف "
         "السنين.\n\n" +
         lead_in("في هذه النسخة:") +
         " القرية المنسية، والكهف، و١٠ ألغاز، و٣ غرف سرية، والحفظ التلقائي، والخريطة، والحقيبة "
         "والدفتر.\n\n" +
         lead_in("المراحل القادمة:") +
         " غابة الأسرار، المدينة تحت الأرض، عالم السماء، المعبد الأخير.";
}

std::string intro_body() {
  return "في كهف مهجور شمال القرية، عثر آدم على شيء لم يعثر عليه أحد من قبله.\n\n"
         "مفتاح أثري ثقيل، نُقشت عليه خريطة مدينة كاملة اختفت قبل آلاف السنين، ولا أثر لها على أي "
         "خريطة.\n\n" +
         gold("مهمتك:") + " ادخل الكهف شمال القرية وابحث عن المفتاح.";
}

// The total of ten is written into the text here, and also in new_game_question, about_body and
// objective; a change in the number of puzzles has to reach all four.
std::string ending_body(int solved, int level, int xp) {
  return "عبر آدم بوابة الأختام، ووقف أمام المعبد الأخير.\n\n"
         "اكتملت الأختام الثلاثة، وبدأ الباب المغلق منذ آلاف السنين يتحرك.\n\n" +
         gold("هنا تنتهي المرحلة الأولى من «قرمنديس».") + "\n\n" +
         "ألغاز محلولة: " + std::to_string(solved) + " من ١٠\n" +
         "المستوى: " + std::to_string(level) + "   |   الخبرة: " + std::to_string(xp) + "\n\n" +
         "في المرحلة الثانية: غابة الأسرار، والمدينة تحت الأرض، وعالم السماء، والمعبد الأخير.";
}

const std::string& area_at(float x, float y, float z) {
  // Made once: the frame loop asks every frame and hands the name on by reference.
  static const std::string cave(CAVE_AREA), outskirts(OUTSKIRTS_AREA), village(VILLAGE_AREA);
  // Tested before the distance, since most of the cave also lies past 20: (0, 0, -25) would
  // otherwise be outskirts. Height plays no part here.
  if (z < -19.0f && std::abs(x) < 9.0f) return cave;
  if (std::sqrt(x * x + y * y + z * z) > 20.0f) return outskirts;
  return village;
}

// Session::_refresh_objective calls this only when its key changes, so any new state read here
// must join that key or the line goes stale.
std::string objective(const Game& game, bool ending_done) {
  if (ending_done) return "نهاية المرحلة الأولى — شكرًا للعبك";
  if (game.is_solved("seals")) return "ادخل بوابة الأختام غرب القرية";
  if (!game.is_solved("cave_key")) return "ادخل الكهف شمال القرية وابحث عن المفتاح الأثري";
  // A seal set on its seat leaves the bag: those count as gathered, and with the rest in hand
  // what is left is to place them.
  int seals = 0, held = 0;
  for (const char* id : SealGate::SEAL_IDS) {
    held += game.has_item(id) ? 1 : 0;
    // The "or" counts a seal once even if it is both held and placed; a flag that is not exactly
    // true does not count.
    seals +=
        game.has_item(id) || game.get_flag(SealGate::placed_flag(id)) == eng::Json(true) ? 1 : 0;
  }
  // Two placed and one held give seals 3, held 1: the placing line. One placed and one held give
  // seals 2: still gathering.
  if (seals < 3 || held == 0)
    return "حُل الألغاز واجمع الأختام الثلاثة من الغرف السرية (ألغاز محلولة: " +
           std::to_string(game.solved_count()) + " من ١٠)";
  return "ضع الأختام الثلاثة على مقاعد بوابة الأختام غرب القرية";
}

}  // namespace game::story
