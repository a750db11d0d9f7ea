// SdlAudio on SDL's dummy driver: cues overlap on their group's channels,
// stopping the group halts them all and leaves the music, muting the cues
// keeps them from being heard. And the run-time loading of SDL_mixer: a
// library that is missing, or lacks a function, fails with a reason.
#include "platform/audio.h"
#include "platform/mixer_library.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

class SdlMixer : public ::testing::Test {
 protected:
  std::unique_ptr<pz::SdlAudio> audio;
  std::string why;
  void SetUp() override {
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
  for (int i = 0; i < pz::SdlAudio::kCueChannels + 3; ++i) audio->playOneShot(0, "mixer", 1.f);
  EXPECT_EQ(audio->playing(0), pz::SdlAudio::kCueChannels);
}

TEST_F(SdlMixer, GroupsAreIndependentAndUnknownClipsPlayNothing) {
  audio->playOneShot(0, "mixer", 1.f);
  audio->playOneShot(2, "ovenWork", 1.f);
  audio->playOneShot(0, "no such clip", 1.f);
  audio->stopGroup(2);
  EXPECT_EQ(audio->playing(0), 1);
  EXPECT_EQ(audio->playing(2), 0);
}

TEST_F(SdlMixer, MutingSilencesWithoutStopping) {
  audio->playMusic("music", 0.5f, true);
  audio->playOneShot(0, "mixer", 1.f);
  audio->setMuted(true, true);
  EXPECT_TRUE(audio->musicPlaying());
  EXPECT_EQ(audio->playing(0), 1);
  EXPECT_EQ(pz::mixer()->api.Volume(0, -1), 0);
  audio->setMuted(false, false);
  EXPECT_EQ(pz::mixer()->api.Volume(0, -1), MIX_MAX_VOLUME / 2);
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
  EXPECT_TRUE(why.empty()) << why;
  EXPECT_EQ(lib.name, "libSDL2_mixer-2.0.so.0");
  ASSERT_NE(pz::mixer(), nullptr);
  // The very functions the game's own table holds.
  EXPECT_EQ(lib.api.OpenAudioDevice, pz::mixer()->api.OpenAudioDevice);
  EXPECT_EQ(lib.api.Playing, pz::mixer()->api.Playing);
  EXPECT_NE(lib.api.QuickLoad_RAW, nullptr);
  dlclose(lib.handle);
}

}  // namespace
