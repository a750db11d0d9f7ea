// The background music: a gentle 20 s loop in C major pentatonic at 96 beats
// a minute: a marimba-like tune over a soft bass and a quiet arpeggio. Every
// note's tail wraps round to the start, so the loop joins without a seam.
// Nothing in it lies above about 3 kHz, so the caller may render it at half
// the output rate and interpolate.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "platform/internal/synth_dsp.h"

namespace pz::synth {

namespace {
constexpr float kBeat = 60.f / 96.f;
constexpr int kBeats = 32;
constexpr int kPentatonic[5] = {0, 2, 4, 7, 9};

// Scale degree d (0 = C5, 5 = C6, -1 = A4) to Hz.
float degree(int d) {
  int oct = d >= 0 ? d / 5 : -((4 - d) / 5);
  int semis = kPentatonic[d - oct * 5] + 12 * oct;
  return 523.25f * std::pow(2.f, semis / 12.f);
}

struct Step {
  float beat;
  int deg;
  float beats;
};
// The tune, bar by bar (C C Am G C Am G C).
const Step kTune[] = {
    {0, 2, 1},     {1, 3, 1},        {2, 4, 1},    {3, 3, 1},               //
    {4, 2, 1},     {5, 1, 1},        {6, 0, 1.5f},                          //
    {8, -1, 1},    {9, 0, 1},        {10, 1, 1},   {11, 2, 1},              //
    {12, 1, 1.5f}, {14, -2, 1.5f},                                          //
    {16, 2, 1},    {17, 3, 1},       {18, 5, 1},   {19, 4, 1},              //
    {20, 3, 0.5f}, {20.5f, 4, 0.5f}, {21, 3, 1},   {22, 2, 1}, {23, 1, 1},  //
    {24, 1, 1},    {25, 2, 1},       {26, 3, 1},   {27, 2, 1},              //
    {28, 1, 1},    {29, 0, 2.5f},                                           //
};
// Bass root and fifth of each bar, in Hz.
const float kBass[8][2] = {{130.81f, 196.f}, {130.81f, 196.f}, {110.f, 164.81f}, {98.f, 146.83f},
                           {130.81f, 196.f}, {110.f, 164.81f}, {98.f, 146.83f},  {130.81f, 196.f}};
// Arpeggio chord tones of each bar (octave 4), played in eighths.
const float kArp[8][4] = {{261.63f, 329.63f, 392.f, 329.63f}, {261.63f, 329.63f, 392.f, 329.63f},
                          {220.f, 261.63f, 329.63f, 261.63f}, {196.f, 293.66f, 392.f, 293.66f},
                          {261.63f, 329.63f, 392.f, 329.63f}, {220.f, 261.63f, 329.63f, 261.63f},
                          {196.f, 293.66f, 392.f, 293.66f},   {261.63f, 329.63f, 392.f, 329.63f}};
}  // namespace

// Adds `note` (rendered from time 0) at `start`, wrapping round the loop.
void mixAt(Buf& out, const Buf& note, size_t start) {
  size_t at = start % out.size();
  for (size_t i = 0; i < note.size();) {
    size_t span = std::min(note.size() - i, out.size() - at);
    float* __restrict o = &out[at];
    const float* __restrict in = &note[i];
    size_t k = 0;
    for (; k + 4 <= span; k += 4) {  // unrolled: -O2 does not vectorise loops with a remainder
      o[k] += in[k];
      o[k + 1] += in[k + 1];
      o[k + 2] += in[k + 2];
      o[k + 3] += in[k + 3];
    }
    for (; k < span; ++k) o[k] += in[k];
    i += span;
    at = (at + span) % out.size();
  }
}

Buf makeMusic(int sr) {
  std::vector<Tone> notes;
  for (const Step& s : kTune) {
    float decay = 0.28f + 0.06f * s.beats;
    notes.push_back({.start = s.beat * kBeat,
                     .dur = 0.01f + 3.5f * decay,
                     .f0 = degree(s.deg),
                     .amp = 0.5f,
                     .attack = 0.01f,
                     .decay = decay,
                     .h2 = 0.25f,
                     .h3 = 0.06f});
  }
  for (int bar = 0; bar < 8; ++bar) {
    for (int half = 0; half < 2; ++half)
      notes.push_back({.start = (bar * 4 + half * 2) * kBeat,
                       .dur = 1.8f,
                       .f0 = kBass[bar][half],
                       .amp = 0.4f,
                       .attack = 0.02f,
                       .decay = 0.5f,
                       .wave = Wave::Triangle});
    for (int e = 0; e < 8; ++e)
      notes.push_back({.start = (bar * 4 + e * 0.5f) * kBeat,
                       .dur = 0.6f,
                       .f0 = kArp[bar][e % 4],
                       .amp = 0.12f,
                       .attack = 0.006f,
                       .decay = 0.17f});
  }
  // The same note recurs many times (the arpeggio plays six pitches 64 times):
  // each distinct note is rendered once into a scratch buffer and mixed in
  // wherever it sounds.
  auto sound = [](const Tone& t) {
    return std::make_tuple(t.f0, t.dur, t.amp, t.attack, t.decay, static_cast<int>(t.wave), t.h2, t.h3);
  };
  std::sort(notes.begin(), notes.end(), [&](const Tone& a, const Tone& b) { return sound(a) < sound(b); });
  Buf b(static_cast<size_t>(kBeats * kBeat * sr), 0.f);
  Buf scratch;
  for (size_t i = 0; i < notes.size();) {
    Tone t = notes[i];
    t.start = 0;
    scratch.assign(static_cast<size_t>(t.dur * sr), 0.f);
    addTone(scratch, sr, t);
    for (; i < notes.size() && sound(notes[i]) == sound(t); ++i)
      mixAt(b, scratch, static_cast<size_t>(notes[i].start * sr));
  }
  return b;
}

}  // namespace pz::synth
