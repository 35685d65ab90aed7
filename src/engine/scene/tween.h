#pragma once
// Tweens: a sequence of steps owned by a node and killed with it. A step moves a property to a
// value over a time (linear or sine in-out), waits, or calls back. parallel() makes the next step
// run together with the one before it.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

enum class Ease { Linear, SineInOut };

double ease(Ease e, double t);

class Tween {
 public:
  // Moves a property from its value when the step starts to `to` over `duration` seconds.
  template <class T>
  Tween& property(std::function<T()> get, std::function<void(const T&)> set, T to, double duration,
                  Ease e = Ease::Linear) {
    auto from = std::make_shared<T>();
    Step s;
    s.duration = duration;
    s.start = [get = std::move(get), from] { *from = get(); };
    s.update = [set = std::move(set), from, to, e](double t) {
      const double k = ease(e, t);
      set(T(*from + (to - *from) * static_cast<float>(k)));
    };
    return add(std::move(s));
  }
  // The same, for a value that lives as long as the tween's node (one of its own fields).
  template <class T>
  Tween& property(T* target, T to, double duration, Ease e = Ease::Linear) {
    return property<T>([target] { return *target; }, [target](const T& v) { *target = v; }, to,
                       duration, e);
  }
  Tween& wait(double duration);
  Tween& callback(std::function<void()> fn);
  Tween& parallel();

  void kill() { killed_ = true; }
  bool finished() const { return killed_ || current_ >= steps_.size(); }

  // Advances by dt seconds; time left over when a step ends flows into the next one.
  void advance(double dt);

 private:
  struct Step {
    double duration = 0.0;
    double elapsed = 0.0;
    bool started = false;
    bool with_previous = false;
    std::function<void()> start;
    std::function<void(double)> update;  // t in [0, 1]
  };
  Tween& add(Step s);

  std::vector<Step> steps_;
  std::size_t current_ = 0;
  bool next_parallel_ = false;
  bool killed_ = false;
};

}  // namespace eng
