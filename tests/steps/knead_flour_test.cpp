// The flour step's controller on its real screen: the intro, the buttons,
// the kneading presses and the folding stages, and the folding pieces
// falling under real physics.
#include "steps/knead_flour.h"
#include "shell/steps.h"

#include "flour_screen.h"
#include "platform/components.h"
#include "screen_play.h"

namespace {

using steptest::FlourScreen;

// The checks walk one timeline at 60 frames a second: 30 frames, then 90, then 150 after the
// waits, and at last the two frames on either side of the hint.
TEST_F(FlourScreen, TheIntroBringsBowlSieveFlourAndThenTheHintHand) {
  seconds(0.5);
  EXPECT_NEAR(where(kf->bowl).x, where(kf->bowlPos).x, 0.01);
  EXPECT_NEAR(where(kf->sieve).y, kf->sieve->worldPosition().y, 0);  // still waiting above
  seconds(1.0);
  EXPECT_NEAR(where(kf->sieve).y, where(kf->sievePos).y, 0.01) << "in place 1.5 s after creation";
  EXPECT_GT(where(kf->flour).x, where(kf->ingredientPos).x + 0.5f) << "the flour comes in after the sieve";
  seconds(1.0);
  EXPECT_NEAR(where(kf->flour).x, where(kf->ingredientPos).x, 0.01);
  // Frames 179 and 180 bracket the moment: 3 s at 60 frames a second is 180, so a hint one frame
  // early or one frame late fails.
  untilFrame(created + 179);
  EXPECT_FALSE(kf->pointer->activeSelf());
  untilFrame(created + 180);
  EXPECT_TRUE(kf->pointer->activeSelf()) << "3 s after creation";
}

// All four buttons call the same handler, onbtn on the root, so only the node's name can make
// their results differ. The match is case-sensitive: "NextButton" does nothing while "nextButton"
// saves the preference and leaves for the selection.
TEST_F(FlourScreen, ButtonsAreToldApartByName) {
  struct Case {
    const char* button;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"nextpanelButton", {"ad:ShowInterstitial", "sound:PlayClickSound"}},
      {"tryAgainButton", {"ad:ShowInterstitial", "scene:LEVEL0"}},
      {"nextButton",
       {"ad:ShowInterstitial", "sound:PlayClickSound", "pref:doughButton=1", "scene:SELECTION"}},
      {"NextButton", {}},
  };
  for (const Case& c : cases) {
    pz::Node* b = child(root, c.button, {0, 0}, {200, 200});
    b->add<pz::Image>();
    b->add<pz::Button>()->clickHandlers.push_back({root, "KneadFlour", "onbtn"});
    // Cleared before each tap, since the whole log is compared: a missing, extra or reordered
    // entry fails the case.
    log.clear();
    tap(b);
    EXPECT_EQ(log, c.log) << c.button;
    // Each button sits at the same spot on the root, so the old one has to go before the next is
    // tapped there.
    world->destroy(b);
  }
}

TEST_F(FlourScreen, TheNextPanelButtonSwitchesToKneading) {
  kf->nextPanelbtn->setActive(true);
  // The tap goes to the first child, because that is the node that takes the press; the parent is
  // only switched on to show it.
  tap(kf->nextPanelbtn->child(0));
  EXPECT_FALSE(kf->panel1->activeSelf());
  EXPECT_TRUE(kf->panel2->activeSelf());
}

// Starts at the second panel by switching the panels by hand, so no test here has to play the
// first one. Presses call the controller's handlers directly, which lets a test set kneadingCount
// to any value and go on from there.
class Kneading : public FlourScreen {
 protected:
  void SetUp() override {
    FlourScreen::SetUp();
    kf->panel1->setActive(false);
    kf->panel2->setActive(true);
    // One frame runs with the kneading panel showing before the log is cleared, so what that frame
    // logs is not counted as the result of a press.
    frames(1);
    log.clear();
  }
  void press() { kf->onPress(); }
  void release() { kf->onRelease(); }
};

