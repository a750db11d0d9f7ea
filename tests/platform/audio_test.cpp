// SdlAudio on SDL's dummy driver: cues overlap on their group's channels,
// stopping the group halts them all and leaves the music, muting keeps
// everything from being heard, and the music is mixed from its loop as it
// plays. And the run-time loading of SDL_mixer: a library that is missing,
// or lacks a function, fails with a reason.
#include "platform/audio.h"
#include "platform/internal/mixer_library.h"
#include "platform/synth.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Tests sound output at three levels: an SdlAudio opened on SDL's dummy driver, a MusicStream fed
// short hand-made samples, and the loader that fills a table of SDL_mixer functions at run time.
// The fixture opens a new SdlAudio for each test and skips the test, giving the logged reason,
// when it cannot be opened. Those tests start clips, then read back channel counts and the state
// of the music. The stream tests set the fields themselves and call mix directly, so they need no
// device.
class SdlMixer : public ::testing::Test {
 protected:
  std::unique_ptr<pz::SdlAudio> audio;
  std::string why;
  void SetUp() override {
    // The last argument leaves a driver already named in the environment alone. It has to come
    // before SdlAudio is made, because SDL reads the variable when audio is opened.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    audio = std::make_unique<pz::SdlAudio>([this](std::string_view l) { why = std::string(l); });
    if (!audio->ok()) GTEST_SKIP() << why;
  }
};

// The long clips (the 2 s mixer, the music) are still playing when checked.
TEST_F(SdlMixer, CuesOverlapAndStoppingTheGroupHaltsThemAllButNotTheMusic) {
  audio->playMusic("music", 1.f, true);
  audio->playOneShot(0, "mixer", 1.f);
  audio->playOneShot(0, "ovenWork", 1.f);
  EXPECT_EQ(audio->playing(0), 2);
  audio->stopGroup(0);
  EXPECT_EQ(audio->playing(0), 0);
  EXPECT_TRUE(audio->musicPlaying());
}

TEST_F(SdlMixer, AFullGroupGivesItsOldestChannelToTheNewestCue) {
  // Three cues more than the group has channels, so the last three find it full.
  for (int i = 0; i < pz::SdlAudio::kCueChannels + 3; ++i) audio->playOneShot(0, "mixer", 1.f);
  EXPECT_EQ(audio->playing(0), pz::SdlAudio::kCueChannels);
}

TEST_F(SdlMixer, GroupsAreIndependentAndUnknownClipsPlayNothing) {
  audio->playOneShot(0, "mixer", 1.f);
  audio->playOneShot(2, "ovenWork", 1.f);
  // An unknown name must not take up a channel: group 0 still counts 1 below.
  audio->playOneShot(0, "no such clip", 1.f);
  audio->stopGroup(2);
  EXPECT_EQ(audio->playing(0), 1);
  EXPECT_EQ(audio->playing(2), 0);
}

// A cue holds memory from its first play until it has gone unplayed a while;
// a cue let go is made again, the same, when it is played again.
TEST_F(SdlMixer, ACueIsMadeWhenFirstPlayedAndLetGoWhenLongUnplayed) {
  const size_t mixer = pz::synthesize("mixer", 44100).size() * sizeof(int16_t);
  const size_t chop = pz::synthesize("chop", 44100).size() * sizeof(int16_t);
  EXPECT_EQ(audio->cueBytes(), 0u);
  audio->playOneShot(0, "mixer", 1.f);
  audio->playOneShot(0, "mixer", 1.f);
  EXPECT_EQ(audio->cueBytes(), mixer);
  audio->playOneShot(1, "chop", 1.f);
  EXPECT_EQ(audio->cueBytes(), mixer + chop);  // kept: played a moment ago
  audio->keepCuesFor(0);
  SDL_Delay(3);
  audio->playOneShot(1, "chop", 1.f);
  EXPECT_EQ(audio->cueBytes(), chop);  // the mixer went, halting its channels
  EXPECT_EQ(audio->playing(0), 0);
  SDL_Delay(3);
  audio->playOneShot(0, "mixer", 1.f);
  EXPECT_EQ(audio->cueBytes(), mixer);
  EXPECT_EQ(audio->playing(0), 1);
  EXPECT_EQ(audio->playing(1), 0);
}

