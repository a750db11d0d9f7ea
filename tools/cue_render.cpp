// Renders the synthesised clips to WAV files and prints what each sounds like
// in figures: pz_cue_render OUT_DIR [CLIP ...] (every clip when none is named).
// Levels are dBFS: RMS over the clip, and over the part a listener hears (the
// 25 ms windows within 20 dB of its loudest, a gated loudness); the music as
// it plays, at its source's volume, is given beside the cues.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/synth.h"

namespace {

constexpr int kRate = 44100;

void put32(std::FILE* f, uint32_t v) {
  unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, f);
}
void put16(std::FILE* f, uint16_t v) {
  unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
  std::fwrite(b, 1, 2, f);
}

bool writeWav(const std::string& path, const std::vector<int16_t>& s) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  put32(f, 36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, 1);  // mono
  put32(f, kRate);
  put32(f, kRate * 2);
  put16(f, 2);
  put16(f, 16);
  std::fwrite("data", 1, 4, f);
  put32(f, bytes);
  for (int16_t v : s) put16(f, static_cast<uint16_t>(v));
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help")) {
    std::fprintf(stderr, "usage: %s OUT_DIR [CLIP ...]\n", argv[0]);
    return argc < 2 ? 2 : 0;
  }
  const std::string dir = argv[1];
  std::vector<std::string> clips(argv + 2, argv + argc);
  if (clips.empty()) clips = pz::clipNames();
  std::printf("%-10s %8s %9s %8s %10s %8s\n", "clip", "RMS dB", "heard dB", "peak dB", "centroid", ">4 kHz");
  int status = 0;
  for (const std::string& name : clips) {
    std::vector<int16_t> s = pz::synthesize(name, kRate);
    if (s.empty()) {
      std::fprintf(stderr, "no clip named '%s'\n", name.c_str());
      status = 1;
      continue;
    }
    if (!writeWav(dir + "/" + name + ".wav", s)) {
      std::fprintf(stderr, "cannot write %s/%s.wav\n", dir.c_str(), name.c_str());
      return 1;
    }
    pz::ClipMeasure m = pz::measureClip(s, kRate);
    std::printf("%-10s %8.1f %9.1f %8.1f %7.0f Hz %7.0f %%\n", name.c_str(), m.rmsDb, m.heardDb, m.peakDb,
                m.centroidHz, 100 * m.above4k);
  }
  return status;
}
