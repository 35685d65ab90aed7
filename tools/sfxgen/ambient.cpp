#include "ambient.h"

#include <algorithm>
#include <array>

namespace sfx {

namespace {

constexpr int LOOP_FRAMES = int(AMBIENT_SECONDS * AMBIENT_RATE);
// Filters see this much of the loop's end before its start, so at the seam they are in the
// state they will be in when the loop comes round again.
constexpr int WARM_UP_FRAMES = AMBIENT_RATE;
// The wind's filters follow the gusts at this step; the gusts are far slower.
constexpr int CONTROL_STEP = 16;
// The drone's loudness against the wind's: heard in the lulls, under the gusts.
constexpr double DRONE_LEVEL = 0.05;

// Something that changes slowly and comes back to where it started at the end of the loop:
// a sum of sines that each make a whole number of cycles per loop.
struct Swell {
  struct Part {
    int cycles;
    double amp;
    double phase;
  };
  std::array<Part, 6> parts;

  double at(double t) const {
    double sum = 0.0;
    for (const Part& p : parts)
      sum += p.amp * std::sin(TAU * p.cycles * t / AMBIENT_SECONDS + p.phase);
    return sum;
  }
};

Swell make_swell(Rng& rng) {
  const int cycles[] = {1, 2, 3, 5, 8, 13};
  const double amps[] = {0.55, 0.45, 0.4, 0.3, 0.2, 0.12};
  Swell s{};
  for (int k = 0; k < 6; ++k) s.parts[std::size_t(k)] = {cycles[k], amps[k], rng.range(0.0, TAU)};
  return s;
}

// How strongly the wind blows, 0 (a lull) to 1 (a gust), for one channel: the gusts both
// channels share with a little of the channel's own, so gusts drift across the field.
double gust(const Swell& shared, const Swell& own, double t) {
  const double x = shared.at(t) + 0.35 * own.at(t);
  return 0.5 + 0.5 * std::tanh(1.4 * x);
}

// One channel of wind: noise through a lowpass (the body of the air), a narrow resonant band
// (the howl round rocks and walls) and a highpass (sand hissing at the gusts' peaks).
Buffer wind(std::uint64_t seed, const Swell& shared, const Swell& own, double howl_hz) {
  Buffer out(std::size_t(LOOP_FRAMES), 0.0f);
  Svf body(400.0, 0.6, AMBIENT_RATE), howl(howl_hz, 7.0, AMBIENT_RATE),
      hiss(3800.0, 0.7, AMBIENT_RATE);
  OnePole rumble_cut(25.0, AMBIENT_RATE);
  double g = 0.0;
  // The warm-up pass runs over the loop's last second, the real pass over the whole loop.
  for (int pass = 0; pass < 2; ++pass) {
    const int first = pass == 0 ? LOOP_FRAMES - WARM_UP_FRAMES : 0;
    for (int i = first; i < LOOP_FRAMES; ++i) {
      if (i % CONTROL_STEP == 0 || i == first) {
        const double t = seconds_at(i, AMBIENT_RATE);
        g = gust(shared, own, t);
        body.set(220.0 + 650.0 * g, 0.6);
        howl.set(howl_hz * (0.75 + 0.6 * g + 0.08 * own.at(t)), 7.0);
      }
      const double n = hash_noise(seed, std::uint64_t(i));
      const double air = body.low(n) * (0.3 + 0.7 * g);
      const double tone = howl.band(n) * (0.08 + 1.1 * g * g);
      const double sand = hiss.high(n) * 0.05 * g * g * g;
      const double x = rumble_cut.highpass(air + tone + sand);
      if (pass == 1) out[std::size_t(i)] = float(x);
    }
  }
  return out;
}

// A quiet drone under the wind: D, A, D an octave up and A above it, each breathing slowly in
// and out. Every frequency makes a whole number of cycles over the loop; the right channel's
// tones sit a few cycles per loop above the left's, so the drone turns slowly in the field.
void add_drone(Buffer& out, int detune_cycles, Rng& rng) {
  struct Voice {
    double hz, amp;
    int breaths;  // swells per loop
  };
  const Voice voices[] = {{73.42, 1.0, 1}, {110.0, 0.6, 2}, {146.83, 0.45, 3}, {220.0, 0.15, 2}};
  for (const Voice& v : voices) {
    const double cycles = std::round(v.hz * AMBIENT_SECONDS) + detune_cycles;
    const double phase0 = rng.range(0.0, TAU);
    const double breath0 = rng.range(0.0, TAU);
    // Steps one rotation per sample rather than calling sin for each.
    const double w = TAU * cycles / LOOP_FRAMES;
    const double cw = std::cos(w), sw = std::sin(w);
    double c = 0.0, s = 0.0, level = 0.0;
    for (int i = 0; i < LOOP_FRAMES; ++i) {
      if (i % 4096 == 0) {  // re-anchors the rotation so it stays exact over the whole loop
        c = std::cos(phase0 + w * i);
        s = std::sin(phase0 + w * i);
      }
      if (i % CONTROL_STEP == 0)
        level = v.amp * (0.65 + 0.35 * std::sin(TAU * v.breaths * i / LOOP_FRAMES + breath0));
      out[std::size_t(i)] += float(DRONE_LEVEL * level * s);
      const double next_c = c * cw - s * sw;
      s = s * cw + c * sw;
      c = next_c;
    }
  }
}

}  // namespace

Stereo ambient() {
  Rng rng(4242);
  const Swell shared = make_swell(rng);
  const Swell own_left = make_swell(rng);
  const Swell own_right = make_swell(rng);
  Stereo st{wind(11, shared, own_left, 520.0), wind(23, shared, own_right, 610.0)};
  add_drone(st.left, 0, rng);
  add_drone(st.right, 3, rng);
  const double p = std::max(peak(st.left), peak(st.right));
  const double scale = db_to_gain(-3.0) / p;
  for (float& s : st.left) s = float(s * scale);
  for (float& s : st.right) s = float(s * scale);
  return st;
}

}  // namespace sfx