TEST_F(Kneading, ThePressedLookAndTheArrowsFollowTheFirstPressOnly) {
  struct Look {
    bool up, down, rest, pressed;
  };
  press();
  EXPECT_EQ(kf->kneadingCount, 1);
  EXPECT_FALSE(kf->kneadUpArrow->activeSelf());
  EXPECT_TRUE(kf->kneadDownArrow->activeSelf());
  // Child 0 is the dough at rest and child 1 the pressed dough; exactly one of them shows at a
  // time.
  EXPECT_FALSE(kf->kneading->child(0)->activeSelf());
  EXPECT_TRUE(kf->kneading->child(1)->activeSelf());
  EXPECT_FALSE(kf->flourParticle->isEmitting());
  release();
  EXPECT_FALSE(kf->kneadDownArrow->activeSelf());
  EXPECT_TRUE(kf->kneading->child(0)->activeSelf());
  EXPECT_FALSE(kf->kneading->child(1)->activeSelf());
  EXPECT_TRUE(kf->flourParticle->isEmitting());
  press();
  EXPECT_FALSE(kf->kneadUpArrow->activeSelf());
  EXPECT_FALSE(kf->kneadDownArrow->activeSelf()) << "not on the second press";
  release();
  // One sound for each press and release pair, so two pairs give 2.
  EXPECT_EQ(countOf("sound:PlaykneadSound"), 2);
}

TEST_F(Kneading, TheTenthReleaseBeginsTheFirstFold) {
  // Nine full pairs bring the count to 9, one short of the fold, so that the press and the release
  // of the tenth can be checked apart.
  for (int i = 1; i <= 9; ++i) {
    press();
    release();
  }
  EXPECT_FALSE(kf->kneading1->activeSelf());
  press();
  EXPECT_FALSE(kf->kneading1->activeSelf()) << "the press alone does not";
  release();
  EXPECT_TRUE(kf->kneading1->activeSelf());
  EXPECT_FALSE(kf->kneading->activeSelf());
}

TEST_F(Kneading, OnlyTheReleaseAtSixteenIsTheLastProgressAction) {
  // One progress action is left, so the release at 16 takes it to 0 and completes the step.
  // Releases at 17 and 18 must leave it at 0 and not go below.
  kf->count = 1;
  for (int pressAt : {14, 15, 16, 17, 18}) {
    // The press adds one, so starting from pressAt - 1 makes the release see exactly pressAt: 13
    // becomes 14, and so on.
    kf->kneadingCount = pressAt - 1;
    press();
    release();
    EXPECT_EQ(kf->count, pressAt >= 16 ? 0 : 1) << pressAt;
    EXPECT_EQ(kf->winParticle->isEmitting(), pressAt >= 16) << pressAt;
  }
  // Three of the five releases are at 16 or later, yet the sound comes once: completion does not
  // run again.
  EXPECT_EQ(countOf("sound:PlayParticleSound"), 1);
  EXPECT_TRUE(kf->pointer->activeSelf()) << "the completion extra";
  seconds(2);
  EXPECT_TRUE(kf->levelcomplete->activeSelf());
}

// onPress1 serves all three folding stages, and the hint it hides is the first stage's even while
// the second one is showing. The press still counts, from 11 to 12.
TEST_F(Kneading, AFoldingPressHidesTheFirstStagesHintWhicheverStageShows) {
  kf->kneading2->setActive(true);
  kf->kneadingCount = 11;
  kf->onPress1();
  EXPECT_FALSE(kf->kneading1->child(3)->activeSelf());
  EXPECT_EQ(kf->kneadingCount, 12);
}

// The count after the press picks the stage: 11 drops the first piece, 12 the second, 13 the
// third. Dropping means gravity scale 10 on child 0 and the collider of child 1 switched on.
TEST_F(Kneading, AFoldingReleaseDropsTheStageOfItsCountOnly) {
  struct Case {
    int count;
    bool first, second, third;
  };
  const Case cases[] = {{11, true, false, false}, {12, false, true, false}, {13, false, false, true}};
  for (const Case& c : cases) {
    // All three stages are put back before each case, or a piece dropped by the case before would
    // look like a wrong drop in this one.
    for (pz::Node* s : {kf->kneading1, kf->kneading2, kf->kneading3}) {
      s->child(0)->get<pz::RigidBody2D>()->setGravityScale(0);
      s->child(1)->get<pz::BoxCollider2D>()->setEnabled(false);
    }
    kf->kneadingCount = c.count;
    // No press comes first here, so it is the release itself that has to drop the piece.
    kf->onRelease1();
    const std::pair<pz::Node*, bool> stages[] = {
        {kf->kneading1, c.first}, {kf->kneading2, c.second}, {kf->kneading3, c.third}};
    for (auto [s, dropped] : stages) {
      EXPECT_EQ(s->child(0)->get<pz::RigidBody2D>()->gravityScale, dropped ? 10.f : 0.f)
          << c.count << " " << s->name();
      EXPECT_EQ(s->child(1)->get<pz::BoxCollider2D>()->enabled(), dropped) << c.count << " " << s->name();
    }
  }
  // The loop resets only children 0 and 1, so what the first case, count 11, did to children 5 and
  // 2 of the first stage can still be checked after it.
  EXPECT_TRUE(kf->kneading1->child(5)->get<pz::ParticleSystem>()->isEmitting());
  EXPECT_TRUE(kf->kneading1->child(2)->get<pz::BoxCollider2D>()->enabled());
}

