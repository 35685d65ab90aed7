/*
 * Builds a mono sound by adding layers into one buffer, then levels the result. Strikes and
 * mixed-in buffers both grow the output when needed and add to what it already holds, so layers
 * may overlap. The finishing pass fades and rescales the whole buffer, so it belongs after the
 * last layer.
 */
#include "synth.h"

#include <algorithm>

namespace sfx {

void Svf::set(double cutoff_hz, double q) {
  // The tangent below blows up at half the rate, so the cutoff stops short of it: 19845 Hz at
  // 44100. Only coefficients change here; the filter's state carries on through a sweep.
  const double hz = std::clamp(cutoff_hz, 10.0, 0.45 * rate_);
  const double g = std::tan(PI * hz / rate_);
  k_ = 1.0 / q;
  a1_ = 1.0 / (1.0 + g * (g + k_));
  a2_ = g * a1_;
  a3_ = g * a2_;
}

void strike(Buffer& out, double at, std::initializer_list<Mode> modes, double gain) {
  double longest = 0.0;
  for (const Mode& m : modes) longest = std::max(longest, m.decay);
  // Rings until the slowest mode is 80 dB down.
  const int start = frames_for(at);
  // ln(10000) is about 9.21, hence 9.2 decays; the extra 1 ms covers the onset, when nothing
  // decays yet.
  const int length = frames_for(longest * 9.2 + 0.001);
  if (int(out.size()) < start + length) out.resize(std::size_t(start + length), 0.0f);
  const int onset = frames_for(0.001);
  for (const Mode& m : modes) {
    if (m.hz >= 0.45 * RATE) continue;  // a partial above the top of the band would alias
    // The sine turns by one fixed rotation per sample and shrinks by one fixed factor.
    const double w = TAU * m.hz / RATE;
    const double cw = std::cos(w), sw = std::sin(w);
    const double fade = std::exp(-1.0 / (m.decay * RATE));
    double c = 1.0, s = 0.0, level = gain * m.amp;
    for (int i = 0; i < length; ++i) {
      const double rise = i < onset ? 0.5 - 0.5 * std::cos(PI * i / onset) : 1.0;
      out[std::size_t(start + i)] += float(level * rise * s);
      // Held aside because the sine's update still needs the old cosine.
      const double next_c = c * cw - s * sw;
      s = s * cw + c * sw;
      c = next_c;
      if (i >= onset) level *= fade;
    }
  }
}

void mix_into(Buffer& out, const Buffer& in, double at, double gain) {
  const std::size_t start = std::size_t(frames_for(at));
  if (out.size() < start + in.size()) out.resize(start + in.size(), 0.0f);
  for (std::size_t i = 0; i < in.size(); ++i) out[start + i] += float(gain * in[i]);
}

double peak(const Buffer& buffer) {
  double p = 0.0;
  for (float s : buffer) p = std::max(p, double(std::fabs(s)));
  return p;
}

void finish(Buffer& buffer, double peak_db, double fade_in, double fade_out) {
  OnePole dc(12.0);  // a 12 Hz highpass: below anything the effects mean to sound
  for (float& s : buffer) s = float(dc.highpass(s));
  const int n = int(buffer.size());
  const int in = std::min(n, frames_for(fade_in));
  const int out = std::min(n, frames_for(fade_out));
  // The first sample becomes exactly 0; a zero-length fade skips the loop and its division.
  for (int i = 0; i < in; ++i) buffer[std::size_t(i)] *= float(0.5 - 0.5 * std::cos(PI * i / in));
  for (int i = 0; i < out; ++i)
    buffer[std::size_t(n - 1 - i)] *= float(0.5 - 0.5 * std::cos(PI * i / out));
  // Measured last, since the highpass and fades alter the peak. A silent buffer is left unscaled,
  // avoiding a division by zero.
  const double p = peak(buffer);
  if (p > 0.0) {
    const double scale = db_to_gain(peak_db) / p;
    for (float& s : buffer) s = float(s * scale);
  }
}

}  // namespace sfx
