// Building blocks of the sound recipes: table oscillators, exponential
// envelopes, a state-variable filter, deterministic noise, and the finishing
// steps (loudness, peak limit, fades). Internal to the synthesiser.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace pz::synth {

using Buf = std::vector<float>;

/// The sine table: kTableSize + 1 entries over one cycle.
constexpr int kTableBits = 12;
constexpr int kTableSize = 1 << kTableBits;
const float* sineTable();

/// sin(2*pi*phase) for a 32-bit phase (2^32 = one cycle), table-interpolated.
inline float sineAt(uint32_t phase) {
  static const float* t = sineTable();
  uint32_t i = phase >> (32 - kTableBits);
  float f = static_cast<float>(phase & ((1u << (32 - kTableBits)) - 1)) * (1.f / (1u << (32 - kTableBits)));
  return t[i] + (t[i + 1] - t[i]) * f;
}
/// Like sineAt, on another single-cycle table of the same size.
inline float tableAt(const float* t, uint32_t phase) {
  uint32_t i = phase >> (32 - kTableBits);
  float f = static_cast<float>(phase & ((1u << (32 - kTableBits)) - 1)) * (1.f / (1u << (32 - kTableBits)));
  return t[i] + (t[i + 1] - t[i]) * f;
}
/// Phase step of a frequency at a sample rate.
inline uint32_t phaseStep(double hz, int sr) {
  double c = hz / sr;
  c -= std::floor(c);
  return static_cast<uint32_t>(c * 4294967296.0);
}
/// sin(2*pi*phase) for phase in cycles.
inline float sine(float phase) {
  return sineAt(static_cast<uint32_t>(static_cast<int64_t>(phase * 4294967296.0)));
}

/// xorshift32: the same seed gives the same noise on every machine.
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed ? seed : 1u) {}
  uint32_t bits() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  float uniform() { return (bits() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
  float bipolar() { return uniform() * 2.f - 1.f; }                 // [-1, 1)
};

/// Chamberlin state-variable filter; `damp` is 1/Q.
struct Svf {
  float low = 0, band = 0, high = 0;
  void step(float x, float f, float damp) {
    low += f * band;
    high = x - low - damp * band;
    band += f * high;
  }
};
/// Filter coefficient for a cutoff, kept in the stable range.
float svfCoef(float cutoffHz, int sr);

enum class Wave { Sine, Triangle, Square, Saw };

/// A tone with an exponential pitch sweep and an attack / exponential decay.
struct Tone {
  float start = 0, dur = 0.1f;
  float f0 = 440, f1 = 0;  // f1 0: no sweep
  float amp = 1;
  float attack = 0.002f, decay = 0;  // decay: time constant in s; 0 holds the level
  Wave wave = Wave::Sine;
  float h2 = 0, h3 = 0;             // 2nd and 3rd harmonic amounts (sine wave only)
  float vibHz = 0, vibDepth = 0;    // vibrato, depth as a frequency ratio
  float tremHz = 0, tremDepth = 0;  // amplitude wobble
};
/// Adds the tone into `b`; with `wrap` the tail goes round to the start (loops).
void addTone(Buf& b, int sr, const Tone& t, bool wrap = false);

enum class Filter { None, Low, High, Band };

/// Filtered noise, optionally chopped into grains (crunch) or teeth (zip, rasp).
struct Noise {
  float start = 0, dur = 0.1f, amp = 1;
  Filter filter = Filter::None;
  float fc0 = 1000, fc1 = 0, damp = 1.0f;  // fc1 0: no sweep
  float attack = 0.002f, decay = 0;
  float grainHz = 0;                 // random crackle grains per second
  float toothHz0 = 0, toothHz1 = 0;  // regular teeth, rate swept
  float toothDecay = 0.003f;
  uint32_t seed = 1;
};
void addNoise(Buf& b, int sr, const Noise& n);

/// Lowpasses a whole buffer in place (two passes of the state-variable filter).
void lowpass(Buf& b, int sr, float cutoffHz, float damp = 1.2f);

/// Highest RMS over 25 ms windows.
float loudness(const Buf& b, int sr);
/// Scales to `target` loudness unless that would push the peak past `peakLimit`.
void normalise(Buf& b, int sr, float target, float peakLimit);
/// Linear fade-in and fade-out, in seconds.
void fade(Buf& b, int sr, float in, float out);
std::vector<int16_t> toPcm(const Buf& b);
/// Twice as many samples, linearly interpolated; wraps round at the end (a loop).
std::vector<int16_t> toPcmUpsampled2(const Buf& b);

}  // namespace pz::synth
