#include "engine/render/frame_governor.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr double SLOW = 1.08;       // mean over the period aimed at that steps down
constexpr double MARGIN = 0.985;    // frames that run free keep this far under the period
constexpr double HELD = 0.005;      // within this of the period, frames wait for a refresh
constexpr double ROOMY = 0.75;      // mean under it that steps up at once
constexpr double HELD_PROBE = 2.0;  // seconds held at the rate before one step up is tried
constexpr double ROOM_PROBE = 1.0;  // the same where the frames show room, but not enough to leap
constexpr double MAX_FRAME = 0.25;
constexpr double RECENT_UP = 1.5;  // a slow window this soon after a step up blames the step

float on_grid(float s) { return std::round(s / FrameGovernor::STEP) * FrameGovernor::STEP; }
}  // namespace

FrameGovernor::FrameGovernor(double display_hz, float start_scale)
    : display_hz_(display_hz >= 24 && display_hz <= 500 ? display_hz : 60.0),
      target_hz_(display_hz_),
      scale_(std::clamp(on_grid(start_scale), MIN_SCALE, MAX_SCALE)) {}

void FrameGovernor::reset(float scale) {
  *this = FrameGovernor(display_hz_, std::isfinite(scale) ? scale : MAX_SCALE);
}

void FrameGovernor::set_adaptive(bool on) {
  if (on == adaptive_) return;
  reset(MAX_SCALE);
  adaptive_ = on;
}

void FrameGovernor::set_scale(float s) {
  s = std::clamp(on_grid(s), MIN_SCALE, MAX_SCALE);
  if (s == scale_) return;
  if (s > scale_) since_up_ = 0;
  scale_ = s;
  ++steps_;
}

void FrameGovernor::aim_at(double hz) {
  target_hz_ = hz;
  at_30_time_ = 0;
  failed_scale_ = 2.0f;  // what failed at the other rate says nothing of this one
}

void FrameGovernor::frame(double seconds) {
  if (!(seconds > 0) || seconds > MAX_FRAME) return;
  window_time_ += seconds;
  ++window_frames_;
  if (window_time_ < STEP_SECONDS) return;
  const double mean = window_time_ / window_frames_;
  const double span = window_time_;
  window_time_ = 0;
  window_frames_ = 0;
  frame_ms_ = mean * 1000.0;
  if (!adaptive_) return;
  failed_age_ += span;
  since_up_ += span;
  if (failed_age_ > forget_after_) failed_scale_ = 2.0f;
  judge(mean);
  // The time spent aiming at 30, counted after the judgement so that a switch starts it afresh.
  if (target_hz_ < display_hz_) at_30_time_ += span;
}

void FrameGovernor::judge(double mean) {
  const double period = 1.0 / target_hz_;
  const bool was_probe = probed_;
  probed_ = false;
  // Frames that wait for the display's refresh come at its period to within a hair; frames
  // that run free need a margin under it, or the noise of a busy device takes every other
  // window over. Short of that margin, a try upward is taken back at once, and a scale that
  // stays short two windows running steps down one: else the governor would hold a rate just
  // under the one it aims at.
  const bool held = std::abs(mean - period) <= period * HELD;
  const bool tight = mean > period * MARGIN && !held;
  over_windows_ = tight ? over_windows_ + 1 : 0;
  const bool slow = mean > period * SLOW;
  if (slow || (tight && (was_probe || over_windows_ >= 2))) {
    held_time_ = 0;
    over_windows_ = 0;
    if (scale_ > MIN_SCALE) {
      if (since_up_ <= RECENT_UP) {
        // A step up made the frames slow: not again for a while, and longer each time.
        failed_scale_ = std::min(failed_scale_, scale_);
        failed_age_ = 0;
        forget_after_ = std::min(forget_after_ * 2, 64.0);
      } else if (!slow) {
        // Short of the margin for a while: not again until the failures are forgotten.
        failed_scale_ = std::min(failed_scale_, scale_);
        failed_age_ = 0;
      }
      // Cost follows the pixels, the square of the scale: aim a little under the period. A
      // step up that was only a try goes back one step (a display that waits for its refresh
      // shows a small overrun as a whole refresh missed).
      const float want = std::ceil(scale_ * float(std::sqrt(period * 0.9 / mean)) / STEP) * STEP;
      set_scale(was_probe || !slow ? scale_ - STEP : std::min(want, scale_ - STEP));
    } else if (target_hz_ >= display_hz_ && slow) {
      aim_at(display_hz_ / 2);  // 60 is out of reach: a steady 30
    }
    return;
  }
  if (target_hz_ < display_hz_) {
    // At 30: try the display's rate again now and then, waiting longer after each failure.
    if (mean < (1.0 / display_hz_) * SLOW && at_30_time_ >= retry_60_after_) {
      aim_at(display_hz_);
      retry_60_after_ = std::min(retry_60_after_ * 2, 64.0);
      return;
    }
  }
  const float up = scale_ + STEP;
  if (tight || scale_ >= MAX_SCALE || up >= failed_scale_) {
    held_time_ = 0;
    return;
  }
  if (mean < period * ROOMY) {
    // Room to spare: as far up as the room allows, short of what failed lately.
    const float want = scale_ * float(std::sqrt(period * 0.85 / mean));
    set_scale(std::min(std::max(want, up), failed_scale_ - STEP));
    held_time_ = 0;
    return;
  }
  // Held at the rate (a display that waits for its refresh shows no room): one step up now and
  // then, taken back if it makes the frames slow.
  held_time_ += STEP_SECONDS;
  if (held_time_ >= (held ? HELD_PROBE : ROOM_PROBE)) {
    set_scale(up);
    held_time_ = 0;
    probed_ = true;
    return;
  }
}

}  // namespace eng
