#pragma once
// The window-wide theme: the font and size of every control that names none of its own.
#include <filesystem>
#include <memory>

#include "engine/text/font.h"

namespace eng::ui {

inline constexpr float DEFAULT_FONT_SIZE = 20;

struct Theme {
  std::shared_ptr<Font> font;  // never null once set through UiRoot::set_theme
  float font_size = DEFAULT_FONT_SIZE;
};

// Fonts by path, loaded once per program and shared by every control that names them. A relative
// path is looked up in the asset directory. A font that cannot be loaded comes back empty (it
// draws nothing) and is not tried again.
std::shared_ptr<Font> load_font(const std::filesystem::path& path);
// The same, with `bold` (looked up the same way) as the bold face of its bold spans, given to the
// font the first time it is asked for; a bold face that does not load leaves bold synthetic.
std::shared_ptr<Font> load_font(const std::filesystem::path& path,
                                const std::filesystem::path& bold);

// An empty font (it draws nothing) at the default size, until the program sets its own.
Theme default_theme();

}  // namespace eng::ui
