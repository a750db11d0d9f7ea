#include "platform/synth.h"

#include <algorithm>
#include <cmath>

#include "platform/internal/synth_dsp.h"

namespace pz {

using namespace synth;

namespace synth {
Buf makeMusic(int sr);  // synth_music.cpp
}

namespace {

Buf make(float seconds, int sr) { return Buf(static_cast<size_t>(seconds * sr), 0.f); }

// A soft wooden tick: two damped resonances and a breath of noise.
Buf click(int sr) {
  Buf b = make(0.09f, sr);
  addTone(b, sr, {.dur = 0.06f, .f0 = 1250, .f1 = 1150, .amp = 0.8f, .attack = 0.0008f, .decay = 0.006f});
  addTone(b, sr, {.dur = 0.08f, .f0 = 430, .f1 = 400, .amp = 0.6f, .attack = 0.001f, .decay = 0.014f});
  addNoise(b, sr,
           {.dur = 0.02f, .amp = 0.3f, .filter = Filter::Band, .fc0 = 2600, .decay = 0.003f, .seed = 11});
  return b;
}

// A rounder "tock" with a little downward pop, for the map's step buttons.
Buf itemClick(int sr) {
  Buf b = make(0.12f, sr);
  addTone(b, sr, {.dur = 0.1f, .f0 = 950, .f1 = 560, .amp = 0.8f, .attack = 0.001f, .decay = 0.025f});
  addTone(b, sr, {.dur = 0.04f, .f0 = 2100, .amp = 0.25f, .attack = 0.0008f, .decay = 0.007f});
  return b;
}

// A whoosh: noise through a band that sweeps up.
Buf swipe(int sr) {
  Buf b = make(0.35f, sr);
  addNoise(b, sr,
           {.dur = 0.35f,
            .amp = 1,
            .filter = Filter::Band,
            .fc0 = 400,
            .fc1 = 2600,
            .damp = 0.5f,
            .attack = 0.14f,
            .decay = 0.07f,
            .seed = 21});
  return b;
}

// A peeler's zip: a scrape of the blade along the skin in teeth whose rate
// and pitch rise, over the skin's soft rip; its energy lies below 4 kHz, so
// it sounds like a peel coming off, not like a hiss.
Buf peel(int sr) {
  Buf b = make(0.45f, sr);
  addNoise(b, sr,
           {.dur = 0.45f,
            .amp = 1,
            .filter = Filter::Band,
            .fc0 = 900,
            .fc1 = 2000,
            .damp = 0.5f,
            .attack = 0.03f,
            .toothHz0 = 40,
            .toothHz1 = 110,
            .toothDecay = 0.006f,
            .seed = 31});
  addNoise(b, sr,
           {.dur = 0.45f,
            .amp = 0.5f,
            .filter = Filter::Low,
            .fc0 = 500,
            .fc1 = 800,
            .damp = 0.9f,
            .attack = 0.03f,
            .decay = 0.3f,
            .seed = 32});
  addTone(b, sr,
          {.dur = 0.45f,
           .f0 = 260,
           .f1 = 520,
           .amp = 0.25f,
           .attack = 0.03f,
           .decay = 0.3f,
           .wave = Wave::Triangle});
  lowpass(b, sr, 3200, 1.0f);
  return b;
}

// The knife's chop: the blade's thud on the board, a woody knock and a short
// crunch of the food, with its weight low down rather than in a hiss.
Buf chop(int sr) {
  Buf b = make(0.2f, sr);
  addTone(b, sr, {.dur = 0.12f, .f0 = 200, .f1 = 100, .amp = 0.45f, .attack = 0.001f, .decay = 0.025f});
  addTone(b, sr, {.dur = 0.06f, .f0 = 640, .f1 = 520, .amp = 0.45f, .attack = 0.0008f, .decay = 0.012f});
  addNoise(b, sr,
           {.dur = 0.16f,
            .amp = 1.2f,
            .filter = Filter::Band,
            .fc0 = 1800,
            .fc1 = 1200,
            .damp = 0.9f,
            .attack = 0.001f,
            .decay = 0.04f,
            .grainHz = 900,
            .seed = 41});
  addNoise(b, sr,
           {.dur = 0.03f,
            .amp = 0.3f,
            .filter = Filter::Band,
            .fc0 = 3000,
            .attack = 0.0005f,
            .decay = 0.006f,
            .seed = 42});
  lowpass(b, sr, 3800, 1.0f);
  return b;
}

// Knife on the board twice: a wooden knock and a short crunch each time.
Buf chopping(int sr) {
  Buf b = make(0.34f, sr);
  for (int k = 0; k < 2; ++k) {
    float t = k * 0.15f;
    addTone(b, sr,
            {.start = t, .dur = 0.12f, .f0 = 320, .f1 = 220, .amp = 0.8f, .attack = 0.001f, .decay = 0.025f});
    addTone(b, sr, {.start = t, .dur = 0.05f, .f0 = 820, .amp = 0.3f, .attack = 0.0008f, .decay = 0.01f});
    addNoise(b, sr,
             {.start = t,
              .dur = 0.1f,
              .amp = 0.6f,
              .filter = Filter::Band,
              .fc0 = 3000,
              .damp = 0.8f,
              .attack = 0.001f,
              .decay = 0.03f,
              .grainHz = 700,
              .seed = 51u + k});
  }
  return b;
}

// A low rumble of the pin over the dough.
Buf rolling(int sr) {
  Buf b = make(0.7f, sr);
  addNoise(b, sr,
           {.dur = 0.7f,
            .amp = 1,
            .filter = Filter::Low,
            .fc0 = 260,
            .fc1 = 200,
            .damp = 0.9f,
            .attack = 0.12f,
            .decay = 0.35f,
            .seed = 61});
  addTone(b, sr,
          {.dur = 0.7f,
           .f0 = 75,
           .f1 = 65,
           .amp = 0.35f,
           .attack = 0.12f,
           .decay = 0.35f,
           .wave = Wave::Triangle,
           .tremHz = 7,
           .tremDepth = 0.6f});
  addTone(b, sr, {.dur = 0.7f, .f0 = 150, .f1 = 130, .amp = 0.12f, .attack = 0.12f, .decay = 0.35f});
  return b;
}

// The grater's scrape: two strokes of the cheese over the teeth, a rasp in
// the middle of the range over the cheese's soft body, with little above
// 4 kHz.
Buf cheese(int sr) {
  Buf b = make(0.5f, sr);
  for (int k = 0; k < 2; ++k) {
    const float at = k * 0.24f;
    addNoise(b, sr,
             {.start = at,
              .dur = 0.24f,
              .amp = 1,
              .filter = Filter::Band,
              .fc0 = 1900,
              .fc1 = k ? 1500.f : 2300.f,
              .damp = 0.6f,
              .attack = 0.04f,
              .decay = 0.15f,
              .toothHz0 = 70,
              .toothHz1 = 90,
              .toothDecay = 0.007f,
              .seed = 71u + k});
    addNoise(b, sr,
             {.start = at,
              .dur = 0.24f,
              .amp = 0.5f,
              .filter = Filter::Low,
              .fc0 = 700,
              .damp = 0.9f,
              .attack = 0.04f,
              .decay = 0.15f,
              .seed = 73u + k});
  }
  lowpass(b, sr, 3400, 1.0f);
  return b;
}

// A squish: a falling low tone in soft dull noise.
Buf kneading(int sr) {
  Buf b = make(0.35f, sr);
  addNoise(b, sr,
           {.dur = 0.33f,
            .amp = 1,
            .filter = Filter::Low,
            .fc0 = 900,
            .fc1 = 250,
            .damp = 1.0f,
            .attack = 0.012f,
            .decay = 0.1f,
            .seed = 81});
  addTone(b, sr,
          {.dur = 0.3f, .f0 = 190, .f1 = 95, .amp = 0.5f, .attack = 0.012f, .decay = 0.09f, .h2 = 0.2f});
  return b;
}

// The hand mixer: a buzzing motor that spins up, runs and spins down, 2 s.
// One phase-continuous oscillator pair, so the speed changes never click.
Buf mixer(int sr) {
  const float total = 2.0f, up = 0.25f, down = 0.25f;
  Buf b = make(total, sr);
  const float inv = 1.f / sr;
  const double toStep = 4294967296.0 / sr;
  const uint32_t wobStep = phaseStep(6, sr), buzzStep = phaseStep(28, sr);
  uint32_t p1 = 0, p2 = 0, wob = 0, buzz = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = i * inv;
    float speed = t < up             ? 0.5f + 0.5f * (t / up)
                  : t > total - down ? 1.f - 0.45f * ((t - (total - down)) / down)
                                     : 1.f;
    float f = 115.f * speed * (1.f + 0.015f * sineAt(wob));
    float saw1 = p1 * (2.f / 4294967296.f) - 1.f, saw2 = p2 * (2.f / 4294967296.f) - 1.f;
    b[i] = (0.7f * saw1 + 0.35f * saw2) * (0.8f + 0.2f * sineAt(buzz));
    p1 += static_cast<uint32_t>(f * toStep);
    p2 += static_cast<uint32_t>(2.01f * f * toStep);
    wob += wobStep;
    buzz += buzzStep;
  }
  lowpass(b, sr, 1100, 1.0f);
  addNoise(b, sr,
           {.dur = total,
            .amp = 0.12f,
            .filter = Filter::Band,
            .fc0 = 2200,
            .damp = 0.8f,
            .attack = 0.2f,
            .seed = 91});
  fade(b, sr, 0.05f, 0.12f);
  return b;
}

// The oven knob: a tick and a low clunk.
Buf ovenButton(int sr) {
  Buf b = make(0.2f, sr);
  addTone(b, sr, {.dur = 0.04f, .f0 = 1500, .amp = 0.5f, .attack = 0.0008f, .decay = 0.006f});
  addTone(b, sr,
          {.start = 0.01f,
           .dur = 0.15f,
           .f0 = 170,
           .f1 = 140,
           .amp = 0.8f,
           .attack = 0.002f,
           .decay = 0.04f,
           .h2 = 0.3f});
  addNoise(b, sr,
           {.dur = 0.06f,
            .amp = 0.3f,
            .filter = Filter::Low,
            .fc0 = 1200,
            .attack = 0.001f,
            .decay = 0.015f,
            .seed = 101});
  return b;
}

// The oven at work: a warm hum with a slow beat and a faint fan.
Buf ovenWork(int sr) {
  Buf b = make(2.5f, sr);
  addTone(b, sr, {.dur = 2.5f, .f0 = 100, .amp = 0.5f, .attack = 0.3f, .h2 = 0.6f, .h3 = 0.3f});
  addTone(b, sr, {.dur = 2.5f, .f0 = 100.8f, .amp = 0.3f, .attack = 0.3f, .h2 = 0.4f});
  addTone(b, sr, {.dur = 2.5f, .f0 = 400, .amp = 0.08f, .attack = 0.3f, .tremHz = 3, .tremDepth = 0.5f});
  addNoise(b, sr,
           {.dur = 2.5f, .amp = 0.25f, .filter = Filter::Low, .fc0 = 700, .attack = 0.3f, .seed = 111});
  fade(b, sr, 0, 0.4f);
  return b;
}

// The pizza is baked: a kitchen timer's "ding-ding", two bright bell strikes
// well above the oven's hum, the second a little louder, so that a child
// hears that something happened and looks at the oven.
Buf ovenReady(int sr) {
  Buf b = make(1.6f, sr);
  constexpr float kBell = 1568.f;  // G6
  const struct { float at, amp; } strikes[] = {{0.f, 0.7f}, {0.3f, 0.9f}};
  for (auto [at, amp] : strikes) {
    addTone(b, sr, {.start = at, .dur = 1.2f, .f0 = kBell, .amp = amp, .attack = 0.001f, .decay = 0.32f});
    addTone(
        b, sr,
        {.start = at, .dur = 0.6f, .f0 = kBell * 2.76f, .amp = amp * 0.3f, .attack = 0.001f, .decay = 0.1f});
    addTone(b, sr,
            {.start = at,
             .dur = 0.3f,
             .f0 = kBell * 5.4f,
             .amp = amp * 0.12f,
             .attack = 0.0008f,
             .decay = 0.04f});
    addTone(b, sr,
            {.start = at, .dur = 1.2f, .f0 = kBell / 2, .amp = amp * 0.2f, .attack = 0.002f, .decay = 0.4f});
  }
  return b;
}

// A bite: two crunches, then a pleased hummed "mm".
Buf eating(int sr) {
  Buf b = make(0.85f, sr);
  for (int k = 0; k < 2; ++k)
    addNoise(b, sr,
             {.start = k * 0.14f,
              .dur = 0.13f,
              .amp = 0.9f,
              .filter = Filter::Band,
              .fc0 = 2200,
              .damp = 1.5f,
              .attack = 0.001f,
              .decay = 0.04f,
              .grainHz = 800,
              .seed = 121u + k});
  Buf mm = make(0.85f, sr);
  addTone(mm, sr,
          {.start = 0.33f,
           .dur = 0.5f,
           .f0 = 220,
           .f1 = 190,
           .amp = 1,
           .attack = 0.07f,
           .decay = 0.35f,
           .wave = Wave::Saw,
           .vibHz = 5,
           .vibDepth = 0.03f});
  lowpass(mm, sr, 650, 1.0f);
  for (size_t i = 0; i < b.size(); ++i) b[i] += 1.6f * mm[i];
  return b;
}

struct Note {
  float t, f, len;
};

// A tinkly tone: sine with a touch of octave.
void bell(Buf& b, int sr, const Note& n, float amp) {
  addTone(b, sr,
          {.start = n.t,
           .dur = n.len,
           .f0 = n.f,
           .amp = amp,
           .attack = 0.003f,
           .decay = n.len / 3.f,
           .h2 = 0.3f});
}

// Level up: a rising arpeggio that lands on a held chord.
Buf levelUp(int sr) {
  Buf b = make(1.0f, sr);
  const Note notes[] = {{0.00f, 523.25f, 0.3f},
                        {0.09f, 659.25f, 0.3f},
                        {0.18f, 783.99f, 0.3f},
                        {0.27f, 1046.5f, 0.7f},
                        {0.27f, 783.99f, 0.7f}};
  for (const Note& n : notes) bell(b, sr, n, 0.6f);
  return b;
}

// Amazing: a sparkling chord with twinkles over it.
Buf amazing(int sr) {
  Buf b = make(1.4f, sr);
  for (float f : {523.25f, 659.25f, 783.99f, 1046.5f, 1318.5f})
    for (float detune : {0.998f, 1.002f})
      addTone(b, sr,
              {.start = 0.01f,
               .dur = 1.35f,
               .f0 = f * detune,
               .amp = 0.22f,
               .attack = 0.015f,
               .decay = 0.45f,
               .h2 = 0.15f});
  Rng rng(131);
  for (int k = 0; k < 14; ++k) {
    float t = 0.05f + 1.0f * rng.uniform();
    float f = 2500 + 3500 * rng.uniform();
    addTone(b, sr, {.start = t, .dur = 0.12f, .f0 = f, .amp = 0.18f, .attack = 0.002f, .decay = 0.03f});
  }
  return b;
}

// A twinkle: four quick blips rising.
Buf particle(int sr) {
  Buf b = make(0.5f, sr);
  const float fs[] = {1760, 2217.5f, 2637, 3520};
  for (int k = 0; k < 4; ++k)
    addTone(b, sr,
            {.start = k * 0.06f,
             .dur = 0.25f,
             .f0 = fs[k],
             .amp = 0.6f,
             .attack = 0.002f,
             .decay = 0.06f,
             .h3 = 0.1f});
  addNoise(b, sr,
           {.dur = 0.4f,
            .amp = 0.05f,
            .filter = Filter::High,
            .fc0 = 6000,
            .attack = 0.02f,
            .decay = 0.15f,
            .seed = 141});
  return b;
}

// A soft "uh-uh" for a stall that is not open yet: two low, rounded notes
// stepping down, with nothing sharp in them.
Buf locked(int sr) {
  Buf b = make(0.42f, sr);
  addTone(b, sr,
          {.dur = 0.16f,
           .f0 = 392,
           .f1 = 380,
           .amp = 0.7f,
           .attack = 0.015f,
           .decay = 0.07f,
           .wave = Wave::Triangle});
  addTone(b, sr,
          {.start = 0.19f,
           .dur = 0.22f,
           .f0 = 330,
           .f1 = 300,
           .amp = 0.7f,
           .attack = 0.015f,
           .decay = 0.09f,
           .wave = Wave::Triangle});
  return b;
}

// "Let go!": two quick calls of a bright two-note wobble, up then down, a
// call to look rather than a scolding, pitched well above the mixer's motor
// and made louder than it, so that it is heard over the motor it warns of.
Buf warning(int sr) {
  Buf b = make(0.74f, sr);
  for (int k = 0; k < 2; ++k) {
    const float at = k * 0.38f;
    const struct { float start, f0, f1; } notes[] = {{0, 880, 1175}, {0.16f, 1175, 880}};
    for (auto n : notes)
      addTone(b, sr,
              {.start = at + n.start,
               .dur = 0.15f,
               .f0 = n.f0,
               .f1 = n.f1,
               .amp = 0.7f,
               .attack = 0.006f,
               .decay = 0.09f,
               .wave = Wave::Triangle,
               .vibHz = 18,
               .vibDepth = 0.03f});
  }
  return b;
}

// A fail: a soft, sorry "wah-wah" stepping down, then a little hop up that
// says "again!"; nothing of the level-up's bright arpeggio in it.
Buf levelFail(int sr) {
  Buf b = make(1.0f, sr);
  const Note notes[] = {{0.00f, 392.f, 0.28f}, {0.28f, 349.23f, 0.28f}, {0.56f, 311.13f, 0.22f}};
  for (const Note& n : notes)
    addTone(b, sr,
            {.start = n.t,
             .dur = n.len,
             .f0 = n.f,
             .f1 = n.f * 0.94f,
             .amp = 0.7f,
             .attack = 0.02f,
             .decay = 0.16f,
             .wave = Wave::Triangle,
             .vibHz = 5,
             .vibDepth = 0.02f});
  addTone(b, sr,
          {.start = 0.8f,
           .dur = 0.18f,
           .f0 = 392.f,
           .f1 = 523.25f,
           .amp = 0.5f,
           .attack = 0.01f,
           .decay = 0.06f,
           .wave = Wave::Triangle});
  return b;
}

struct Recipe {
  const char* name;
  Buf (*make)(int);
  float loudness = 1;  // against the cues' common loudness
};
// The mixer's motor runs under the child's finger for as long as a press
// lasts: a bed, a little under the cues. The warning must carry over it.
constexpr float kUnderHand = 0.6f, kOverMotor = 1.55f;
const Recipe kCues[] = {
    {"eating", eating},
    {"itemclick", itemClick},
    {"swipe", swipe},
    {"peel", peel},
    {"chop", chop},
    {"play", click},
    {"amazing", amazing},
    {"levelup", levelUp},
    {"particle", particle},
    {"mixer", mixer, kUnderHand},
    {"kneading", kneading},
    {"rolling", rolling},
    {"chopping", chopping},
    {"cheese", cheese},
    {"ovenWork", ovenWork},
    {"ovenbtn", ovenButton},
    {"ovenReady", ovenReady},
    {"locked", locked},
    {"warning", warning, kOverMotor},
    {"levelfail", levelFail},
};

// Cues share one loudness; the music sits well below them.
constexpr float kCueLoudness = 0.2f, kMusicLoudness = 0.1f, kPeakLimit = 0.89f;

}  // namespace

