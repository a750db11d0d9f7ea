// The synthesised clips: every one exists, none clips or pops, the cues are
// even in loudness, the music sits under them and loops without a seam.
#include "platform/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
  const char* const needed[] = {"eating",   "itemclick", "swipe",    "peel",    "chop",      "play",
                                "amazing",  "levelup",   "particle", "mixer",   "kneading",  "rolling",
                                "chopping", "cheese",    "ovenWork", "ovenbtn", "ovenReady", "locked",
                                "warning",  "levelfail", "music"};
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

// The mixer's motor is a bed under the child's finger, a little quieter, and
// the warning that plays over it louder; every other cue is even.
TEST_F(SynthClips, CuesAreEvenInLoudnessButTheMotorAndItsWarning) {
  float lo = 1, hi = 0, motor = 0, warning = 0;
  for (auto& [name, s] : all()) {
    float l = pz::shortTermLoudness(s, kRate);
    if (name == "music") continue;
    if (name == "mixer") motor = l;
    if (name == "warning") warning = l;
    if (name == "mixer" || name == "warning") continue;
    SCOPED_TRACE(name);
    EXPECT_GT(l, 0.12f);
    EXPECT_LT(l, 0.25f);
    lo = std::min(lo, l), hi = std::max(hi, l);
  }
  EXPECT_LT(hi / lo, 1.6f);  // within about 4 dB of each other
  EXPECT_GT(warning, 2.f * motor) << "at least 6 dB over the motor";
  EXPECT_GT(motor, lo * 0.5f);
}

// Cues and music as they play (the music at its source's volume in the app
// scene): the music sits 8 to 10 dB under the cues, heard on a small speaker.
TEST_F(SynthClips, TheMusicSitsEightToTenDecibelsUnderTheCues) {
  constexpr double kMusicVolumeDb = -1.94;  // volume 0.8 in assets/scenes/app.json
  std::vector<double> heard;
  double music = 0;
  for (auto& [name, s] : all()) {
    double h = pz::measureClip(s, kRate).heardDb;
    if (name == "music") music = h + kMusicVolumeDb;
    else if (name != "mixer" && name != "warning") heard.push_back(h);
  }
  std::sort(heard.begin(), heard.end());
  const double cues = heard[heard.size() / 2];
  EXPECT_GE(cues - music, 8.0) << "cues " << cues << " dB, music " << music << " dB";
  EXPECT_LE(cues - music, 10.0) << "cues " << cues << " dB, music " << music << " dB";
}

// The tools a child rubs and cuts with sound like wood, cheese and peel, not
// like a hiss: the weight of their energy lies below 4 kHz.
TEST_F(SynthClips, TheGraterKnifeAndPeelerHaveBodyNotHiss) {
  for (const char* name : {"cheese", "chop", "peel", "chopping"}) {
    SCOPED_TRACE(name);
    auto it = std::find_if(all().begin(), all().end(), [&](auto& c) { return c.first == name; });
    ASSERT_NE(it, all().end());
    pz::ClipMeasure m = pz::measureClip(it->second, kRate);
    EXPECT_LT(m.centroidHz, 2500);
    EXPECT_LT(m.above4k, 0.2);
  }
}

// The measure itself, on tones whose figures are known.
TEST(ClipMeasure, ToneFiguresAreWhereTheyBelong) {
  const struct { double hz, amp; } cases[] = {{440, 0.5}, {1000, 0.25}, {6000, 0.5}};
  for (auto c : cases) {
    std::vector<int16_t> s(kRate / 2);
    for (size_t i = 0; i < s.size(); ++i)
      s[i] = static_cast<int16_t>(32767 * c.amp * std::sin(2 * 3.14159265358979 * c.hz * i / kRate));
    pz::ClipMeasure m = pz::measureClip(s, kRate);
    SCOPED_TRACE(c.hz);
    EXPECT_NEAR(m.centroidHz, c.hz, c.hz * 0.05);
    EXPECT_NEAR(m.peakDb, 20 * std::log10(c.amp), 0.1);
    EXPECT_NEAR(m.rmsDb, 20 * std::log10(c.amp / std::sqrt(2.0)), 0.1);
    EXPECT_NEAR(m.heardDb, m.rmsDb, 0.1);
    EXPECT_NEAR(m.above4k, c.hz > 4000 ? 1.0 : 0.0, 0.01);
  }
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