// A child holds the folding piece down: it folds over at once, and the
// release that comes seconds later drops nothing more.
TEST_F(Kneading, AFoldingPieceFallsAsTheFingerGoesDown) {
  // The state the tenth kneading release leaves: count 10, the dough hidden and the first folding
  // stage showing.
  kf->kneadingCount = 10;
  kf->kneading->setActive(false);
  kf->kneading1->setActive(true);
  auto* piece = kf->kneading1->child(0)->get<pz::RigidBody2D>();
  kf->onPress1();
  EXPECT_EQ(piece->gravityScale, 10.f) << "falling before the release";
  EXPECT_TRUE(kf->kneading1->child(1)->get<pz::BoxCollider2D>()->enabled());
  seconds(3);
  piece->setGravityScale(0);  // so that a second drop would show
  kf->onRelease1();
  EXPECT_EQ(piece->gravityScale, 0.f) << "the release drops it no second time";
  EXPECT_EQ(kf->kneadingCount, 11);
}

TEST_F(Kneading, PressesOfAFoldingPieceThatHasDroppedChangeNothing) {
  kf->kneadingCount = 10;
  kf->kneading->setActive(false);
  kf->kneading1->setActive(true);
  auto* piece = kf->kneading1->child(0)->get<pz::RigidBody2D>();
  kf->onPress1();
  kf->onRelease1();
  EXPECT_EQ(kf->kneadingCount, 11);
  EXPECT_EQ(piece->gravityScale, 10.f);
  piece->setGravityScale(0);  // so that a second drop would show
  // Were these three pairs counted, kneadingCount would run from 11 to 14, past the two stages
  // that still wait for their own press.
  for (int extra = 0; extra < 3; ++extra) {
    kf->onPress1();
    kf->onRelease1();
  }
  EXPECT_EQ(kf->kneadingCount, 11) << "the falling piece takes no more presses";
  EXPECT_EQ(piece->gravityScale, 0.f) << "and is not dropped again";
  for (pz::Node* s : {kf->kneading2, kf->kneading3})
    EXPECT_EQ(s->child(0)->get<pz::RigidBody2D>()->gravityScale, 0.f)
        << s->name() << " waits for its own press";

  // Called directly to move on to the second stage, so the test runs no frames and does not depend
  // on how long the fall takes.
  kf->nextstep();
  kf->onPress1();
  EXPECT_EQ(kf->kneadingCount, 12) << "the next stage's piece takes its press";
  // A second press on the second piece is ignored just as on the first one, so the guard works
  // again for each stage.
  kf->onPress1();
  kf->onRelease1();
  EXPECT_EQ(kf->kneadingCount, 12);
  EXPECT_EQ(kf->kneading2->child(0)->get<pz::RigidBody2D>()->gravityScale, 10.f);
}

/// The kneading panel played with the scenario runner's taps: every fold is a
/// real fall onto the board.
class KneadingPlayed : public steptest::ScreenPlay {
 protected:
  // Belongs to the screen now showing; a test that builds the screen again has to fetch it again.
  KneadFlour* kf = nullptr;
  void SetUp() override {
    ScreenPlay::SetUp();
    // Serves every template by name, so whatever else the step asks for is built as well.
    world->instantiate = [](std::string_view name) { return steptest::templates().instantiate(name); };
    nav = NavigationManager::instance();
    // One slot for each step, all empty but the first, which is the one LEVEL0 uses. The table
    // must be filled before SetGameScene builds the screen from it.
    nav->level.assign(kStepCount, pz::TemplateRef{});
    nav->level[0] = pz::TemplateRef{"level0"};
    nav->SetGameScene(GameScene::LEVEL0);
    frames(1);
    kf = KneadFlour::instance();
    kf->count = 1;  // the first panel done
    kf->panel1->setActive(false);
    kf->panel2->setActive(true);
    seconds(2);  // the bodies settle
    log.clear();
  }
};

