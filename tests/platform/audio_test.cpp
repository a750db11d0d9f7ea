// SdlAudio on SDL's dummy driver: cues overlap on their group's channels,
// stopping the group halts them all and leaves the music, muting the cues
// keeps them from being heard.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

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
  EXPECT_EQ(Mix_Volume(0, -1), 0);
  audio->setMuted(false, false);
  EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);
}

}  // namespace
