// Sound synthesis: every cue and the music loop are made at start from short
// recipes (oscillators, envelopes, filtered noise, pitch sweeps), so the game
// ships no audio files. Output is mono signed 16-bit at the asked rate, even
// in loudness from cue to cue, peak-limited, faded so nothing pops.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pz {

/// The clip names synthesize() knows: the cues and "music".
std::vector<std::string> clipNames();

/// The samples of `clip` at `sampleRate` Hz, mono; empty for an unknown name.
/// The same name and rate always give the same samples.
std::vector<int16_t> synthesize(std::string_view clip, int sampleRate);

/// The rate `clip` is made at for an output of `sampleRate`: the music at half
/// of it (its content lies far below that Nyquist limit), to be interpolated
/// as it plays; every cue at the output's own.
int madeRate(std::string_view clip, int sampleRate);
/// The samples of `clip` as made, at madeRate(clip, sampleRate).
std::vector<int16_t> synthesizeAsMade(std::string_view clip, int sampleRate);

/// Loudness measure used for the evenness: the highest RMS over 25 ms windows, 0..1.
float shortTermLoudness(const std::vector<int16_t>& samples, int sampleRate);

}  // namespace pz

namespace pz {

/// What a clip sounds like in figures: its level (dBFS: RMS over the whole
/// clip, and over the 25 ms windows within 20 dB of its loudest, the part a
/// listener hears), its peak, and where its energy lies in frequency.
struct ClipMeasure {
  double rmsDb = -120, heardDb = -120, peakDb = -120;
  double centroidHz = 0;
  double above4k = 0;  // share of the energy above 4 kHz, 0..1
};
ClipMeasure measureClip(const std::vector<int16_t>& samples, int sampleRate);

}  // namespace pz
