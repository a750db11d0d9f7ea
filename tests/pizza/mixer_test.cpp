// The mixer on the flour step's real screen: seven presses change the bowl's
// contents, the gauge counts the frames of one press, the 95th frame fails
// the step a second later, and try again builds the step anew.
#include "pizza/mixer_script.h"

#include "../steps/flour_screen.h"
#include "platform/components.h"

namespace {

// Drives the mixer control on the flour screen. press() and release() call the trigger's handlers
// directly, so these tests skip hit testing; the ones about covering or touch areas go through
// tap() or the world's pointer events instead.
class Mixer : public steptest::FlourScreen {
 protected:
  MixerScript* mix = nullptr;

  // The order matters: the base set-up comes first because kf is used right after it, and a frame
  // passes with the bar active before the script is looked up. The log is cleared last, so saw()
  // and countOf() report only what the test itself causes.
  void SetUp() override {
    FlourScreen::SetUp();
    kf->mixerbar->setActive(true);  // as the jug's sequence leaves it
    frames(1);
    mix = world->findFirst<MixerScript>();
    log.clear();
  }
  void press() { mix->node().get<pz::PressTrigger>()->onPointerDown(); }
  void release() { mix->node().get<pz::PressTrigger>()->onPointerUp(); }
  /// One press held for `held` frames of update, then released.
  void pressFor(int held) {
    press();
    frames(held);
    release();
  }
  float gauge() const { return mix->slider->get<pz::Image>()->fillAmount; }
  // Children 0 and 1 of the bowl are the unmixed pictures, which fade out, and child 2 is the
  // mixed one, which fades in.
  pz::Color colour(int child) const { return mix->bowl->child(child)->get<pz::Image>()->color; }
};

TEST_F(Mixer, TheGaugeCountsFramesOfOnePress) {
  // Pairs of a frame, counted from the start of the press, and the fill expected there. The gauge
  // moves in steps: 69 frames still show 0.6 and the 70th brings 0.7, which then holds through
  // frame 94.
  const std::pair<int, float> steps[] = {{9, 0.f}, {10, 0.1f}, {69, 0.6f}, {70, 0.7f}, {94, 0.7f}};
  press();
  int at = 0;
  for (auto [frame, fill] : steps) {
    // Advances only by the difference from the last checked frame, here 9, 1, 59, 1 and 24, so all
    // the rows belong to one unbroken press.
    frames(frame - at);
    at = frame;
    EXPECT_FLOAT_EQ(gauge(), fill) << "frame " << frame;
  }
  release();
  // Three seconds outlast the one-second delay of a fail, so a panel still closed here means that
  // none was scheduled.
  seconds(3);
  EXPECT_FALSE(mix->levelfail->activeSelf()) << "94 frames fail nothing";
  EXPECT_FLOAT_EQ(gauge(), 0.7f) << "the gauge keeps its fill after the release";
  // Nine frames stop short of the first step at 10, so the old fill stays. Had the count gone on
  // from 94, the first of them would have been the 95th and failed the step.
  pressFor(9);
  EXPECT_FLOAT_EQ(gauge(), 0.7f) << "the next press counts from 0 again";
}

TEST_F(Mixer, The95thFrameFailsTheStepOneSecondLaterEvenIfReleasedAtOnce) {
  pressFor(95);
  EXPECT_FLOAT_EQ(gauge(), 0.8f);
  EXPECT_EQ(mix->bowl->child(4)->get<pz::Animator>()->state, "onScreen");
  // 59 frames and then one more pin the delay to exactly 60 frames after the threshold, counted
  // while nothing is pressed.
  frames(59);
  EXPECT_FALSE(mix->levelfail->activeSelf());
  frames(1);
  EXPECT_TRUE(mix->levelfail->activeSelf());
  EXPECT_TRUE(saw("sound:PlayLevelFailSound"));
  EXPECT_FALSE(saw("sound:PlaylevelCompleteSound")) << "a fail never plays the winner's jingle";
  seconds(3);
  EXPECT_EQ(mix->character->get<pz::Animator>()->state, "excited");
  EXPECT_FALSE(mix->tryAgain->activeSelf());
  // The try again button comes more than 3 s but at most 3.5 s after the panel; tests that need it
  // wait at least that long.
  seconds(0.5);
  EXPECT_TRUE(mix->tryAgain->activeSelf());
}

TEST_F(Mixer, SevenPressesMixTheBowlAndTwoOfThemAreProgress) {
  struct Stage {
    uint8_t mixed, unmixed;
    int count;  // the flour step's count after this press
  };
  // The count falls on the fifth press (5 to 4) and on the seventh (4 to 3); the other presses
  // change only the alphas.
  const Stage stages[] = {{50, 250, 5},  {100, 200, 5}, {150, 180, 5}, {180, 150, 5},
                          {200, 100, 4}, {250, 50, 4},  {255, 0, 3}};
  for (int i = 0; i < 7; ++i) {
    press();
    EXPECT_EQ(colour(2).a, stages[i].mixed) << "press " << i + 1;
    EXPECT_EQ(colour(0).a, stages[i].unmixed) << "press " << i + 1;
    EXPECT_EQ(colour(1).a, stages[i].unmixed) << "press " << i + 1;
    EXPECT_EQ(kf->count, stages[i].count) << "press " << i + 1;
    // The seventh press stays held past the loop, so that the state before its release can be
    // checked separately from the state after it.
    if (i < 6) {
      frames(30);
      release();
      frames(30);
    }
  }
  EXPECT_TRUE(kf->mixer->activeSelf()) << "the mixer goes only on the release";
  EXPECT_TRUE(mix->node().parent()->activeSelf());
  frames(30);
  release();
  EXPECT_FALSE(kf->mixer->activeSelf());
  EXPECT_FALSE(mix->node().parent()->activeSelf());
  EXPECT_TRUE(kf->nextPanelbtn->activeSelf());
  EXPECT_TRUE(saw("sound:PlayParticleSound"));
  EXPECT_TRUE(mix->Particle->isEmitting());
}

TEST_F(Mixer, APressRunsTheMixerAndLiftsTheControlAndTheReleaseStopsIt) {
  // The height is taken before the press, as the reference for both the rise and the fall.
  float rest = mix->node().worldPosition().y;
  press();
  EXPECT_TRUE(kf->mixer->get<pz::Animator>()->enabled());
  EXPECT_TRUE(mix->flourParticle->isEmitting());
  EXPECT_FALSE(mix->pointer->activeSelf());
  EXPECT_TRUE(saw("sound:PlayMixerSound"));
  frames(30);
  EXPECT_GT(mix->node().worldPosition().y, rest + 0.5f) << "the control rises while pressed";
  release();
  EXPECT_FALSE(kf->mixer->get<pz::Animator>()->enabled());
  EXPECT_FALSE(mix->flourParticle->isEmitting());
  seconds(2);
  EXPECT_NEAR(mix->node().worldPosition().y, rest, 0.05f) << "and falls back onto its floor";
}

TEST_F(Mixer, AnEighthPressChangesNothing) {
  for (int i = 0; i < 7; ++i) pressFor(5);
  pz::Color mixed = colour(2);
  int count = kf->count;
  press();
  EXPECT_EQ(colour(2), mixed);
  EXPECT_EQ(kf->count, count);
}

TEST_F(Mixer, TryAgainShowsAnAdAndBuildsTheStepAnewWithoutAClick) {
  pressFor(95);
  // The panel needs 1 s and its button up to 3.5 s more, so 5 s leaves half a second to spare.
  seconds(5);
  pz::Node* tryAgain = mix->tryAgain->child(0);
  ASSERT_EQ(tryAgain->name(), "tryAgainButton");
  log.clear();
  tap(tryAgain);
  // The whole log is compared, so a click sound, any other entry or a scene change ahead of the ad
  // would fail the test.
  EXPECT_EQ(log, (std::vector<std::string>{"ad:ShowInterstitial", "scene:LEVEL0"}));
}

TEST_F(Mixer, TheMixerMovesOnEveryPressNotOnlyTheFirst) {
  for (int pressNo = 1; pressNo <= 3; ++pressNo) {
    press();
    pz::Vec3 start = kf->mixer->localPosition();
    float moved = 0;
    for (int f = 0; f < 20; ++f) {
      frames(1);
      // Keeps the largest distance seen over the 20 frames, since a punch swings back and the
      // mixer may be near its start again on the last one.
      moved = std::max(moved, (kf->mixer->localPosition() - start).length());
    }
    EXPECT_GT(moved, 1.f) << "press " << pressNo << ": the mixer punches while it runs";
    release();
    pz::Vec3 stopped = kf->mixer->localPosition();
    frames(10);
    EXPECT_EQ(kf->mixer->localPosition(), stopped) << "press " << pressNo << ": and rests between presses";
  }
}

TEST_F(Mixer, APressAnywhereOnTheControlsTrackRunsTheMixer) {
  // The control rises while pressed; a child pressing again where it was
  // finds the track, which presses it all the same.
  pz::Node* track = mix->node().parent()->findChild("holdTrack");
  // A point 1.8 world units above the track's centre, converted to the canvas units that pointer
  // events take.
  pz::Vec2 top = (track->worldPosition().xy() + pz::Vec2{0, 1.8f}) * pz::kCanvasPerWorld;
  for (int n = 1; n <= 2; ++n) {
    world->events().pointerDown(top);
    frames(20);
    EXPECT_TRUE(mix->goingUp) << n;
    world->events().pointerUp(top);
    frames(1);
    EXPECT_FALSE(mix->goingUp) << n;
    // Each touch must count as exactly one press, even though both the track and the control can
    // take it.
    EXPECT_EQ(mix->mixerCount, n);
  }
}

// A small child needs about a second to see a warning and let go: the chef's
// "let go", the hot control and the warning sound come a second of frames
// before the fail threshold, whatever the frame rate.
struct WarnCase {
  const char* label;
  double fps;
  // This is 95 minus the frames in one second: 95 - 60 = 35, 95 - 30 = 65 and 95 - 90 = 5.
  int warnAt;  // the press's frame that brings the warning
};
// GoogleTest finds this overload by argument-dependent lookup and prints the label instead of the
// raw bytes of the parameter.
void PrintTo(const WarnCase& c, std::ostream* os) { *os << c.label; }

class MixerWarning : public Mixer, public ::testing::WithParamInterface<WarnCase> {
 protected:
  // The fail threshold is a number of frames, so its duration depends on the rate: 95 frames last
  // about 1.6 s at 60 fps and 3.2 s at 30.
  double frameRate() const override { return GetParam().fps; }
};

TEST_P(MixerWarning, ComesASecondBeforeTheThresholdAndGoesAtTheRelease) {
  const WarnCase& c = GetParam();
  auto* control = mix->node().get<pz::Animator>();
  EXPECT_EQ(mix->warnAt(), c.warnAt);
  // All three rates come to exactly one second, for example (95 - 65) / 30; the small slack only
  // absorbs rounding.
  EXPECT_GE((95 - c.warnAt) / c.fps, 1.0 - 1e-9);
  press();
  frames(c.warnAt - 1);
  EXPECT_FALSE(mix->warning->activeSelf());
  EXPECT_FALSE(saw("sound:PlayWarningSound"));
  frames(1);
  EXPECT_TRUE(mix->warning->activeSelf());
  EXPECT_TRUE(mix->warning->findChild("letGoChef")->activeInHierarchy()) << "the chef signals: let go";
  EXPECT_EQ(control->state, "hot");
  EXPECT_EQ(countOf("sound:PlayWarningSound"), 1);
  // The release comes at warnAt + 10, which is frame 75 at the slowest rate and so still below 95
  // in every case.
  frames(10);
  release();
  EXPECT_FALSE(mix->warning->activeSelf());
  EXPECT_EQ(control->state, "cool");
  EXPECT_EQ(countOf("sound:PlayWarningSound"), 1) << "once a press";
  seconds(3);
  EXPECT_FALSE(mix->levelfail->activeSelf()) << "let go in time: nothing failed";
  pressFor(95);
  EXPECT_TRUE(mix->warning->activeSelf()) << "past the threshold it stays until the fail panel";
}

// The label becomes the end of the test's name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Rates, MixerWarning,
                         ::testing::Values(WarnCase{"At60Fps", 60, 35}, WarnCase{"At30Fps", 30, 65},
                                           WarnCase{"At90Fps", 90, 5}),
                         [](const auto& info) { return std::string(info.param.label); });