// Count by count: ten taps reach 10, the three folds 11 to 13, and the last three taps 14 to 16.
// The piece is still falling 30 frames after its tap, and its stage is gone one second later.
TEST_F(KneadingPlayed, TenPressesThreeFoldsAndThreePressesFinishTheStep) {
  std::string taps;
  for (int i = 0; i < 10; ++i) taps += "tap KneadFlour.kneading\n";
  auto r = play(taps +
                "expect active KneadFlour.kneading1\n"
                "tap \"KneadFlour.kneading1/[0]\"\n"
                "frames 30\n"
                "expect active KneadFlour.kneading1\n"
                "wait 1\n"
                "expect inactive KneadFlour.kneading1\n"
                "expect active KneadFlour.kneading2\n"
                "tap \"KneadFlour.kneading2/[0]\"\n"
                "wait 1.5\n"
                "expect active KneadFlour.kneading3\n"
                "tap \"KneadFlour.kneading3/[0]\"\n"
                "wait 1.5\n"
                "expect inactive KneadFlour.kneading3\n"
                "expect active KneadFlour.kneading\n"
                "tap KneadFlour.kneading\n"
                "tap KneadFlour.kneading\n"
                "expect no sound PlayParticleSound\n"
                "tap KneadFlour.kneading\n"
                "expect fill KneadFlour.slider 1\n"
                "expect sound PlayParticleSound\n");
  EXPECT_EQ(r.code, 0) << r.message;
  EXPECT_EQ(kf->kneadingCount, 16);
  EXPECT_EQ(kf->count, 0);
}

// Every kneading press leaves a change to see once the finger is off: a
// flour lump of the dough at rest is gone. The folds bring three back for the
// three presses of the second kneading, and a press past the end leaves it smooth.
TEST_F(KneadingPlayed, EachKneadingPressSmoothsAwayOneLumpThatStaysGone) {
  pz::Node* lumps = kf->kneading->child(0)->findChild("lumps");
  ASSERT_NE(lumps, nullptr);
  // Counts lumps by activeInHierarchy, so it reads 0 whenever the resting dough or its parent is
  // hidden. It is meaningful only after a release, which is why the scripts run five frames after
  // a tap.
  auto shown = [&] {
    int n = 0;
    for (const auto& l : lumps->children()) n += l->activeInHierarchy() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(shown(), 10) << "one for each press of the first kneading";
  // Stops at nine: the tenth release hides the whole dough for the first fold, and no lump would
  // count as shown whatever its own state.
  for (int i = 1; i <= 9; ++i) {
    auto r = play("tap KneadFlour.kneading\nframes 5\n");
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(shown(), 10 - i) << "after press " << i;
  }
  auto r = play(
      "tap KneadFlour.kneading\n"
      "tap \"KneadFlour.kneading1/[0]\"\nwait 1.5\n"
      "tap \"KneadFlour.kneading2/[0]\"\nwait 1.5\n"
      "tap \"KneadFlour.kneading3/[0]\"\nwait 1.5\n"
      "expect active KneadFlour.kneading\n");
  ASSERT_EQ(r.code, 0) << r.message;
  EXPECT_EQ(shown(), 3) << "the folded dough, for the presses still to come";
  // These are presses 14 to 17: the first three each clear a lump, and the fourth, past the end,
  // finds none left and brings none back.
  for (int left : {2, 1, 0, 0}) {
    r = play("tap KneadFlour.kneading\nframes 5\n");
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(shown(), left);
  }
}

TEST_F(KneadingPlayed, ExtraTapsOnEveryFallingPieceNeitherStallNorOvershootTheKneading) {
  for (int extra : {1, 2, 3}) {
    std::string taps;
    // This local tap only appends script lines and hides the fixture's own tap; nothing is pressed
    // until play runs the finished script.
    auto tap = [&](const std::string& node, int n) {
      for (int i = 0; i < n; ++i) taps += "tap " + node + "\nframes 3\n";
    };
    tap("KneadFlour.kneading", 10);
    for (const char* stage :
         {"\"KneadFlour.kneading1/[0]\"", "\"KneadFlour.kneading2/[0]\"", "\"KneadFlour.kneading3/[0]\""}) {
      // With three extra taps each piece is tapped four times. If all of them counted, the total
      // would be 10 + 12 + 3 = 25 and not 16; if they blocked the fold, the next stage would never
      // show.
      tap(stage, 1 + extra);  // the press that folds, then taps as it falls
      taps += "wait 1.5\n";
    }
    taps += "expect active KneadFlour.kneading\n";
    tap("KneadFlour.kneading", 3);
    auto r = play(taps + "expect fill KneadFlour.slider 1\n");
    EXPECT_EQ(r.code, 0) << extra << " extra: " << r.message;
    EXPECT_EQ(kf->kneadingCount, 16) << extra;
    EXPECT_EQ(kf->count, 0) << extra;
    // A fresh kneading panel for the next case.
    nav->SetGameScene(GameScene::LEVEL0);
    frames(1);
    // The new screen has its own controller, so the pointer is fetched again before the fixture's
    // preparation is repeated on it; the old one belongs to the screen just replaced.
    kf = KneadFlour::instance();
    kf->count = 1;
    kf->panel1->setActive(false);
    kf->panel2->setActive(true);
    seconds(2);
  }
}

}  // namespace