std::vector<std::string> clipNames() {
  std::vector<std::string> names;
  for (const Recipe& r : kCues) names.emplace_back(r.name);
  names.emplace_back("music");
  return names;
}

int madeRate(std::string_view clip, int sampleRate) { return clip == "music" ? sampleRate / 2 : sampleRate; }

namespace {
// The clip as made, in floats; empty for an unknown name.
Buf makeClip(std::string_view clip, int sampleRate) {
  if (sampleRate < 8000) return {};
  const int rate = madeRate(clip, sampleRate);
  if (clip == "music") {
    Buf b = makeMusic(rate);
    normalise(b, rate, kMusicLoudness, kPeakLimit);
    return b;  // a loop: no fades, its tails already wrap round
  }
  for (const Recipe& r : kCues)
    if (clip == r.name) {
      Buf b = r.make(rate);
      normalise(b, rate, kCueLoudness * r.loudness, kPeakLimit);
      fade(b, rate, 0.0015f, 0.01f);
      return b;
    }
  return {};
}
}  // namespace

std::vector<int16_t> synthesize(std::string_view clip, int sampleRate) {
  Buf b = makeClip(clip, sampleRate);
  return madeRate(clip, sampleRate) == sampleRate ? toPcm(b) : toPcmUpsampled2(b);
}

std::vector<int16_t> synthesizeAsMade(std::string_view clip, int sampleRate) {
  return toPcm(makeClip(clip, sampleRate));
}

float shortTermLoudness(const std::vector<int16_t>& samples, int sampleRate) {
  Buf b(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) b[i] = samples[i] / 32768.f;
  return loudness(b, sampleRate);
}

}  // namespace pz