// The warning plays where the release's stop of the cues does not reach.
class MixerSound : public Mixer {
 protected:
  // Notes cues and group stops in the order they come and ignores music and muting, so the test
  // can compare one exact list.
  struct Recorder : pz::AudioOut {
    std::vector<std::string> calls;
    void playOneShot(int group, std::string_view clip, float) override {
      calls.push_back("cue " + std::to_string(group) + " " + std::string(clip));
    }
    void stopGroup(int group) override { calls.push_back("stop " + std::to_string(group)); }
    void playMusic(std::string_view, float, bool) override {}
    void stopMusic() override {}
    void setMusicVolume(float) override {}
    void setMusicPitch(float) override {}
    void setMuted(bool, bool) override {}
  } audio;
  void SetUp() override {
    // Set before the base set-up, so that the recorder is already in place when the screen is
    // built.
    services.audio = &audio;
    Mixer::SetUp();
    SoundManager* sm = SoundManager::instance();
    sm->mixer = "mixer";
    // The motor's source is in group 0 and the alerts' in group 1. Stopping a group silences
    // everything in it, so the warning survives a release only while the two differ.
    sm->node().add<pz::AudioSource>()->group = 0;
    auto alerts = std::make_unique<pz::Node>("Alerts");
    // The pointer stays valid after the node is handed over below, because only the ownership
    // moves and not the node itself.
    sm->Alerts = alerts->add<pz::AudioSource>();
    sm->Alerts->group = 1;
    sm->node().addChild(std::move(alerts));
    frames(1);
    audio.calls.clear();
  }
};

