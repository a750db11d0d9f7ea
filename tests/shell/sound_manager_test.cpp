// Sound cues: each operation plays its own clip once on the cue source and is
// observed by name; cues overlap; stopping the mixer stops the whole cue
// group; the music is a source of its own; a duplicate manager goes away.
#include "shell/sound_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/components.h"
#include "platform/node.h"
#include "platform/synth.h"
#include "platform/templates.h"
#include "platform/world.h"
#include "shell/navigation.h"
#include "shell_fakes.h"
#include "support/shipped_scenes.h"

namespace {

using shelltest::FakeAudio;

// Checks SoundManager through two records: audio.calls, what reaches the fake audio device, and
// cues, the sound events published to observers. The fixture gives the manager a cue source in
// this group and a separate music source, ticks once and clears the start-up calls, so a test sees
// just what it caused. Fake calls carry the group number, which is how the tests tell the cue
// source, the warning source and a duplicate manager apart. The last test replaces the hand-made
// clip names with those of the shipped app scene.
constexpr int kCueGroup = 3;

class SoundCues : public ::testing::Test {
 protected:
  pz::Services services;
  FakeAudio audio;
  std::unique_ptr<pz::World> world;
  std::vector<std::string> cues;  // observed
  SoundManager* sound = nullptr;

  void SetUp() override {
    // Set before the world is built and ticked, since the music already starts on the first tick.
    services.audio = &audio;
    world = std::make_unique<pz::World>(services, 60.0);
    services.observers.subscribe([this](const pz::Observed& o) {
      if (o.kind == pz::Observed::Sound) cues.push_back(o.text);
    });
    sound = addManager("SoundManager", kCueGroup);
    world->tick();
    // Drops the start-up calls, so the tests can compare the whole list.
    audio.calls.clear();
  }
  void TearDown() override { world.reset(); }