TEST_F(SdlMixer, MutingSilencesWithoutStopping) {
  audio->playMusic("music", 0.5f, true);
  audio->playOneShot(0, "mixer", 1.f);
  audio->setMuted(true, true);
  EXPECT_TRUE(audio->musicPlaying());
  EXPECT_EQ(audio->playing(0), 1);
  EXPECT_EQ(audio->music().gain, 0);
  // Group 0 has one cue, so its oldest channel is that cue. With none playing it would be -1,
  // which Volume takes to mean all channels, hence the assertion.
  int cue = pz::mixer()->api.GroupOldest(0);
  ASSERT_GE(cue, 0);
  EXPECT_EQ(pz::mixer()->api.Volume(cue, -1), 0);
  audio->setMuted(false, false);
  // Unmuting brings back the volume the music was started with, 0.5 of 128 = 64, not full volume.
  EXPECT_EQ(audio->music().gain, MIX_MAX_VOLUME / 2);
  EXPECT_EQ(pz::mixer()->api.Volume(cue, -1), MIX_MAX_VOLUME);
}

// Out of sight the device no longer calls the game at all, and calls it
// again once it is back.
TEST_F(SdlMixer, PausedTheDeviceStopsCallingForSoundAndGoesOnWhenResumed) {
  using namespace std::chrono_literals;
  auto callsWithin = [](std::chrono::milliseconds most) {
    unsigned long long from = pz::SdlAudio::callbacks();
    for (auto waited = 0ms; waited < most && pz::SdlAudio::callbacks() == from; waited += 10ms)
      std::this_thread::sleep_for(10ms);
    return pz::SdlAudio::callbacks() != from;
  };
  ASSERT_TRUE(callsWithin(3000ms)) << "the dummy device calls for sound as a real one does";
  audio->setPaused(true);
  unsigned long long paused = pz::SdlAudio::callbacks();
  std::this_thread::sleep_for(200ms);  // some eight buffers' time
  EXPECT_EQ(pz::SdlAudio::callbacks(), paused);
  audio->setPaused(false);
  EXPECT_TRUE(callsWithin(3000ms));
}

// The music is kept at half the output's rate and stretched as it plays.
TEST_F(SdlMixer, TheMusicIsStreamedFromItsLoopAtHalfRateAndAPitchChangeKeepsItPlaying) {
  audio->playMusic("music", 1.f, true);
  const std::vector<int16_t>* loop = audio->music().samples;
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(*loop, pz::synthesizeAsMade("music", 44100));
  EXPECT_EQ(loop->size() * 2, pz::synthesize("music", 44100).size());
  EXPECT_FLOAT_EQ(audio->music().step, 0.5f);
  audio->setMusicPitch(1.5f);
  // The pitch multiplies the half-rate step: 0.5 * 1.5 = 0.75 samples of the loop for each one
  // played.
  EXPECT_FLOAT_EQ(audio->music().step, 0.75f);
  EXPECT_TRUE(audio->musicPlaying());
  // Asking for an unknown clip ends the music that was playing.
  audio->playMusic("no such clip", 1.f, true);
  EXPECT_FALSE(audio->musicPlaying());
}

struct StreamCase {
  const char* label;
  std::vector<int16_t> loop;
  float step;
  int gain;
  bool loops;
  int n;
  std::vector<int16_t> out;
  bool playingAfter;
};

TEST(MusicStream, MixesTheLoopStretchedLoopedOrEndedAndScaled) {
  // At step 0.5 the positions in {0, 100, 200} are 0, 0.5, 1 and so on; position 2.5 lies between
  // the last sample and the first, giving (200 + 0) / 2 = 100. Without looping there is nothing to
  // blend towards, so the last sample is held once more before the zeros. Gain is out of 128: 1000
  // * 64 / 128 = 500.
  const std::vector<StreamCase> cases = {
      {"half rate: every other sample between two",
       {0, 100, 200},
       0.5f,
       128,
       true,
       8,
       {0, 50, 100, 150, 200, 100, 0, 50},
       true},
      {"pitch two at half rate: the loop as it is",
       {10, 20, 30},
       1.f,
       128,
       true,
       7,
       {10, 20, 30, 10, 20, 30, 10},
       true},
      {"a piece that does not loop ends in silence",
       {0, 100},
       0.5f,
       128,
       false,
       6,
       {0, 50, 100, 100, 0, 0},
       false},
      {"muted: silence, still playing", {1000, -1000}, 0.5f, 0, true, 4, {0, 0, 0, 0}, true},
      {"half volume", {1000, -1000}, 1.f, 64, true, 3, {500, -500, 500}, true},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.label);
    pz::MusicStream m;
    m.samples = &c.loop;
    m.step = c.step;
    m.gain = c.gain;
    m.loop = c.loops;
    m.playing = true;
    // Filled with 7 so that a sample mix leaves unwritten shows up; silence has to be written as
    // zeros.
    std::vector<int16_t> out(c.out.size(), 7);
    m.mix(out.data(), c.n);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(m.playing, c.playingAfter);
  }
}

