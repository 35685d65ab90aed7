#include "effects.h"

#include <algorithm>
#include <utility>

namespace sfx {

namespace {

// Equal-tempered pitch of a MIDI note number (69 is A4, 440 Hz).
double note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Sand grains shifting under weight: tiny noise ticks, crowded and loud at first, thinning and
// fading out, through a bandpass around `hz` and a lowpass that keeps them soft.
Buffer crunch(Rng& rng, double length, int grains, double hz) {
  Buffer raw(std::size_t(frames_for(length)), 0.0f);
  const int tick = frames_for(0.004);
  for (int g = 0; g < grains; ++g) {
    const double u = rng.uniform();
    const int start = frames_for(length * u * u * 0.9);
    const double amp = rng.range(0.3, 1.0) * (1.0 - u) * (1.0 - u);
    for (int i = 0; i < tick && start + i < int(raw.size()); ++i)
      raw[std::size_t(start + i)] += float(amp * rng.noise() * std::exp(-i / (0.2 * tick)));
  }
  Svf band(hz, 0.7), soften(4500.0, 0.6);
  for (float& s : raw) s = float(soften.low(band.band(s)));
  return raw;
}

// A low body blow: a sine whose pitch drops from `from_hz` to `to_hz` as it dies away.
void thud(Buffer& out, double at, double from_hz, double to_hz, double decay, double gain) {
  const int start = frames_for(at);
  const int length = frames_for(decay * 7.0);
  if (int(out.size()) < start + length) out.resize(std::size_t(start + length), 0.0f);
  Phasor phase;
  for (int i = 0; i < length; ++i) {
    const double t = seconds_at(i);
    const double hz = glide(from_hz, to_hz, std::min(1.0, t / (decay * 2.5)));
    out[std::size_t(start + i)] +=
        float(gain * attack_decay(t, 0.002, decay) * std::sin(phase.step(hz)));
  }
}

// Filtered noise shaped by an attack-decay envelope.
void puff(Buffer& out, Rng& rng, double at, Svf filter, bool high, double attack, double decay,
          double gain) {
  const int start = frames_for(at);
  const int length = frames_for(attack + decay * 7.0);
  if (int(out.size()) < start + length) out.resize(std::size_t(start + length), 0.0f);
  for (int i = 0; i < length; ++i) {
    const Svf::Out f = filter.process(rng.noise());
    const double x = high ? f.high : f.low;
    out[std::size_t(start + i)] += float(gain * attack_decay(seconds_at(i), attack, decay) * x);
  }
}

// A band-limited buzz: every harmonic falling as 1/n up to `top_hz`, a sawtooth without the
// aliasing a naive one would fold back.
double buzz_wave(double phase, double hz, double top_hz) {
  return harmonics(phase, int(top_hz / hz), [](int n) { return 1.0 / n; });
}

// One brass-like note: harmonics whose upper partials open up as the note speaks.
void brass_note(Buffer& out, double start, double end, double hz, double gain, double vibrato) {
  const double fall = 0.12;
  const int first = frames_for(start);
  const int last = frames_for(end + fall);
  if (int(out.size()) < last) out.resize(std::size_t(last), 0.0f);
  Phasor phase;
  for (int i = first; i < last; ++i) {
    const double t = seconds_at(i) - start;
    const double env = gate(t, 0.0, end - start, 0.018, fall);
    const double bright = 1.5 + 5.0 * clamp01(t / 0.05) - 1.5 * clamp01((t - 0.1) / 0.6);
    const double wobble = 1.0 + vibrato * clamp01((t - 0.25) / 0.3) * std::sin(TAU * 5.2 * t);
    // Each harmonic a fixed step quieter than the one below; the step shrinks as it brightens.
    const double ratio = std::exp(-1.0 / bright);
    double level = 1.0;
    const double sum =
        harmonics(phase.step(hz * wobble), std::min(14, int(12000.0 / hz)), [&](int n) {
          const double a = level / std::sqrt(double(n));
          level *= ratio;
          return a;
        });
    out[std::size_t(i)] += float(gain * env * sum);
  }
}

}  // namespace

Buffer step() {
  Rng rng(101);
  Buffer out(std::size_t(frames_for(0.2)), 0.0f);
  thud(out, 0.0, 75.0, 52.0, 0.03, 0.45);
  puff(out, rng, 0.0, Svf(650.0, 0.6), false, 0.006, 0.04, 1.1);
  mix_into(out, crunch(rng, 0.14, 70, 1800.0), 0.004, 0.9);
  finish(out, -3.0, 0.001, 0.03);
  return out;
}

Buffer jump() {
  Rng rng(202);
  const double length = 0.34;
  Buffer out(std::size_t(frames_for(length)), 0.0f);
  Svf band(350.0, 3.0);
  Phasor tone;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds_at(int(i));
    if (i % 16 == 0) band.set(glide(350.0, 2600.0, clamp01(t / 0.26)), 3.0);
    const double whoosh = attack_decay(t, 0.07, 0.07) * band.band(rng.noise());
    const double rise =
        attack_decay(t, 0.012, 0.08) * std::sin(tone.step(glide(240.0, 520.0, clamp01(t / 0.15))));
    out[i] = float(0.9 * whoosh + 0.22 * rise);
  }
  thud(out, 0.0, 95.0, 70.0, 0.02, 0.25);  // the push off the sand
  finish(out, -3.0, 0.001, 0.05);
  return out;
}

