/*
 * Fonts are loaded through one program-wide map from full path to shared font, and the bold
 * overload adds a face to the font found there.
 */
#include "engine/ui/theme.h"

#include <map>
#include <string>

#include "engine/platform/files.h"

namespace eng::ui {

std::shared_ptr<Font> load_font(const std::filesystem::path& path) {
  static std::map<std::string, std::shared_ptr<Font>> cache;
  const std::filesystem::path full = path.is_absolute() ? path : platform::asset_dir() / path;
  // The normalised path is the key, so "x/../a.ttf" and "a.ttf" share one font.
  auto [it, fresh] = cache.try_emplace(full.lexically_normal().string());
  if (fresh) {
    it->second = std::make_shared<Font>();
    (void)it->second->load(full);  // an empty font still lays out, with no glyphs to draw
  }
  return it->second;
}

std::shared_ptr<Font> load_font(const std::filesystem::path& path,
                                const std::filesystem::path& bold) {
  std::shared_ptr<Font> font = load_font(path);
  // The font is shared, so the first bold face that loads serves all its users, and later requests
  // keep it.
  if (font->loaded() && !font->has_bold_face())
    (void)font->set_bold_face(bold.is_absolute() ? bold : platform::asset_dir() / bold);
  return font;
}

Theme default_theme() {
  static const std::shared_ptr<Font> none = std::make_shared<Font>();
  return Theme{none, DEFAULT_FONT_SIZE};
}

}  // namespace eng::ui
