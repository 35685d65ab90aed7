// The frame-rate governor against simulated devices whose frame cost follows the pixels drawn
// (the square of the render scale), with and without a display that waits for its refresh.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/render/frame_governor.h"

namespace {

struct Device {
  double full_ms;       // a frame at scale 1
  bool vsync = false;   // frames wait for the next 60 Hz refresh
  double fixed_ms = 1;  // what does not follow the pixels
  double frame(float scale) const {
    const double ms = fixed_ms + (full_ms - fixed_ms) * double(scale) * double(scale);
    const double shown = vsync ? std::ceil(ms / (1000.0 / 60.0) - 1e-9) * (1000.0 / 60.0) : ms;
    return shown / 1000.0;
  }
};

struct Trace {
  std::vector<double> step_times;  // when the scale changed, in seconds of frames
  double last_fps = 0;             // over the final five seconds
  float last_scale = 0;
};

Trace run(const Device& d, double seconds, float start = 1.0f) {
  eng::FrameGovernor g(60.0, start);
  Trace r;
  double t = 0, tail_time = 0;
  int tail_frames = 0;
  while (t < seconds) {
    const float before = g.scale();
    const double dt = d.frame(before);
    g.frame(dt);
    t += dt;
    if (g.scale() != before) r.step_times.push_back(t);
    if (t > seconds - 5) {
      tail_time += dt;
      ++tail_frames;
    }
  }
  r.last_fps = tail_frames / tail_time;
  r.last_scale = g.scale();
  return r;
}

int steps_after(const Trace& r, double t) {
  int n = 0;
  for (double s : r.step_times) n += s > t;
  return n;
}

TEST(FrameGovernor, SettlesAtTheLargestScaleThatHoldsTheRateAndStaysThere) {
  struct Case {
    const char* name;
    Device device;
    double min_fps;
    float lo, hi;  // where the scale settles
  };
  const Case cases[] = {
      {"fast: full scale", {8.0}, 100, 1.0f, 1.0f},
      {"a little slow: just under full", {22.0}, 60, 0.75f, 0.9f},
      {"slow: 60 out of reach, a steady 30", {90.0}, 30, 0.5f, 0.65f},
      {"waits for the refresh, fast", {12.0, true}, 59, 1.0f, 1.0f},
      {"waits for the refresh, a little slow", {20.0, true}, 59, 0.8f, 0.95f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Trace r = run(c.device, 120.0);
    EXPECT_GE(r.last_fps, c.min_fps);
    EXPECT_GE(r.last_scale, c.lo);
    EXPECT_LE(r.last_scale, c.hi);
    // Settled within five seconds, and then it does not hunt: at most a rare probe a minute.
    EXPECT_LE(steps_after(r, 60.0), 2) << "steps in the last minute";
    for (std::size_t i = 1; i < r.step_times.size(); ++i)
      EXPECT_GE(r.step_times[i] - r.step_times[i - 1], eng::FrameGovernor::STEP_SECONDS - 1e-9);
  }
  EXPECT_LE(run({22.0}, 5.0).last_scale, 0.9f) << "down to the rate within five seconds";

  // Much of the frame does not follow the pixels, so one step of scale is worth only a few
  // percent: 0.6 runs at 29.5 fps, 0.55 at 32. The governor must not hold the scale whose frames
  // are just short of 30 a second, and must be done by five seconds.
  const Device fixed_heavy{64.0, false, 17.0};
  const Trace r = run(fixed_heavy, 10.0);
  EXPECT_GE(r.last_fps, 30.0);
  EXPECT_EQ(steps_after(r, 5.0), 0) << "settled within five seconds";
  EXPECT_GE(r.last_scale, 0.5f);
}

TEST(FrameGovernor, ClimbsBackWhenTheSceneGetsCheaper) {
  eng::FrameGovernor g(60.0, 1.0f);
  const Device heavy{60.0}, light{6.0, true};
  for (double t = 0; t < 20; t += heavy.frame(g.scale())) g.frame(heavy.frame(g.scale()));
  EXPECT_LT(g.scale(), 0.8f);
  for (double t = 0; t < 60; t += light.frame(g.scale())) g.frame(light.frame(g.scale()));
  EXPECT_EQ(g.scale(), 1.0f);
  EXPECT_EQ(g.target_hz(), 60.0);

  // A second of slow frames as the game starts (programs compiling, say) is soon forgotten.
  eng::FrameGovernor start(60.0, 1.0f);
  for (int i = 0; i < 25; ++i) start.frame(0.04);
  EXPECT_LT(start.scale(), 1.0f);
  for (int i = 0; i < 300; ++i) start.frame(0.01);
  EXPECT_EQ(start.scale(), 1.0f) << "back within three seconds";
}

TEST(FrameGovernor, IgnoresStallsAndTimesThatAreNoTimes) {
  eng::FrameGovernor g(60.0, 1.0f);
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), -0.01, 0.0, 2.0,
                     std::numeric_limits<double>::infinity()})
    for (int i = 0; i < 100; ++i) g.frame(bad);
  EXPECT_EQ(g.scale(), 1.0f);
  EXPECT_EQ(g.frame_ms(), 0.0);
  EXPECT_EQ(eng::FrameGovernor(0.0).display_hz(), 60.0);
  EXPECT_EQ(eng::FrameGovernor(60.0, 0.1f).scale(), eng::FrameGovernor::MIN_SCALE);
  for (int i = 0; i < 60; ++i) g.frame(1.0 / 60.0);
  EXPECT_NEAR(g.frame_ms(), 1000.0 / 60.0, 1e-6);
}

}  // namespace
