#pragma once
// A small synthesis toolkit for the game's sounds: mono buffers of float samples at one rate,
// seeded noise, oscillators, filters, envelopes and the finishing steps every effect shares.
// Everything is deterministic: the same build writes the same files.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace sfx {

inline constexpr int RATE = 44100;  // the effects' rate; the ambient loop has its own
inline constexpr double PI = 3.14159265358979323846;
inline constexpr double TAU = 2.0 * PI;

using Buffer = std::vector<float>;

inline int frames_for(double seconds, int rate = RATE) { return int(std::lround(seconds * rate)); }
inline double seconds_at(int frame, int rate = RATE) { return double(frame) / rate; }
inline double db_to_gain(double db) { return std::pow(10.0, db / 20.0); }
inline double lerp(double a, double b, double x) { return a + (b - a) * x; }
// Moves from `from` to `to` evenly in pitch (or cutoff) as x goes from 0 to 1.
inline double glide(double from, double to, double x) { return from * std::pow(to / from, x); }
inline double clamp01(double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }

// Sequential random numbers (xorshift64*), one generator per effect so effects stay independent.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull | 1ull) {}
  std::uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  double noise() { return 2.0 * uniform() - 1.0; }  // white, in [-1, 1)

 private:
  std::uint64_t state_;
};

// White noise addressed by position: the same sample for the same (seed, index) however often it
// is asked for, which lets a looped sound filter its own end again before its start.
inline double hash_noise(std::uint64_t seed, std::uint64_t index) {
  std::uint64_t z = seed * 0xD1B54A32D192ED03ull + index * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return double(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

// A phase that runs at a frequency which may change every sample without a click.
class Phasor {
 public:
  explicit Phasor(double phase = 0.0, int rate = RATE) : phase_(phase), rate_(rate) {}
  // The phase of this sample; then steps on by `hz`.
  double step(double hz) {
    const double now = phase_;
    phase_ += TAU * hz / rate_;
    if (phase_ >= TAU) phase_ -= TAU;
    return now;
  }

 private:
  double phase_;
  int rate_;
};

// One-pole smoother: a gentle lowpass, and (as its complement) a gentle highpass.
class OnePole {
 public:
  explicit OnePole(double cutoff_hz, int rate = RATE) : rate_(rate) { set(cutoff_hz); }
  void set(double cutoff_hz) { a_ = 1.0 - std::exp(-TAU * cutoff_hz / rate_); }
  double lowpass(double x) { return y_ += a_ * (x - y_); }
  double highpass(double x) { return x - lowpass(x); }

 private:
  int rate_;
  double a_ = 0.0;
  double y_ = 0.0;
};

// State-variable filter (trapezoidal integration): lowpass, bandpass and highpass of one input,
// stable while its cutoff sweeps. The bandpass is scaled to unity gain at its centre.
class Svf {
 public:
  struct Out {
    double low, band, high;
  };
  Svf(double cutoff_hz, double q, int rate = RATE) : rate_(rate) { set(cutoff_hz, q); }
  void set(double cutoff_hz, double q);
  Out process(double x) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {v2, k_ * v1, x - k_ * v1 - v2};
  }
  double low(double x) { return process(x).low; }
  double band(double x) { return process(x).band; }
  double high(double x) { return process(x).high; }

 private:
  int rate_;
  double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
  double ic1_ = 0.0, ic2_ = 0.0;
};

// The sum of amp(n) * sin(n * phase) for n = 1..count, by the recurrence of multiple angles:
// one sin and one cos per sample however many harmonics a tone has.
template <class Amp>
double harmonics(double phase, int count, Amp amp) {
  const double twice_cos = 2.0 * std::cos(phase);
  double prev = 0.0, cur = std::sin(phase), sum = 0.0;
  for (int n = 1; n <= count; ++n) {
    sum += amp(n) * cur;
    const double next = twice_cos * cur - prev;
    prev = cur;
    cur = next;
  }
  return sum;
}

// Rises over `attack` seconds along a half cosine, then dies away exponentially with time
// constant `decay`: the shape of anything struck or plucked.
inline double attack_decay(double t, double attack, double decay) {
  if (t < 0.0) return 0.0;
  if (t < attack) return 0.5 - 0.5 * std::cos(PI * t / attack);
  return std::exp(-(t - attack) / decay);
}

// Holds 1 between a half-cosine rise and fall: the shape of a held note.
inline double gate(double t, double start, double end, double rise, double fall) {
  if (t <= start || t >= end + fall) return 0.0;
  if (t < start + rise) return 0.5 - 0.5 * std::cos(PI * (t - start) / rise);
  if (t <= end) return 1.0;
  return 0.5 + 0.5 * std::cos(PI * (t - end) / fall);
}

// One resonance of a struck body: its frequency, how fast it dies, how loud it starts.
struct Mode {
  double hz;
  double decay;  // seconds to fall to 1/e
  double amp;
};

// Adds a body struck at `at` seconds: its modes ring out from a soft 1 ms onset.
void strike(Buffer& out, double at, std::initializer_list<Mode> modes, double gain);

// Adds `in` into `out` starting at `at` seconds, growing `out` when needed.
void mix_into(Buffer& out, const Buffer& in, double at, double gain);

double peak(const Buffer& buffer);

// The finishing steps of every effect: removes any DC, fades both ends so the sound starts and
// stops without a click, and scales it to the peak level `peak_db` (dBFS).
void finish(Buffer& buffer, double peak_db, double fade_in = 0.002, double fade_out = 0.02);

}  // namespace sfx