TEST_F(MixerSound, AReleaseStopsTheMotorAndLetsTheWarningFinish) {
  press();
  frames(mix->warnAt() + 5);
  release();
  // The missing "stop 1" is the point: the release may stop group 0 alone.
  EXPECT_EQ(audio.calls, (std::vector<std::string>{"cue 0 mixer", "cue 1 warning", "stop 0"}));
}

// The next arrow that the seventh mix brings up is hinted within 3 s.
TEST_F(Mixer, TheNextArrowAfterTheSeventhMixIsHintedSoon) {
  for (int n = 1; n <= 7; ++n) {
    pressFor(10);
    frames(5);
  }
  ASSERT_TRUE(kf->nextPanelbtn->activeSelf());
  pz::Node* hand = kf->nextPanelbtn->findChild("nextHint");
  ASSERT_NE(hand, nullptr);
  seconds(2.5);
  ASSERT_TRUE(hand->activeInHierarchy());
  // Being active is not enough, as the hand could still be faded out; its alpha must be close to
  // opaque.
  EXPECT_GT(hand->get<pz::Image>()->color.a, 200);
  pz::Node* next = kf->nextPanelbtn->findChild("nextpanelButton");
  EXPECT_LT((hand->worldPosition() - next->worldPosition()).xy().length(), 1.f) << "on the arrow";
}

