/*
 * Builds and plays a tween's list of steps. The builder calls append to steps_, and parallel()
 * only marks the step added next, so it has to come before that step. advance() plays one group of
 * joined steps at a time and carries unused time into the next group.
 */
#include "engine/scene/tween.h"

#include <algorithm>
#include <cmath>

namespace eng {

double ease(Ease e, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (e) {
    case Ease::SineInOut:
      return 0.5 - 0.5 * std::cos(t * 3.14159265358979323846);
    case Ease::Linear:
    default:
      return t;
  }
}

Tween& Tween::add(Step s) {
  s.with_previous = next_parallel_ && !steps_.empty();
  next_parallel_ = false;
  steps_.push_back(std::move(s));
  return *this;
}

Tween& Tween::wait(double duration) {
  Step s;
  s.duration = duration;
  return add(std::move(s));
}

Tween& Tween::callback(std::function<void()> fn) {
  Step s;
  s.start = std::move(fn);
  return add(std::move(s));
}

Tween& Tween::parallel() {
  next_parallel_ = true;
  return *this;
}

void Tween::advance(double dt) {
  while (!finished()) {
    // The group of steps that run together: current_ and those marked to join it.
    std::size_t end = current_ + 1;
    while (end < steps_.size() && steps_[end].with_previous) ++end;
    double used = 0.0;
    bool all_done = true;
    for (std::size_t i = current_; i < end && !killed_; ++i) {
      Step& s = steps_[i];
      if (!s.started) {
        s.started = true;
        if (s.start) s.start();
        if (killed_) return;
      }
      const double left = s.duration - s.elapsed;
      const double take = std::min(left, dt);
      s.elapsed += take;
      used = std::max(used, take);
      if (s.update) s.update(s.duration > 0.0 ? s.elapsed / s.duration : 1.0);
      if (s.elapsed < s.duration) all_done = false;
    }
    if (!all_done || killed_) return;
    current_ = end;
    // The longest step decides what the group used: with fresh steps of 0.2 and 0.5, a dt of 0.6
    // leaves 0.1.
    dt -= used;
    // Zero-length steps, such as callbacks, still run with no time left.
    if (dt <= 0.0 && current_ < steps_.size() && steps_[current_].duration > 0.0) return;
  }
}

}  // namespace eng
