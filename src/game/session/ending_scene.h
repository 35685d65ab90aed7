#pragma once
// EndingScene: the end of the phase played as a scene once the player walks out through the west
// gate. The touch controls go and the player stands; the camera rises and turns to the desert
// beyond the gate; the picture fades into a drawn desert at dusk; the ending's texts open over
// it; a little later the credits show across its top. The ending dialog's buttons lead back to the
// main menu or, closing it, back to play, where the scene lets go of everything it took.
#include <functional>
#include <string_view>

#include <glm/gtc/constants.hpp>

namespace game {

class CameraRig;
class HUD;
class Player;
class TouchControls;

class EndingScene {
 public:
  enum class Phase { None, Rise, Fade, Texts, Credits };
  static constexpr double RISE_SECONDS = 2.4;   // the camera's climb and turn
  static constexpr double FADE_SECONDS = 1.2;   // the world fading into the picture, after it
  static constexpr double CREDITS_AFTER = 2.5;  // from the texts to the credits
  static constexpr float LIFT = 3.0f;           // metres the camera rises
  static constexpr float DESERT_YAW = glm::half_pi<float>();  // the rig's yaw that looks west
  static constexpr float DESERT_PITCH = -0.05f;               // nearly level, toward the horizon

  // Begins the scene; `open_texts` opens the ending dialog when the picture has faded in.
  void start(CameraRig& rig, HUD& hud, TouchControls& touch, Player& player,
             std::function<void()> open_texts);
  // One frame of dt seconds.
  void update(double dt);
  // The dialog closed to go on playing: controls, view and world come back.
  void finish();

  Phase phase() const { return phase_; }
  double time() const { return time_; }
  static std::string_view phase_name(Phase p);

 private:
  Phase phase_ = Phase::None;
  double time_ = 0.0;
  float yaw_from_ = 0.0f, pitch_from_ = 0.0f;
  CameraRig* rig_ = nullptr;
  HUD* hud_ = nullptr;
  TouchControls* touch_ = nullptr;
  std::function<void()> open_texts_;
};

}  // namespace game
