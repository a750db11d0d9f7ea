// The synthesised clips: every one exists, none clips or pops, the cues are
// even in loudness, the music sits under them and loops without a seam.
#include "platform/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

int peakOf(const std::vector<int16_t>& s) {
  int p = 0;
  for (int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
  return p;
}

struct SynthClips : ::testing::Test {
  static const std::vector<std::pair<std::string, std::vector<int16_t>>>& all() {
    static const auto clips = [] {
      std::vector<std::pair<std::string, std::vector<int16_t>>> out;
      for (const std::string& n : pz::clipNames()) out.emplace_back(n, pz::synthesize(n, kRate));
      return out;
    }();
    return clips;
  }
};

TEST_F(SynthClips, EveryCueTheSoundManagerNeedsIsThere) {
  const char* const needed[] = {"eating",   "itemclick", "swipe",    "peel",     "chop",
                                "play",     "amazing",   "levelup",  "particle", "mixer",
                                "kneading", "rolling",   "chopping", "cheese",   "ovenWork",
                                "ovenbtn",  "ovenReady", "locked",   "warning",  "music"};
  std::vector<std::string> names = pz::clipNames();
  for (const char* n : needed) EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  EXPECT_EQ(names.size(), std::size(needed));
}

TEST_F(SynthClips, NoneIsEmptyNoneClipsAndNoneStartsOrEndsOnAStep) {
  for (auto& [name, s] : all()) {
    SCOPED_TRACE(name);
    ASSERT_GT(s.size(), static_cast<size_t>(kRate / 50));
    EXPECT_LE(peakOf(s), 32767 * 9 / 10);  // headroom below full scale
    if (name == "music") continue;         // a loop: checked for its seam below
    EXPECT_LE(std::abs(s.front()), 200);
    EXPECT_LE(std::abs(s.back()), 200);
  }
}

TEST_F(SynthClips, CuesAreEvenInLoudnessAndTheMusicIsQuieter) {
  float lo = 1, hi = 0, music = 0;
  for (auto& [name, s] : all()) {
    float l = pz::shortTermLoudness(s, kRate);
    if (name == "music") {
      music = l;
      continue;
    }
    SCOPED_TRACE(name);
    EXPECT_GT(l, 0.12f);
    EXPECT_LT(l, 0.25f);
    lo = std::min(lo, l), hi = std::max(hi, l);
  }
  EXPECT_LT(hi / lo, 1.6f);  // within about 4 dB of each other
  EXPECT_GT(music, 0.02f);
  EXPECT_LT(music, lo * 0.6f);
}

TEST_F(SynthClips, LengthsFitTheirUse) {
  for (auto& [name, s] : all()) {
    double seconds = static_cast<double>(s.size()) / kRate;
    SCOPED_TRACE(name);
    if (name == "mixer") {
      EXPECT_NEAR(seconds, 2.0, 0.2);
    } else if (name == "music") {
      EXPECT_GE(seconds, 16.0);
      EXPECT_LE(seconds, 24.0);
    } else {
      EXPECT_LE(seconds, 3.0);  // cues are short
    }
  }
}

// The baked pizza's cue must stand out from the oven's hum for a child who
// is not looking: two separate strikes, and pitched far above the hum.
TEST_F(SynthClips, TheOvenReadyCueIsTwoStrikesHighAboveTheOvensHum) {
  auto clip = [&](const std::string& name) {
    for (auto& [n, s] : all())
      if (n == name) return s;
    return std::vector<int16_t>{};
  };
  const std::vector<int16_t> ready = clip("ovenReady"), hum = clip("ovenWork");
  ASSERT_FALSE(ready.empty());
  ASSERT_FALSE(hum.empty());
  // Onsets: a 10 ms window at least three times as loud as the one 30 ms before.
  const size_t w = kRate / 100;
  auto energy = [&](size_t at) {
    double e = 0;
    for (size_t i = at; i < at + w && i < ready.size(); ++i) e += double(ready[i]) * ready[i];
    return e;
  };
  std::vector<double> onsets;
  for (size_t at = 3 * w; at + w < ready.size(); at += w)
    if (energy(at) > 3 * energy(at - 3 * w) + 1e6 &&
        (onsets.empty() || at / double(kRate) - onsets.back() > 0.15))
      onsets.push_back(at / double(kRate));
  EXPECT_EQ(onsets.size(), 1u) << "the first strike is the clip's start; one more follows";
  EXPECT_GE(onsets.empty() ? 0 : onsets[0], 0.2);
  // Zero crossings a second: the ding is bright, the hum low.
  auto crossings = [](const std::vector<int16_t>& s) {
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n / (double(s.size()) / kRate);
  };
  EXPECT_GT(crossings(ready), 4 * crossings(hum));
}

TEST_F(SynthClips, TheMusicLoopsWithoutASeam) {
  const auto& all = SynthClips::all();
  auto it = std::find_if(all.begin(), all.end(), [](auto& c) { return c.first == "music"; });
  ASSERT_NE(it, all.end());
  const auto& s = it->second;
  // The jump from the last sample to the first is no bigger than the music's
  // own largest step between neighbours.
  int maxStep = 0;
  for (size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::abs(s[i] - s[i - 1]));
  EXPECT_LE(std::abs(s.front() - s.back()), maxStep);
}

TEST(Synth, SameInputSameSamplesAndUnknownNamesGiveNothing) {
  EXPECT_EQ(pz::synthesize("chop", kRate), pz::synthesize("chop", kRate));
  EXPECT_TRUE(pz::synthesize("Chop", kRate).empty());
  EXPECT_TRUE(pz::synthesize("", kRate).empty());
  auto at22 = pz::synthesize("levelup", 22050);
  EXPECT_NEAR(static_cast<double>(at22.size()) / 22050,
              static_cast<double>(pz::synthesize("levelup", kRate).size()) / kRate, 0.01);
}

}  // namespace