Buffer land() {
  Rng rng(303);
  Buffer out(std::size_t(frames_for(0.36)), 0.0f);
  thud(out, 0.0, 120.0, 44.0, 0.065, 1.0);
  puff(out, rng, 0.0, Svf(900.0, 0.6), false, 0.003, 0.08, 0.9);
  mix_into(out, crunch(rng, 0.2, 110, 1600.0), 0.003, 1.1);
  out.resize(std::size_t(frames_for(0.4)));
  finish(out, -1.5, 0.001, 0.1);
  return out;
}

Buffer pickup() {
  Buffer out;
  // Glockenspiel-like bars: the partials of a struck bar are not whole multiples.
  for (const auto& [at, hz] : {std::pair{0.0, note(81)}, std::pair{0.075, note(88)}})
    strike(out, at, {{hz, 0.32, 1.0}, {hz * 2.76, 0.1, 0.3}, {hz * 5.4, 0.04, 0.1}}, 0.5);
  out.resize(std::size_t(frames_for(0.75)));
  finish(out, -3.0, 0.001, 0.2);
  return out;
}

Buffer correct() {
  Buffer out;
  const int notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int k = 0; k < 4; ++k) {
    const double hz = note(notes[k]);
    const double ring = k == 3 ? 0.5 : 0.28;  // the top note rings on
    strike(out, 0.085 * k,
           {{hz, ring, 1.0},
            {hz * 2.0, ring * 0.45, 0.3},
            {hz * 3.0, 0.06, 0.1},
            {hz * 4.0, 0.03, 0.05}},
           0.4);
  }
  out.resize(std::size_t(frames_for(1.1)));
  finish(out, -2.0, 0.001, 0.2);
  return out;
}

Buffer wrong() {
  const double length = 0.5;
  Buffer out(std::size_t(frames_for(length)), 0.0f);
  Phasor a, b;
  Svf tone(1300.0, 0.9);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds_at(int(i));
    // Two pulses, the second a little lower, as a head shakes twice.
    const bool second = t >= 0.22;
    const double hz = second ? 98.0 * 0.94 : 98.0;
    const double env = second ? gate(t, 0.22, 0.42, 0.008, 0.03) : gate(t, 0.0, 0.17, 0.008, 0.03);
    // Two oscillators a few hertz apart beat against each other: a rough, unpleasant buzz.
    const double x = buzz_wave(a.step(hz), hz, 5000.0) + buzz_wave(b.step(hz * 1.055), hz, 5000.0);
    out[i] = float(env * tone.low(x));
  }
  finish(out, -3.0, 0.002, 0.03);
  return out;
}

Buffer door() {
  Rng rng(707);
  const double travel = 1.3;  // the door moves, then settles
  Buffer out(std::size_t(frames_for(1.55)), 0.0f);
  double brown = 0.0;
  Svf rumble(170.0, 0.7), grit(900.0, 0.8), sand(2800.0, 0.7), dull(5000.0, 0.6);
  double grains = 0.0;
  Phasor scrape;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds_at(int(i));
    // The door eases in and out, so its speed swells and fades like a sine.
    const double speed = t < travel ? std::pow(std::sin(PI * t / travel), 0.7) : 0.0;
    brown = 0.995 * brown + 0.06 * rng.noise();
    const double low = rumble.low(brown) * (0.25 + 0.75 * speed);
    // Stone on stone sticks and slips: grains of friction, thicker the faster it moves.
    if (rng.uniform() < (30.0 + 160.0 * speed) / RATE) grains += rng.range(0.4, 1.0);
    grains *= 0.9985;
    const double rough = rng.noise() * grains * speed;
    const double mid = dull.low(grit.band(rough) + 0.3 * sand.band(rough));
    const double hum = std::sin(scrape.step(56.0 + 6.0 * speed)) * 0.12 * speed;
    out[i] = float(2.2 * low + 0.45 * mid + hum);
  }
  thud(out, travel - 0.02, 80.0, 40.0, 0.08, 0.8);
  puff(out, rng, travel - 0.02, Svf(500.0, 0.6), false, 0.004, 0.06, 0.6);
  out.resize(std::size_t(frames_for(1.55)));
  finish(out, -2.0, 0.03, 0.1);
  return out;
}