/// Presses of the given lengths in frames, each followed by a short pause.
struct Presses {
  const char* label;
  std::vector<int> held;
};

void PrintTo(const Presses& p, std::ostream* os) { *os << p.label; }

class MixerFails : public Mixer, public ::testing::WithParamInterface<Presses> {};

TEST_P(MixerFails, AFailThatWasScheduledEndsWithItsTryAgainButton) {
  for (int held : GetParam().held) {
    pressFor(held);
    frames(4);
  }
  // Covers what is left of the one-second delay after the last press. In the case {5, 5, 5, 5, 5,
  // 5, 95} the seventh press starts after 6 * 9 = 54 frames and reaches the threshold at 149, so
  // the panel is due at 209; the loop ends at 153 and this wait at 225.
  seconds(1.2);
  EXPECT_TRUE(mix->levelfail->activeSelf());
  seconds(3.5);
  EXPECT_TRUE(mix->tryAgain->activeSelf()) << "the way on";
  EXPECT_EQ(mix->character->get<pz::Animator>()->state, "excited");
  EXPECT_FALSE(kf->nextPanelbtn->activeSelf()) << "the mixing is not finished under the fail panel";
  // Exactly one, also where a second press passes the threshold: with {95, 95, ...} that happens
  // at frame 194, after the first fail's panel opened at 155.
  EXPECT_EQ(countOf("sound:PlayLevelFailSound"), 1);
  EXPECT_EQ(countOf("sound:PlaylevelCompleteSound"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MixerFails,
                         ::testing::Values(Presses{"SeventhHeldPastThePanel", {5, 5, 5, 5, 5, 5, 200}},
                                           Presses{"SeventhHeldToTheThresholdOnly", {5, 5, 5, 5, 5, 5, 95}},
                                           Presses{"FifthHeldThenTwoQuickPresses", {5, 5, 5, 5, 95, 5, 5}},
                                           Presses{"FirstHeldThenSixQuickPresses", {95, 1, 1, 1, 1, 1, 1}},
                                           Presses{"TwoPressesHeldTooLong", {95, 95, 5, 5, 5, 5, 5}},
                                           Presses{"HeldAgainThroughThePanel", {95, 200}}),
                         [](const ::testing::TestParamInfo<Presses>& i) {
                           return std::string(i.param.label);
                         });

TEST_F(Mixer, AtTheThresholdTheMotorStopsUnderTheFingerThatStillHolds) {
  press();
  frames(94);
  EXPECT_TRUE(kf->mixer->get<pz::Animator>()->enabled());
  // Cleared after frame 94, so the stop sound found below can only come from the 95th frame.
  log.clear();
  frames(1);
  EXPECT_TRUE(saw("sound:StopMixerSound"));
  EXPECT_FALSE(kf->mixer->get<pz::Animator>()->enabled());
  EXPECT_FALSE(mix->flourParticle->isEmitting());
  pz::Vec3 stopped = kf->mixer->localPosition();
  frames(10);
  EXPECT_EQ(kf->mixer->localPosition(), stopped);
  EXPECT_TRUE(mix->goingUp) << "the press itself goes on to its release";
  // This is frame 105 of the same press, ten past the threshold, where the gauge showed 0.8.
  EXPECT_FLOAT_EQ(gauge(), 0.9f) << "and the gauge on into the red";
  release();
}

TEST_F(Mixer, QuickPressesBeforeTheFailPanelMixOnButFinishNothingAndThePanelTakesTheRest) {
  pressFor(95);
  // Six rounds of 3 + 2 frames take 30 of the 60 frames before the panel opens, so all of these
  // presses land while the fail is still pending.
  for (int n = 2; n <= 7; ++n) {
    pressFor(3);
    frames(2);
  }
  EXPECT_EQ(mix->mixerCount, 7);
  EXPECT_EQ(colour(2).a, 255) << "the bowl is mixed";
  EXPECT_EQ(kf->count, 3) << "and the mixer's two progress actions were made";
  EXPECT_TRUE(mix->node().parent()->activeSelf()) << "but the control stays for the fail";
  EXPECT_FALSE(kf->nextPanelbtn->activeSelf());
  seconds(1);
  ASSERT_TRUE(mix->levelfail->activeSelf());
  // Goes through tap() rather than press(), because a direct call to the trigger would not notice
  // that something lies over the control.
  tap(&mix->node());
  EXPECT_EQ(mix->mixerCount, 7) << "the panel covers the control";
}

}  // namespace
