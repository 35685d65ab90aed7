#pragma once
// The faces the build lays beside the test program (it runs from <build>/bin): an Arabic face
// for the text, ui and render suites, its bold cut, and the fallback face the build puts in
// fonts/fallback/.
inline constexpr const char* ARABIC_FONT = "fonts/Amiri-Regular.ttf";
inline constexpr const char* BOLD_FONT = "fonts/Amiri-Bold.ttf";  // its bold cut
inline constexpr const char* FALLBACK_FONT = "fonts/fallback/DejaVuSans.ttf";