Buffer key() {
  Rng rng(808);
  Buffer out;
  // The ring and the key knock together a few times, each knock softer.
  const double times[] = {0.0, 0.055, 0.125, 0.2, 0.31, 0.43};
  for (int k = 0; k < 6; ++k) {
    const double hz = rng.range(2300.0, 3600.0);
    const double amp = (1.0 - 0.12 * k) * rng.range(0.7, 1.0);
    const double at = times[k] + rng.range(0.0, 0.012);
    strike(
        out, at,
        {{hz, 0.16, 1.0}, {hz * 1.52, 0.11, 0.6}, {hz * 2.31, 0.07, 0.45}, {hz * 3.07, 0.04, 0.3}},
        0.3 * amp);
    Buffer tick(std::size_t(frames_for(0.003)));
    for (std::size_t i = 0; i < tick.size(); ++i)
      tick[i] = float(rng.noise() * std::exp(-double(i) / 30.0));
    mix_into(out, tick, at, 0.25 * amp);
  }
  out.resize(std::size_t(frames_for(0.85)));
  finish(out, -3.0, 0.001, 0.12);
  return out;
}

Buffer click() {
  Rng rng(909);
  Buffer out(std::size_t(frames_for(0.05)), 0.0f);
  puff(out, rng, 0.0, Svf(3500.0, 1.2), true, 0.0003, 0.0012, 0.6);
  strike(out, 0.0, {{1750.0, 0.006, 0.7}, {4100.0, 0.003, 0.35}, {650.0, 0.005, 0.3}}, 1.0);
  out.resize(std::size_t(frames_for(0.05)));
  finish(out, -3.0, 0.0003, 0.01);
  return out;
}

Buffer unlock() {
  Rng rng(1010);
  Buffer out(std::size_t(frames_for(0.36)), 0.0f);
  // The latch lifts: a small bright tick.
  strike(out, 0.0, {{3200.0, 0.008, 0.6}, {5100.0, 0.005, 0.4}}, 0.5);
  puff(out, rng, 0.0, Svf(4000.0, 1.0), true, 0.0003, 0.0015, 0.4);
  // The bolt slides back.
  Buffer slide(std::size_t(frames_for(0.05)));
  Svf rasp(1600.0, 1.2);
  for (std::size_t i = 0; i < slide.size(); ++i)
    slide[i] = float(gate(seconds_at(int(i)), 0.0, 0.035, 0.01, 0.012) * rasp.band(rng.noise()));
  mix_into(out, slide, 0.045, 0.35);
  // It hits its stop: a heavy clack with the lock's body ringing under it.
  strike(out, 0.105,
         {{420.0, 0.04, 0.8}, {980.0, 0.025, 0.6}, {1650.0, 0.015, 0.45}, {2900.0, 0.008, 0.3}},
         0.8);
  puff(out, rng, 0.105, Svf(2500.0, 0.8), true, 0.0003, 0.002, 0.6);
  thud(out, 0.105, 140.0, 90.0, 0.025, 0.5);
  out.resize(std::size_t(frames_for(0.36)));
  finish(out, -1.5, 0.0005, 0.05);
  return out;
}

Buffer water() {
  Rng rng(1111);
  Buffer out(std::size_t(frames_for(1.0)), 0.0f);
  // The impact: a broad burst of spray over the low body of water thrown up.
  puff(out, rng, 0.0, Svf(450.0, 0.6), true, 0.003, 0.11, 0.7);
  puff(out, rng, 0.0, Svf(1100.0, 0.6), false, 0.005, 0.16, 0.8);
  puff(out, rng, 0.02, Svf(5000.0, 0.5), true, 0.01, 0.14, 0.25);
  // Then bubbles: each rings at a pitch set by its size and rises as it nears the surface.
  for (int b = 0; b < 34; ++b) {
    const double u = rng.uniform();
    const double at = 0.03 + 0.8 * u * u;
    const double hz = rng.range(450.0, 1500.0);
    const double decay = rng.range(0.012, 0.035);
    const double amp = rng.range(0.25, 0.55) * (1.0 - 0.6 * u);
    Buffer bubble(std::size_t(frames_for(decay * 5.0)));
    Phasor phase;
    for (std::size_t i = 0; i < bubble.size(); ++i) {
      const double t = seconds_at(int(i));
      bubble[i] = float(attack_decay(t, 0.001, decay) * std::sin(phase.step(hz * (1.0 + 6.0 * t))));
    }
    mix_into(out, bubble, at, amp);
  }
  out.resize(std::size_t(frames_for(1.0)));
  finish(out, -2.0, 0.001, 0.15);
  return out;
}

Buffer levelup() {
  Buffer out;
  // A quick pickup of three notes, then the full chord, held and let go.
  const int run[] = {67, 72, 76};  // G4 C5 E5
  for (int k = 0; k < 3; ++k) brass_note(out, 0.11 * k, 0.11 * k + 0.09, note(run[k]), 0.22, 0.0);
  const int chord[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int n : chord) brass_note(out, 0.34, 1.25, note(n), 0.16, 0.004);
  // A sparkle on top of the chord.
  for (int k = 0; k < 3; ++k) {
    const double hz = note(96 + (k == 1 ? 4 : k == 2 ? 7 : 0));
    strike(out, 0.34 + 0.05 * k, {{hz, 0.25, 1.0}, {hz * 2.76, 0.06, 0.2}}, 0.12);
  }
  out.resize(std::size_t(frames_for(1.5)));
  finish(out, -1.5, 0.001, 0.15);
  return out;
}

}  // namespace sfx
