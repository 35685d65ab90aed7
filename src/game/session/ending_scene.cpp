/*
 * Plays a timed camera and screen sequence on one running clock. start borrows the rig, HUD and
 * touch controls and notes the view it sets out from; update moves the phase on as the clock
 * passes 2.4 s (fade), 3.6 s (texts) and 6.1 s (credits); finish resets the backdrop, the touch
 * controls and the rig's lift. Outside a running scene, update and finish do nothing.
 */
#include "game/session/ending_scene.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/hud/ending_backdrop.h"
#include "game/hud/hud.h"
#include "game/hud/touch_controls.h"
#include "game/player/camera_rig.h"
#include "game/player/player.h"

namespace game {
namespace {

// Eases in and out over 0..1.
float smooth(double t) {
  // Clamped first, so a time past the end holds at 1; 0.25 gives 0.0625 * 2.5, about 0.156.
  const float x = std::clamp(float(t), 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

}  // namespace

void EndingScene::start(CameraRig& rig, HUD& hud, TouchControls& touch, Player& player,
                        std::function<void()> open_texts) {
  rig_ = &rig;
  hud_ = &hud;
  touch_ = &touch;
  open_texts_ = std::move(open_texts);
  phase_ = Phase::Rise;
  time_ = 0.0;
  // From the view he walked out with, along the shorter way round to the desert.
  yaw_from_ = DESERT_YAW + std::remainder(rig.yaw - DESERT_YAW, glm::two_pi<float>());
  pitch_from_ = rig.pitch;
  touch.stand_aside(true);  // fingers on the stick let go
  player.input_dir = glm::vec2(0.0f);
  player.frozen = true;
}

void EndingScene::update(double dt) {
  if (phase_ == Phase::None || !rig_) return;
  time_ += dt;
  // k stays 1 after the rise, so later frames keep writing the desert view to the rig.
  const float k = smooth(time_ / RISE_SECONDS);
  rig_->lift = LIFT * k;
  rig_->yaw = yaw_from_ + (DESERT_YAW - yaw_from_) * k;
  rig_->pitch = pitch_from_ + (DESERT_PITCH - pitch_from_) * k;

  const double faded = RISE_SECONDS + FADE_SECONDS;
  if (phase_ == Phase::Rise && time_ >= RISE_SECONDS) phase_ = Phase::Fade;
  if (phase_ == Phase::Fade) {
    hud_->ending_backdrop().set_opacity(smooth((time_ - RISE_SECONDS) / FADE_SECONDS));
    if (time_ >= faded) {
      // The phase moves on before the callback, so the texts open once and a finish() called from
      // inside it is not overwritten.
      phase_ = Phase::Texts;
      if (open_texts_) open_texts_();
    }
  }
  if (phase_ == Phase::Texts && time_ >= faded + CREDITS_AFTER) {
    phase_ = Phase::Credits;
    hud_->ending_backdrop().show_credits(true);
  }
}

void EndingScene::finish() {
  if (phase_ == Phase::None) return;
  phase_ = Phase::None;
  if (hud_) {
    hud_->ending_backdrop().show_credits(false);
    hud_->ending_backdrop().set_opacity(0.0f);
  }
  if (touch_) touch_->stand_aside(false);
  if (rig_) rig_->lift = 0.0f;  // the rig glides back down to its follow height
}

std::string_view EndingScene::phase_name(Phase p) {
  switch (p) {
    case Phase::None:
      return "none";
    case Phase::Rise:
      return "rise";
    case Phase::Fade:
      return "fade";
    case Phase::Texts:
      return "texts";
    case Phase::Credits:
      return "credits";
  }
  return "none";
}

}  // namespace game
