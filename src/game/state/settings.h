#pragma once
// The settings as the game uses them: each stored value read back within its range (a value of
// the wrong kind gives the default, a number out of range is clamped), the quality steps, and the
// keys the settings screen writes. The map in Game keeps what the file held, unknown keys too.
#include <string_view>

#include "engine/render/renderer.h"
#include "game/state/files.h"

namespace game {

class Game;

namespace setting {
inline constexpr std::string_view VOLUME = "volume";
inline constexpr std::string_view SHADOWS = "shadows";
inline constexpr std::string_view SENSITIVITY = "sensitivity";
inline constexpr std::string_view INVERT_Y = "invert_y";
inline constexpr std::string_view QUALITY = "quality";
// Not among the defaults written at first. An interface size alone (as older files hold it) is
// the player's choice; `interface_auto` true, or neither key, sizes the interface for the screen.
inline constexpr std::string_view INTERFACE_SIZE = "interface_size";
inline constexpr std::string_view INTERFACE_AUTO = "interface_auto";
// Short buzzes on a button press and on a solve, where the device has them; absent means on.
inline constexpr std::string_view HAPTICS = "haptics";
// The 3D picture's resolution follows the frame rate (absent means on); off draws every pixel.
inline constexpr std::string_view ADAPTIVE_RESOLUTION = "adaptive_resolution";
}  // namespace setting

inline constexpr float SENSITIVITY_MIN = 0.1f;  // the range the camera rig takes
inline constexpr float SENSITIVITY_MAX = 5.0f;
inline constexpr int QUALITY_LOW = 0, QUALITY_MEDIUM = 1, QUALITY_HIGH = 2;

struct Settings {
  float volume = float(DEFAULT_VOLUME);  // 0..1
  bool shadows = true;
  float sensitivity = 1.0f;
  bool invert_y = false;
  int quality = QUALITY_MEDIUM;
  int interface_size = 100;  // percent, a multiple of 25 from 100 to 300
  bool interface_auto = true;
  bool haptics = true;
  bool adaptive_resolution = true;
};

// What a quality level draws with. Medium is the full picture with a 2048 shadow map; low draws
// the 3D view at 0.6 of the window's pixels with a 1024 map and no glow round glowing things;
// high at full size with a 4096 map.
struct QualityStep {
  float render_scale;
  int shadow_map_size;
  bool glow;
};
QualityStep quality_step(int quality);

// The stored values, each within its range; defaults for what is missing or of the wrong kind.
// A quality is rounded and clamped to 0..2; an interface size goes to the nearest multiple of 25
// within 100..300 (what a screen holds of it is for the HUD to say).
Settings read_settings(const Game& game);

// The renderer's part of the settings: shadows, shadow-map size, render scale and glow. With
// adaptive resolution the quality's render scale is multiplied by the governor's and kept to at
// most MAX_PIXELS_PER_POINT pixels a window point (`pixels_per_point`: the window's); without it
// every pixel of the window is drawn at the quality's scale.
inline constexpr float MAX_PIXELS_PER_POINT = 2;
void apply_render_settings(const Settings& s, eng::RenderSettings& out, float governor_scale = 1.0f,
                           float pixels_per_point = 1.0f);

}  // namespace game