TEST(MusicStream, StoppedItIsSilentAndAStartPlaysFromTheBeginning) {
  const std::vector<int16_t> loop = {100, 200, 300, 400};
  pz::MusicStream m;
  m.samples = &loop;
  m.step = 1.f;
  std::vector<int16_t> out(2, 7);
  m.mix(out.data(), 2);
  EXPECT_EQ(out, (std::vector<int16_t>{0, 0}));
  m.playing = true;
  m.mix(out.data(), 2);
  EXPECT_EQ(out, (std::vector<int16_t>{100, 200}));
  // A changed start count is what sends the next mix back to the first sample; without it the
  // output would go on at 300.
  ++m.starts;
  m.mix(out.data(), 2);
  EXPECT_EQ(out, (std::vector<int16_t>{100, 200})) << "started again";
  m.mix(out.data(), 2);
  EXPECT_EQ(out, (std::vector<int16_t>{300, 400}));
}

constexpr const char* kNoSuchLibrary = "libpz-no-such-mixer.so.0";

TEST(MixerLibrary, AMissingLibraryFailsNamingEveryNameTried) {
  pz::MixerLibrary lib;
  std::string why;
  EXPECT_FALSE(pz::loadMixerLibrary({kNoSuchLibrary, "libpz-nor-this.so"}, lib, why));
  EXPECT_EQ(lib.handle, nullptr);
  EXPECT_EQ(lib.api.PlayChannel, nullptr);
  EXPECT_NE(why.find(kNoSuchLibrary), std::string::npos) << why;
  EXPECT_NE(why.find("libpz-nor-this.so"), std::string::npos) << why;
}

// SDL itself loads fine but has none of the mixer's functions.
TEST(MixerLibrary, ALibraryWithoutTheFunctionsFailsNamingThemAndClosesIt) {
  pz::MixerLibrary lib;
  std::string why;
  // Opening succeeds here, so the failure comes from looking up the functions. Finding two of
  // their names in the reason shows that the lookup goes on past the first one missing.
  EXPECT_FALSE(pz::loadMixerLibrary({"libSDL2-2.0.so.0"}, lib, why));
  EXPECT_EQ(lib.handle, nullptr);
  EXPECT_EQ(lib.api.OpenAudioDevice, nullptr);
  EXPECT_NE(why.find("libSDL2-2.0.so.0"), std::string::npos) << why;
  EXPECT_NE(why.find("Mix_OpenAudioDevice"), std::string::npos) << why;
  EXPECT_NE(why.find("Mix_Playing"), std::string::npos) << why;
}

TEST(MixerLibrary, TheNextNameIsTriedWhenOneIsMissing) {
  pz::MixerLibrary lib;
  std::string why;
  ASSERT_TRUE(pz::loadMixerLibrary({kNoSuchLibrary, "libSDL2_mixer-2.0.so.0"}, lib, why)) << why;
  // The first name's failure is not reported once a later name works.
  EXPECT_TRUE(why.empty()) << why;
  EXPECT_EQ(lib.name, "libSDL2_mixer-2.0.so.0");
  ASSERT_NE(pz::mixer(), nullptr);
  // The very functions the game's own table holds.
  EXPECT_EQ(lib.api.OpenAudioDevice, pz::mixer()->api.OpenAudioDevice);
  EXPECT_EQ(lib.api.Playing, pz::mixer()->api.Playing);
  EXPECT_NE(lib.api.QuickLoad_RAW, nullptr);
  // A successful load leaves the handle to the caller. Closing it gives up only this load's
  // reference.
  dlclose(lib.handle);
}

}  // namespace