  // Clip names that say which field they came from, so a crossed wire shows.
  SoundManager* addManager(const std::string& name, int group) {
    auto n = std::make_unique<pz::Node>(name);
    auto* m = n->add<SoundManager>();
    // The clips for level fail and warning are left at their defaults, which is why the tests
    // expect plain "levelfail" and "warning" without the "c-" prefix.
    m->eating = "c-eating", m->itemclick = "c-itemclick", m->swipe = "c-swipe", m->peel = "c-peel";
    m->chop = "c-chop", m->play = "c-play", m->amazing = "c-amazing", m->levelup = "c-levelup";
    m->particle = "c-particle", m->mixer = "c-mixer", m->kneading = "c-kneading", m->rolling = "c-rolling";
    m->chopping = "c-chopping", m->cheese = "c-cheese", m->ovenWork = "c-ovenWork", m->ovenbtn = "c-ovenbtn";
    m->ovenReady = "c-ovenReady";
    // The cue source sits on the manager's own node. Its group number appears in the fake's calls:
    // a cue in group 3 starts with "cue 3".
    n->add<pz::AudioSource>()->group = group;
    auto music = std::make_unique<pz::Node>("Background");
    auto* src = music->add<pz::AudioSource>();
    src->clip = "music", src->loop = true, src->music = true;
    // A borrowed pointer; the child node added below owns the source and keeps it alive as long as
    // the manager's node.
    m->Background = src;
    n->addChild(std::move(music));
    world->addRoot(std::move(n));
    return m;
  }
  // Spells the fake's record of a cue at full volume: cue("c-play") is "cue 3 c-play 1.00".
  std::string cue(const char* clip) const {
    return "cue " + std::to_string(kCueGroup) + " " + clip + " 1.00";
  }
};

TEST_F(SoundCues, EveryCuePlaysItsOwnClipOnceAtFullVolume) {
  // Some names are easily crossed: PlayChopingSound plays chop but PlayChoppingSound plays
  // chopping, and PlayClickSound plays play while itemclick belongs to PlayItemClickSound.
  const std::pair<const char*, const char*> table[] = {
      {"PlayClickSound", "c-play"},
      {"PlayItemClickSound", "c-itemclick"},
      {"PlaylevelCompleteSound", "c-levelup"},
      {"PlayAmazingSound", "c-amazing"},
      {"PlayParticleSound", "c-particle"},
      {"PlaykneadSound", "c-kneading"},
      {"PlayRollingDoughSound", "c-rolling"},
      {"PlayPeelingSound", "c-peel"},
      {"PlayChopingSound", "c-chop"},
      {"PlayChoppingSound", "c-chopping"},
      {"PlayCheeseGraterSound", "c-cheese"},
      {"PlayMixerSound", "c-mixer"},
      {"PlayOvenbtnSound", "c-ovenbtn"},
      {"PlayOvenWorkingSound", "c-ovenWork"},
      {"PlayOvenReadySound", "c-ovenReady"},
      {"PlayEatSound", "c-eating"},
      {"PlaySwipeSound", "c-swipe"},
      {"PlayLevelFailSound", "levelfail"},
  };
  for (auto [op, clip] : table) {
    SCOPED_TRACE(op);
    audio.calls.clear();
    cues.clear();
    ASSERT_TRUE(sound->call(op));  // registered under its exact name
    // Comparing the whole list also fails on a second cue or on a stop before it.
    EXPECT_EQ(audio.calls, std::vector<std::string>{cue(clip)});
    EXPECT_EQ(cues, std::vector<std::string>{op});
  }
}

TEST_F(SoundCues, CuesOfOneFrameOverlapAndNoneCutsAnother) {
  sound->PlayMixerSound();
  sound->PlayClickSound();
  world->tick();
  // No stop stands between or after the two cues, so the second does not end the first.
  EXPECT_EQ(audio.calls, (std::vector<std::string>{cue("c-mixer"), cue("c-play")}));
  EXPECT_EQ(cues, (std::vector<std::string>{"PlayMixerSound", "PlayClickSound"}));
}

TEST_F(SoundCues, StopMixerSoundStopsTheWholeCueGroupButNotTheMusic) {
  sound->PlayMixerSound();
  sound->PlayClickSound();
  sound->StopMixerSound();
  // The stop names the group and not a clip, so it ends the click as well as the mixer.
  EXPECT_EQ(audio.calls.back(), "stop " + std::to_string(kCueGroup));
  EXPECT_EQ(cues.back(), "StopMixerSound");  // the trace shows the stop too
  for (auto& c : audio.calls) EXPECT_NE(c, "stopMusic");
}

// A warning plays on a source of its own: the release of the press it warns
// of stops the cue source (the mixer's motor) and must not cut it off.
TEST_F(SoundCues, AWarningOnItsOwnSourceOutlastsTheStopOfTheCues) {
  // Any number other than kCueGroup would do; it has to differ so that a stop of the cues passes
  // the warning by.
  constexpr int kAlertGroup = 5;
  auto alerts = std::make_unique<pz::Node>("Alerts");
  sound->Alerts = alerts->add<pz::AudioSource>();
  sound->Alerts->group = kAlertGroup;
  sound->node().addChild(std::move(alerts));
  world->tick();
  sound->PlayMixerSound();
  sound->PlayWarningSound();
  sound->StopMixerSound();
  // The stop carries group 3 while the warning went out in group 5, so the warning plays on.
  EXPECT_EQ(audio.calls, (std::vector<std::string>{cue("c-mixer"), "cue 5 warning 1.00",
                                                   "stop " + std::to_string(kCueGroup)}));
  EXPECT_EQ(cues, (std::vector<std::string>{"PlayMixerSound", "PlayWarningSound", "StopMixerSound"}));
}

TEST_F(SoundCues, WithoutASourceForWarningsTheyPlayOnTheCueSource) {
  sound->PlayWarningSound();
  // The fixture leaves Alerts unset, so the warning falls back to the manager's own source and is
  // logged in group 3.
  EXPECT_EQ(audio.calls, std::vector<std::string>{cue("warning")});
}

TEST_F(SoundCues, BackgroundOperationsReachTheMusicSource) {
  sound->SetBackgroundMusicVolume(0.25f);
  sound->SetBackgroundMusicPitch(1.5f);
  EXPECT_EQ(audio.calls, (std::vector<std::string>{"musicVolume 0.25", "musicPitch 1.50"}));
}

TEST_F(SoundCues, ACueKeepsSoundingAcrossAScreenChange) {
  auto navNode = std::make_unique<pz::Node>("NavigationManager");
  auto* nav = navNode->add<NavigationManager>();
  world->addRoot(std::move(navNode));
  world->tick();
  sound->PlayClickSound();
  nav->SetGameScene(GameScene::SELECTION);
  world->tick();
  // The cue is still the only call: the change of screen has brought no stop.
  EXPECT_EQ(audio.calls, std::vector<std::string>{cue("c-play")});
  EXPECT_TRUE(sound->node().alive());
}

TEST_F(SoundCues, ADuplicateRemovesItsOwnNodeAndTheFirstKeepsPlaying) {
  // Group 9 differs from the first manager's 3, so a cue played by the duplicate would be logged
  // as "cue 9" and fail the last check.
  addManager("second SoundManager", 9);
  world->tick();
  EXPECT_EQ(world->findByName("second SoundManager"), nullptr);
  EXPECT_EQ(SoundManager::instance(), sound);
  SoundManager::instance()->PlayEatSound();
  EXPECT_EQ(audio.calls, std::vector<std::string>{cue("c-eating")});
}

// The shipped app scene: every clip it names is one the synthesiser makes, and
// the music starts by itself on a source of its own.
TEST(AppSceneSound, ConfiguredClipsExistAndTheMusicPlaysFromLaunch) {
  pz::TemplateLibrary lib;
  if (std::string why = pztest::loadShippedScenes(lib); !why.empty()) GTEST_SKIP() << why;
  pz::Services services;
  FakeAudio audio;
  services.audio = &audio;
  pz::World world(services, 60.0);
  // Adds the app scene's roots that concern SoundManager, not the whole scene.
  pztest::addAppSceneRootsWith<SoundManager>(lib, world);
  world.tick();
  SoundManager* sm = SoundManager::instance();
  ASSERT_NE(sm, nullptr);
  const std::vector<std::string> known = pz::clipNames();
  auto isKnown = [&](const std::string& c) {
    return std::find(known.begin(), known.end(), c) != known.end();
  };
  // The name is printed in quotes on failure, so that an empty clip can be seen as well.
  for (const std::string* clip :
       {&sm->eating,   &sm->itemclick, &sm->swipe,    &sm->peel,     &sm->chop,
        &sm->play,     &sm->amazing,   &sm->levelup,  &sm->particle, &sm->mixer,
        &sm->kneading, &sm->rolling,   &sm->chopping, &sm->cheese,   &sm->ovenWork,
        &sm->ovenbtn,  &sm->ovenReady, &sm->locked,   &sm->warning,  &sm->levelfail})
    EXPECT_TRUE(isKnown(*clip)) << "'" << *clip << "'";
  ASSERT_NE(sm->Background, nullptr);
  // Music on the manager's own node would share a place with the cue source, which StopMixerSound
  // stops.
  EXPECT_NE(&sm->Background->node(), &sm->node());
  EXPECT_TRUE(isKnown(sm->Background->clip));
  // The whole list is compared, so at launch the music starts once, looped, and no cue sounds with
  // it.
  EXPECT_EQ(audio.calls, std::vector<std::string>{"music " + sm->Background->clip + " loop"});
  ASSERT_NE(sm->Alerts, nullptr) << "warnings have a source of their own";
  ASSERT_NE(sm->node().get<pz::AudioSource>(), nullptr);
  // Stops go by group, so separate nodes are not enough: with equal groups the stop of the mixer
  // would end a warning too.
  EXPECT_NE(sm->Alerts->group, sm->node().get<pz::AudioSource>()->group)
      << "stopping the cues must not stop a warning";
}

}  // namespace
