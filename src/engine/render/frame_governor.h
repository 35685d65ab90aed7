#pragma once
// FrameGovernor: picks the render scale of the 3D picture (0.5..1 of the window's pixels) that
// holds the display's rate. Fed the time of every frame as the player sees it, it looks at them
// at most every half second: frames too slow for the rate aimed at take the scale down (by the
// square root of the overrun, since cost follows pixels), frames well within it bring the scale
// up, and frames held at the display's rate for a while try one small step up. Frames that do
// not wait for a refresh must keep a small margin under the period: a scale that falls short of
// it steps down, so that noise does not hold the rate just under the one aimed at. A step up that
// made the frames slow is not tried again for a while, so the scale does not hunt between two
// values. Where even the smallest scale cannot hold 60 Hz, it aims at a steady 30 (and tries 60
// again now and then). Pure logic: no clock, no GL.
namespace eng {

class FrameGovernor {
 public:
  static constexpr float MIN_SCALE = 0.5f;
  static constexpr float MAX_SCALE = 1.0f;
  static constexpr double STEP_SECONDS = 0.5;  // at most one step this often
  static constexpr float STEP = 0.05f;         // scales move on this grid

  // `display_hz`: the display's refresh rate (60 when unknown or absurd).
  explicit FrameGovernor(double display_hz = 60.0, float start_scale = MAX_SCALE);

  // One frame took `seconds` (from the previous frame's start to this one's). A frame longer
  // than a quarter second (a stall, the page hidden) or not a time is left out.
  void frame(double seconds);
  // Starts again at `scale` aiming at the display's rate (a new window size, say).
  void reset(float scale);
  // Off: the frames are still measured, and the scale stays full. Turning it on starts afresh.
  void set_adaptive(bool on);
  bool adaptive() const { return adaptive_; }

  float scale() const { return scale_; }
  // The mean frame time of the last half-second window looked at, in milliseconds; 0 before.
  double frame_ms() const { return frame_ms_; }
  // The rate aimed at: the display's, or half of it.
  double target_hz() const { return target_hz_; }
  double display_hz() const { return display_hz_; }
  // Steps taken so far (either way): a settled governor stops adding to it.
  int steps() const { return steps_; }

 private:
  void judge(double mean);
  void set_scale(float s);
  void aim_at(double hz);

  double display_hz_;
  double target_hz_;
  float scale_;
  double window_time_ = 0;
  int window_frames_ = 0;
  double frame_ms_ = 0;
  double held_time_ = 0;       // how long frames have kept to the rate without room to spare
  int over_windows_ = 0;       // windows running whose frames were a little over the period
  float failed_scale_ = 2.0f;  // the smallest scale that was too slow lately
  double failed_age_ = 0;
  double forget_after_ = 4;    // seconds before a failed scale is tried again (doubles)
  double since_up_ = 1e9;      // seconds since the last step up
  double retry_60_after_ = 4;  // at 30: seconds before 60 is tried again (doubles on failure)
  double at_30_time_ = 0;
  int steps_ = 0;
  bool probed_ = false;  // the last step was a try upward
  bool adaptive_ = true;
};

}  // namespace eng
