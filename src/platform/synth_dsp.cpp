/*
 * Building blocks that make sound in a float buffer. Tones and noise bursts are summed into it at
 * their own start times; filtering, loudness scaling and fading then rewrite it in place, so each
 * acts on what was added before it, and a last step converts to 16-bit samples. Oscillators keep
 * their phase in a 32-bit unsigned integer whose full range is one cycle, so overflow does the
 * wrapping. Times are in seconds and are turned into sample counts with the rate passed to each
 * call.
 */
#include "platform/internal/synth_dsp.h"

#include <algorithm>
#include <array>

namespace pz::synth {

namespace {
constexpr float kPi = 3.14159265358979f;

// The triangle starts at +1, reaches -1 at half a cycle and climbs back; the saw climbs from -1 to
// +1. Sine reads whatever table it is given, so with harmonics it can exceed 1.
inline float wave(Wave w, uint32_t phase, const float* table) {
  float p = phase * (1.f / 4294967296.f);
  switch (w) {
    case Wave::Sine:
      return tableAt(table, phase);
    case Wave::Triangle:
      return 4.f * std::fabs(p - 0.5f) - 1.f;
    case Wave::Square:
      return p < 0.5f ? 1.f : -1.f;
    case Wave::Saw:
      return 2.f * p - 1.f;
  }
  return 0;
}

// Last few milliseconds of every layer taper to zero so no layer ends on a step.
constexpr float kTaper = 0.004f;
}  // namespace

// Built on the first call and kept from then on. The extra last entry closes the cycle, so a
// reader that also looks at the next entry has a valid neighbour.
const float* sineTable() {
  static const auto t = [] {
    std::array<float, kTableSize + 1> a{};
    for (int i = 0; i <= kTableSize; ++i)
      a[i] = static_cast<float>(std::sin(2.0 * 3.141592653589793 * i / kTableSize));
    return a;
  }();
  return t.data();
}

// The ratio is capped at 0.16, which holds the coefficient below about 0.97. At 22050 Hz, cutoffs
// above 3528 Hz all act as 3528 Hz.
float svfCoef(float cutoffHz, int sr) {
  float c = std::min(cutoffHz / sr, 0.16f);
  return 2.f * std::sin(kPi * c);
}

namespace {
// The inner loop of addTone, specialised so the common plain tones pay for no
// modulation they do not use. `out` is the contiguous span [from, to) of the tone.
template <Wave W, bool Mod>
struct ToneLoop {
  // Frequency, phases and envelope are passed by reference, so a tone split into several spans
  // carries on where the last span stopped. `i` counts samples of the tone, while `out` walks the
  // buffer.
  static void run(const float* table, float* out, size_t from, size_t to, const Tone& t, int sr, size_t n,
                  size_t attackN, size_t taperStart, float kDecay, double ratio, double& f, uint32_t& phase,
                  uint32_t& vib, uint32_t& trem, uint32_t& step, float& env) {
    const double toStep = 4294967296.0 / sr;
    const uint32_t vibStep = phaseStep(t.vibHz, sr), tremStep = phaseStep(t.tremHz, sr);
    const float amp = t.amp, vibDepth = t.vibDepth, tremDepth = t.tremDepth;
    const float invAttack = 1.f / attackN, invTaper = 1.f / static_cast<float>(n - taperStart);
    for (size_t i = from; i < to; ++i) {
      // The attack starts at 0, which hides the step of waves that do not begin at zero. `env` is
      // left at 1 until the attack ends, so the decay starts from full level.
      float a = i < attackN ? static_cast<float>(i) * invAttack : (env *= kDecay);
      if (i >= taperStart) a *= static_cast<float>(n - i) * invTaper;
      float s = wave(W, phase, table);
      if constexpr (Mod) {
        // The gain swings between 1 and 1 - tremDepth: a depth of 0.5 moves it between 1 and 0.5.
        s *= 1.f - tremDepth * (0.5f + 0.5f * sineAt(trem));
        trem += tremStep;
        f *= ratio;
        step = static_cast<uint32_t>(f * toStep);
        // Vibrato bends this one step and leaves `f` alone, so it does not disturb the glide.
        phase += static_cast<uint32_t>(step * (1.f + vibDepth * sineAt(vib)));
        vib += vibStep;
      } else {
        phase += step;
      }
      *out++ += amp * a * s;
    }
  }
};

using LoopFn = void (*)(const float*, float*, size_t, size_t, const Tone&, int, size_t, size_t, size_t, float,
                        double, double&, uint32_t&, uint32_t&, uint32_t&, uint32_t&, float&);

template <Wave W>
LoopFn pickLoop(bool mod) {
  return mod ? &ToneLoop<W, true>::run : &ToneLoop<W, false>::run;
}

// One cycle of sine plus harmonics as a table, so a rich tone costs one lookup a sample.
std::vector<float> harmonicTable(float h2, float h3) {
  std::vector<float> t(kTableSize + 1);
  for (int i = 0; i <= kTableSize; ++i) {
    uint32_t p = static_cast<uint32_t>(static_cast<uint64_t>(i) << (32 - kTableBits));
    // 2 * p and 3 * p overflow in 32 bits, which lands them at the right point of the harmonic's
    // own cycle.
    t[i] = sineAt(p) + h2 * sineAt(2 * p) + h3 * sineAt(3 * p);
  }
  return t;
}
}  // namespace

// Adds one tone to what `b` holds. Without `wrap` the part past the end is dropped; with it the
// tone goes round, more than once if it is longer than the buffer. An f1 of 0 means no glide, and
// f0 must not be 0 because the glide ratio divides by it.
void addTone(Buf& b, int sr, const Tone& tone, bool wrap) {
  if (b.empty()) return;
  const Tone t = tone;  // a local copy: the writes into `b` cannot alias it
  const size_t n = static_cast<size_t>(t.dur * sr);
  const size_t first = static_cast<size_t>(t.start * sr);
  const float f1 = t.f1 > 0 ? t.f1 : t.f0;
  const bool mod = f1 != t.f0 || t.vibDepth > 0 || t.tremDepth > 0;
  const bool harm = t.h2 > 0 || t.h3 > 0;
  // The n-th root of the whole glide, so n multiplications lead from f0 to f1: an octave over
  // 44100 samples multiplies by 2^(1/44100) each time.
  const double ratio = std::pow(static_cast<double>(f1) / t.f0, 1.0 / std::max<size_t>(n, 1));
  const float kDecay = t.decay > 0 ? std::exp(-1.f / (t.decay * sr)) : 1.f;
  const size_t attackN = std::max<size_t>(1, static_cast<size_t>(t.attack * sr));
  // Capped at n so that n - taperN below cannot underflow for a very short tone.
  const size_t taperN = std::min(n, std::max<size_t>(1, static_cast<size_t>(kTaper * sr)));
  LoopFn loop = nullptr;
  switch (t.wave) {
    case Wave::Sine:
      loop = pickLoop<Wave::Sine>(mod);
      break;
    case Wave::Triangle:
      loop = pickLoop<Wave::Triangle>(mod);
      break;
    case Wave::Square:
      loop = pickLoop<Wave::Square>(mod);
      break;
    case Wave::Saw:
      loop = pickLoop<Wave::Saw>(mod);
      break;
  }
  std::vector<float> rich;
  // Harmonics affect sine tones alone, since the other shapes never read the table. `rich` has to
  // live as long as `table` points into it.
  if (harm) rich = harmonicTable(t.h2, t.h3);
  const float* table = harm ? rich.data() : sineTable();
  double f = t.f0;
  uint32_t phase = 0, vib = 0, trem = 0, step = phaseStep(f, sr);
  float env = 1;
  // Contiguous spans of the buffer; with `wrap` the tail continues at index 0.
  size_t i = 0;
  while (i < n) {
    size_t at = (first + i) % b.size();
    if (!wrap && first + i >= b.size()) break;
    // With 1000 samples in the buffer, a start of 900 and a length of 250, the spans are 100
    // samples at 900, then 150 at 0.
    size_t span = std::min(n - i, b.size() - at);
    loop(table, &b[at], i, i + span, t, sr, n, attackN, n - taperN, kDecay, ratio, f, phase, vib, trem, step,
         env);
    i += span;
  }
}

// White noise passes through an optional swept filter, random grains and regular teeth, then the
// envelope. Each call seeds its own generator, so the same settings repeat the same samples.
void addNoise(Buf& b, int sr, const Noise& nz) {
  const size_t n = static_cast<size_t>(nz.dur * sr);
  const size_t first = static_cast<size_t>(nz.start * sr);
  const float fc1 = nz.fc1 > 0 ? nz.fc1 : nz.fc0;
  const double fcRatio = std::pow(static_cast<double>(fc1) / nz.fc0, 1.0 / std::max<size_t>(n, 1));
  const float t1 = nz.toothHz1 > 0 ? nz.toothHz1 : nz.toothHz0;
  const float kDecay = nz.decay > 0 ? std::exp(-1.f / (nz.decay * sr)) : 1.f;
  const float kGrain = std::exp(-1.f / (0.0025f * sr));
  const float kTooth = std::exp(-1.f / (nz.toothDecay * sr));
  const size_t attackN = std::max<size_t>(1, static_cast<size_t>(nz.attack * sr));
  const size_t taperN = std::max<size_t>(1, static_cast<size_t>(kTaper * sr));
  const float grainP = nz.grainHz / sr;
  Rng rng(nz.seed);
  Svf svf;
  double fc = nz.fc0;
  float env = 1, grain = 0, tooth = 0, toothPhase = 0, coef = 0;
  for (size_t i = 0; i < n && first + i < b.size(); ++i) {
    float a = i < attackN ? static_cast<float>(i) / attackN : (env *= kDecay);
    if (n - i < taperN) a *= static_cast<float>(n - i) / taperN;
    float x = rng.bipolar();
    float y = x;
    if (nz.filter != Filter::None) {
      // Coefficient refreshed every 16 samples: sweeps are slow next to that.
      if ((i & 15) == 0) coef = svfCoef(static_cast<float>(fc), sr);
      svf.step(x, coef, nz.damp);
      y = nz.filter == Filter::Low ? svf.low : nz.filter == Filter::High ? svf.high : svf.band;
    }
    if (nz.grainHz > 0) {
      grain *= kGrain;
      // A chance of grainHz / sr per sample gives about grainHz grains a second. The extra draws
      // come from the same generator, so turning grains on also changes the noise itself.
      if (rng.uniform() < grainP) grain = 0.4f + 0.6f * rng.uniform();
      y *= grain;
    }
    if (nz.toothHz0 > 0) {
      float rate = nz.toothHz0 + (t1 - nz.toothHz0) * (static_cast<float>(i) / n);
      toothPhase += rate / sr;
      tooth *= kTooth;
      if (toothPhase >= 1.f) {
        // Keeping the fraction holds the average rate steady. The phase starts at 0, so at a
        // constant 20 Hz the first tooth sounds after about 0.05 s.
        toothPhase -= 1.f;
        tooth = 1.f;
      }
      y *= tooth;
    }
    b[first + i] += nz.amp * a * y;
    fc *= fcRatio;
  }
}

// Two filter stages in series give a steeper slope than one.
void lowpass(Buf& b, int sr, float cutoffHz, float damp) {
  const float f = svfCoef(cutoffHz, sr);
  Svf s1, s2;
  for (float& x : b) {
    s1.step(x, f, damp);
    s2.step(s1.low, f, damp);
    x = s2.low;
  }
}

float loudness(const Buf& b, int sr) {
  // Windows of two half-window blocks, hopping one block: one pass over the samples.
  const size_t block = std::max<size_t>(1, static_cast<size_t>(0.0125f * sr));
  double best = 0, prev = 0;
  for (size_t s = 0; s < b.size(); s += block) {
    size_t e = std::min(b.size(), s + block);
    float sum = 0;
    for (size_t i = s; i < e; ++i) sum += b[i] * b[i];
    // Dividing by two full blocks counts missing samples as silence: a clip of constant 1 that is
    // one block long measures 0.707.
    best = std::max(best, (prev + sum) / (2 * block));
    prev = sum;
  }
  return static_cast<float>(std::sqrt(best));
}

void normalise(Buf& b, int sr, float target, float peakLimit) {
  float peak = 0;
  for (float x : b) peak = std::max(peak, std::fabs(x));
  float loud = loudness(b, sr);
  if (peak <= 0 || loud <= 0) return;
  // The peak limit can win over the target: loudness 0.1, target 0.2, peak 0.8 and limit 0.9 give
  // a gain of 1.125, not 2.
  float g = std::min(target / loud, peakLimit / peak);
  for (float& x : b) x *= g;
}

// The first and last samples become exactly 0. A fade of no samples skips its loop, and so its
// division.
void fade(Buf& b, int sr, float in, float out) {
  size_t ni = std::min(b.size(), static_cast<size_t>(in * sr));
  size_t no = std::min(b.size(), static_cast<size_t>(out * sr));
  for (size_t i = 0; i < ni; ++i) b[i] *= static_cast<float>(i) / ni;
  for (size_t i = 0; i < no; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / no;
}

std::vector<int16_t> toPcm(const Buf& b) {
  std::vector<int16_t> out(b.size());
  for (size_t i = 0; i < b.size(); ++i) {
    float v = std::clamp(b[i], -1.f, 1.f) * 32767.f;
    // The cast cuts towards zero, so half a step is added away from zero first to round to
    // nearest.
    out[i] = static_cast<int16_t>(v + (v >= 0 ? 0.5f : -0.5f));
  }
  return out;
}

// Doubles the rate by putting the midpoint after each sample. The last one is paired with the
// first, as suits a loop: 0, 1 becomes 0, 0.5, 1, 0.5 before scaling.
std::vector<int16_t> toPcmUpsampled2(const Buf& b) {
  std::vector<int16_t> out(b.size() * 2);
  auto pcm = [](float v) {
    v = std::clamp(v, -1.f, 1.f) * 32767.f;
    return static_cast<int16_t>(v + (v >= 0 ? 0.5f : -0.5f));
  };
  for (size_t i = 0; i < b.size(); ++i) {
    float next = b[i + 1 < b.size() ? i + 1 : 0];
    out[2 * i] = pcm(b[i]);
    out[2 * i + 1] = pcm(0.5f * (b[i] + next));
  }
  return out;
}

}  // namespace pz::synth
