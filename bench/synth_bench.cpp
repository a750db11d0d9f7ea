// Time to synthesise the sounds at start: every clip at 44.1 kHz, and the
// music loop alone (the largest part).
#include <benchmark/benchmark.h>

#include "platform/synth.h"

static void BM_SynthesizeAllClips(benchmark::State& state) {
  const auto names = pz::clipNames();
  for (auto _ : state) {
    size_t samples = 0;
    for (const auto& n : names) samples += pz::synthesize(n, 44100).size();
    benchmark::DoNotOptimize(samples);
  }
}
BENCHMARK(BM_SynthesizeAllClips)->Unit(benchmark::kMillisecond);

static void BM_SynthesizeMusic(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pz::synthesize("music", 44100));
}
BENCHMARK(BM_SynthesizeMusic)->Unit(benchmark::kMillisecond);

static void BM_SynthesizeCue(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pz::synthesize("chop", 44100));
}
BENCHMARK(BM_SynthesizeCue)->Unit(benchmark::kMicrosecond);
