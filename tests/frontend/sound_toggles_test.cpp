// The title's mute switches: the kept choice is applied when the title
// starts, and each switch changes only its own sound and keeps the change.
#include "frontend/sound_toggles.h"

#include "front_world.h"

namespace fronttest {
namespace {

class FrontSoundSwitches : public FrontWorld {
 protected:
  // The kept choice is read while the title starts, so a test must fill the settings before
  // calling this.
  void openTitle() {
    boot(GameScene::MAINMENU);
    frames(2);
  }
  pz::Node* mark(const char* which) { return find(which); }
};

TEST_F(FrontSoundSwitches, FirstRunPlaysEverything) {
  openTitle();
  // The title must tell the audio even when nothing is muted; without this check the two flags
  // below could be mere defaults.
  EXPECT_GE(audio.muteCalls, 1);
  EXPECT_FALSE(audio.musicMuted);
  EXPECT_FALSE(audio.cuesMuted);
  EXPECT_FALSE(mark("musicOff")->activeSelf());
  EXPECT_FALSE(mark("cuesOff")->activeSelf());
}

TEST_F(FrontSoundSwitches, KeptChoiceAppliesWhenTheTitleStarts) {
  settings.values["musicMuted"] = 1;
  openTitle();
  EXPECT_TRUE(audio.musicMuted);
  EXPECT_FALSE(audio.cuesMuted);
  EXPECT_TRUE(mark("musicOff")->activeSelf());
  EXPECT_FALSE(mark("cuesOff")->activeSelf());
}

TEST_F(FrontSoundSwitches, EachSwitchTogglesItsOwnSoundAndKeepsIt) {
  openTitle();
  tap(find("cuesButton"));
  EXPECT_FALSE(audio.musicMuted);
  EXPECT_TRUE(audio.cuesMuted);
  EXPECT_EQ(settings.values["cuesMuted"], 1);
  EXPECT_TRUE(mark("cuesOff")->activeSelf());
  tap(find("musicButton"));
  EXPECT_TRUE(audio.musicMuted);
  EXPECT_EQ(settings.values["musicMuted"], 1);
  // Switching the cues back on while the music is muted shows that neither switch carries the
  // other along.
  tap(find("cuesButton"));
  EXPECT_TRUE(audio.musicMuted);
  EXPECT_FALSE(audio.cuesMuted);
  EXPECT_EQ(settings.values["cuesMuted"], 0);
  EXPECT_FALSE(mark("cuesOff")->activeSelf());
  EXPECT_TRUE(prefs.values.empty()) << "the unlock keys are not the settings";
}

TEST_F(FrontSoundSwitches, WorkWithoutAudioOrSettings) {
  // Cleared before the new world is built from these services, so the switches start without them.
  services.audio = nullptr;
  services.settings = nullptr;
  platform.events = &log;
  services.platform = &platform;
  world = std::make_unique<pz::World>(services, 60.0);
  // A bare node is enough: no title, buttons or marks are there either.
  auto n = std::make_unique<pz::Node>("switches");
  auto* s = n->add<SoundToggles>();
  world->addRoot(std::move(n));
  world->tick();
  s->ToggleMusic();
  // The component keeps the state itself, so the toggle holds with nowhere to play or save it.
  EXPECT_TRUE(s->musicMuted());
}

}  // namespace
}  // namespace fronttest
