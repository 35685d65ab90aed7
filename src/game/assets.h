#pragma once
// The game's files beside the program, as the build lays them out in the asset directory.
namespace game {

// The Arabic face of every text; the faces in fonts/fallback/ beside it fill in the signs it
// lacks (the engine adds them when it loads this one).
inline constexpr const char* FONT_FILE = "fonts/Amiri-Regular.ttf";
// Its bold cut: what bold markup in a text is drawn in.
inline constexpr const char* BOLD_FONT_FILE = "fonts/Amiri-Bold.ttf";
// What either face must draw before it is trusted: the Arabic letters of the game's texts and
// the Arabic-Indic digits of its panels.
inline constexpr char32_t FONT_MUST_DRAW[] = U"ءآأؤإئابةتثجحخدذرزسشصضطظعغفقكلمنهوىي٠١٢٣٤٥٦٧٨٩";
// The effects and the ambient loop.
inline constexpr const char* AUDIO_DIR = "audio";

}  // namespace game
