#pragma once
// The session's words to the player: the main menu, About, the intro and the ending, and the
// objective line that tells the player what to do next. Bodies use the dialog markup; paragraphs
// are separated by one empty line, and gold lead-ins are in #d9b45a.
#include <optional>
#include <string>
#include <string_view>

namespace game {

class Game;
struct SaveSummary;

namespace story {

inline constexpr std::string_view GAME_TITLE = "قرمنديس";

inline constexpr std::string_view CONTINUE_BUTTON = "استكمال اللعبة";
inline constexpr std::string_view NEW_GAME_BUTTON = "لعبة جديدة";
inline constexpr std::string_view ABOUT_BUTTON = "عن اللعبة";
inline constexpr std::string_view RESTORE_BUTTON = "استعادة اللعبة السابقة";

// New game over a save asks first.
inline constexpr std::string_view NEW_GAME_QUESTION_TITLE = "بدء لعبة جديدة؟";
inline constexpr std::string_view NEW_GAME_CONFIRM = "ابدأ من جديد";
inline constexpr std::string_view NEW_GAME_CANCEL = "إلغاء";
inline constexpr std::string_view BACKUP_FAILED_TOAST =
    "تعذر حفظ نسخة من لعبتك، فلم تبدأ لعبة جديدة";
inline constexpr std::string_view RESTORE_FAILED_TOAST = "تعذرت استعادة اللعبة السابقة";

inline constexpr std::string_view INTRO_TITLE = "البداية";
inline constexpr std::string_view ENDING_TITLE = "نهاية المرحلة الأولى";
inline constexpr std::string_view CONTINUED_TOAST = "تم استكمال اللعبة";
inline constexpr std::string_view SAVE_FAILED_TOAST = "تعذر الحفظ";
// Continue could not read the save this time; it stays where it is, for another try.
inline constexpr std::string_view SAVE_UNREADABLE_TOAST = "تعذر قراءة الحفظ";
// A save that could not be used could not be moved aside either; it stays, and nothing replaces it.
inline constexpr std::string_view SAVE_KEPT_TOAST = "تعذر نقل الحفظ جانبا، فبقي في مكانه";
// The lasting lines of a copy that cannot save. Another copy of the game holds the data folder:
inline constexpr std::string_view ALREADY_RUNNING_NOTICE =
    "اللعبة تعمل في نافذة أخرى، ولن يحفظ شيء هنا";
// The data folder could not be made:
inline constexpr std::string_view NO_DATA_DIR_NOTICE = "تعذر إنشاء مجلد الحفظ، فلن يحفظ شيء";
// The data folder cannot be written (or its lock could not be had):
inline constexpr std::string_view UNWRITABLE_NOTICE = "تعذر الحفظ في مجلد البيانات، فلن يحفظ شيء";

inline constexpr std::string_view CAVE_AREA = "كهف المفتاح";
inline constexpr std::string_view OUTSKIRTS_AREA = "أطراف القرية المنسية";
inline constexpr std::string_view VILLAGE_AREA = "القرية المنسية";

std::string main_menu_body();
// Names what the saved game holds (when it can be read) and how to bring it back; `replaces`
// when an older copy is kept already and will give way.
std::string new_game_question(const std::optional<SaveSummary>& saved, bool replaces);
std::string about_body();
std::string intro_body();
// The statistics lines show Western digits next to the Arabic-Indic ten.
std::string ending_body(int solved, int level, int xp);

// The area of a world position: the cave corridor and chamber, the outskirts past 20 m from the
// square (height included), or the village.
const std::string& area_at(float x, float y, float z);

// The first rule that holds: the ending shown, the seal gate open, the cave key still to find,
// then the seals to collect or to place.
std::string objective(const Game& game, bool ending_done);

}  // namespace story
}  // namespace game
