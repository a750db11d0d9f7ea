// The selection map: the entrance to the frame, the lock display from the
// unlock keys (each key on its own, only towards unlocked), and the step
// buttons with their rewarded videos.
#include "frontend/selection_view.h"

#include <cmath>

#include "front_world.h"

namespace fronttest {
namespace {

// Listed in map order, so the index is also the step number. From the second entry on, the names
// double as the keys in prefs that unlock the stalls.
const char* const kButtons[6] = {"kneadButton",  "doughButton",   "ingredientButton",
                                 "cheeseButton", "chickenButton", "pizzaButton"};

// Boots straight into the map and counts time in frames from the moment its controller started.
// The helpers read the state of one stall by its index, 0 to 5.
class FrontSelectionMap : public FrontWorld {
 protected:
  SelectionView* view = nullptr;
  int64_t start = 0;  // the frame in which the map's controller started

  // The keys go into prefs before the boot, so the map finds them on its very first frame. The log
  // is cleared last, so a test can compare the whole log with just what its own taps caused.
  void open(std::map<std::string, int> keys = {}) {
    for (auto& [k, v] : keys) prefs.values[k] = v;
    boot(GameScene::SELECTION);
    frames(1);  // the navigation builds the map
    frames(1);  // its controller starts
    start = world->frame();
    view = SelectionView::instance();
    ASSERT_NE(view, nullptr);
    log.clear();
  }
  // Takes a frame counted from start, not a number of frames to run: toFrame(48) right after
  // toFrame(47) runs a single frame. It can only go forwards, and frames spent by tap() or
  // frames() count too.
  void toFrame(int64_t k) { frames(static_cast<int>(start + k - world->frame())); }

  pz::Node* button(int i) { return view->button[static_cast<size_t>(i)]; }
  // A tap needs both the component enabled and its interactable flag set, so either one being off
  // counts as locked.
  bool interactable(int i) {
    auto* b = button(i)->get<pz::Button>();
    return b->enabled() && b->interactable;
  }
  bool animated(int i) { return button(i)->get<pz::Animator>()->enabled(); }
  bool white(int i) { return button(i)->get<pz::Image>()->color == pz::Color{255, 255, 255, 255}; }
  bool pointer(int i) { return view->popUp[static_cast<size_t>(i)]->activeSelf(); }
  std::string characterState() { return view->character->get<pz::Animator>()->state; }
};

TEST_F(FrontSelectionMap, TemplateHoldsTheLockedLook) {
  open();
  ASSERT_EQ(view->button.size(), 6u);
  ASSERT_EQ(view->popUp.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(button(i)->name(), kButtons[i]);
    EXPECT_FALSE(interactable(i)) << i;
    EXPECT_EQ(animated(i), i == 0) << i;
    EXPECT_EQ(white(i), i == 0) << i;
    EXPECT_FALSE(pointer(i)) << i;
  }
}

// The checks come in pairs on neighbouring frames, 47 and 48, then 137 and 138, so an entrance
// step that moves by even one frame fails. At 60 frames a second, 48 frames are 0.8 s and 138 are
// 2.3 s.
TEST_F(FrontSelectionMap, EntranceToTheFrame) {
  open();
  const pz::Vec3 target = view->characterPos->worldPosition();
  toFrame(47);
  EXPECT_FALSE(pointer(0));
  EXPECT_GT(std::abs(view->character->worldPosition().x - target.x), 0.001f) << "still walking in";
  toFrame(48);  // 0.8 s
  EXPECT_TRUE(pointer(0));
  EXPECT_NEAR(view->character->worldPosition().x, target.x, 0.001f);
  EXPECT_NEAR(view->character->worldPosition().y, target.y, 0.001f);
  toFrame(137);
  EXPECT_FALSE(interactable(0));
  EXPECT_NE(characterState(), "excited");
  toFrame(138);  // 2.3 s
  EXPECT_TRUE(interactable(0));
  EXPECT_EQ(characterState(), "excited");
  for (int i = 1; i < 6; ++i) EXPECT_FALSE(interactable(i)) << "first run: only the first step";
}

TEST_F(FrontSelectionMap, FirstStepCannotBeTappedBeforeTheEntranceEnds) {
  open();
  // Frame 100 lies between the pointer's appearance at 48 and the button's opening at 138: the
  // stall is already pointed at but must not answer yet.
  toFrame(100);
  tap(button(0));
  EXPECT_TRUE(log.empty());
  toFrame(140);
  tap(button(0));
  EXPECT_EQ(log, (std::vector<std::string>{"sound:PlayItemClickSound", "scene:LEVEL0"}));
}

TEST_F(FrontSelectionMap, LockedButtonsOpenAndUnlockNothingButAnswerSoftly) {
  open();
  toFrame(200);
  for (int i = 1; i < 6; ++i) {
    tap(button(i));
    // Half a second between the taps keeps each clear of the one before, as locked taps closer
    // than a fifth of a second share one sound. That is why five stalls give exactly five sounds.
    frames(30);
  }
  EXPECT_EQ(log, std::vector<std::string>(5, "sound:PlayLockedSound"))
      << "no screen, ad or key: only the soft answer";
  EXPECT_TRUE(prefs.values.empty());
  for (int i = 1; i < 6; ++i) EXPECT_FALSE(interactable(i)) << "button " << i;
}

TEST_F(FrontSelectionMap, TheFirstStallIsNotLockedBeforeTheEntranceEnds) {
  open();
  tap(button(0));  // not yet tappable, but not locked either
  EXPECT_TRUE(log.empty());
  // The stall still being in its own place shows that no locked shake began, just as the empty log
  // shows that no locked sound was played.
  EXPECT_EQ(button(0)->localPosition(), (pz::Vec3{-330, -250, 0}));
}

TEST_F(FrontSelectionMap, AnUnlockedStallNoLongerShakes) {
  open({{"doughButton", 1}});
  toFrame(200);
  pz::Vec3 home = button(1)->localPosition();
  pz::Vec2 c = centre(button(1));
  // The release would open the level and take the map away, so the stall's place has to be checked
  // while the finger is still down.
  world->events().pointerDown(c);  // a press held, without its release
  frames(6);
  EXPECT_EQ(button(1)->localPosition(), home);
  EXPECT_TRUE(only("sound:PlayLockedSound").empty());
  world->events().pointerUp(c);
  frames(1);
  EXPECT_EQ(only("scene:"), std::vector<std::string>{"scene:LEVEL1"});
}

// One row of the drumming test. A tap itself takes two frames, so framesBetween 1 means a press
// every 3 frames. Twelve such taps fall on frames 0, 3, up to 33; with a fifth of a second being
// 12 frames, those at 0, 12 and 24 sound, which gives 3.
struct DrumCase {
  const char* title;
  int taps;
  int framesBetween;  // from one tap's release to the next press
  int sounds;         // taps closer than a fifth of a second are one
};
// GoogleTest finds this by argument lookup and prints the title when a case fails, instead of the
// raw bytes of the struct.
void PrintTo(const DrumCase& c, std::ostream* os) { *os << c.title; }

class FrontLockedShake : public FrontSelectionMap, public ::testing::WithParamInterface<DrumCase> {};

// However the stall is drummed on, it moves while it shakes, never strays
// farther than one shake's width, and comes back to exactly its own place.
TEST_P(FrontLockedShake, ShakesInPlaceAndReturnsExactly) {
  const DrumCase& c = GetParam();
  open();
  toFrame(200);
  pz::Node* stall = button(3);
  const pz::Vec3 home = stall->localPosition();
  float widest = 0;
  // Samples after every single frame, so the widest point of a shake is not stepped over. The
  // stall may move sideways only, hence the exact comparison of y.
  auto watch = [&](int n) {
    for (int i = 0; i < n; ++i) {
      frames(1);
      pz::Vec3 p = stall->localPosition();
      EXPECT_EQ(p.y, home.y);
      widest = std::max(widest, std::fabs(p.x - home.x));
    }
  };
  for (int k = 0; k < c.taps; ++k) {
    tap(stall);
    watch(c.framesBetween);
  }
  EXPECT_GT(widest, 3.f) << "the shake shows";
  // The small allowance is for float rounding. Shakes that added up under fast taps would go well
  // beyond it.
  EXPECT_LE(widest, 9.f + 1e-3f) << "shakes do not add up";
  // Half a second more lets the last shake run out. The comparison after it is exact, so even a
  // small drift left by overlapping shakes would fail.
  watch(30);
  EXPECT_EQ(stall->localPosition(), home);
  EXPECT_EQ(only("sound:").size(), static_cast<size_t>(c.sounds));
  EXPECT_EQ(only("scene:").size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    FrontDrumming, FrontLockedShake,
    ::testing::Values(DrumCase{"OneTap", 1, 1, 1},
                      DrumCase{"FastDrumming", 12, 1, 3},  // a tap every 3 frames: one in 4 counts
                      DrumCase{"MidShakeTaps", 6, 14, 6},  // each tap lands inside the last shake
                      DrumCase{"SlowTaps", 3, 40, 3}),
    [](const auto& info) { return std::string(info.param.title); });

// The keys set before the map opens, and the look expected of each stall once the entrance is
// over.
struct LockCase {
  const char* title;
  std::map<std::string, int> keys;
  bool unlocked[6];  // white and tappable
  bool marked[6];    // pointer shown and button animated
  bool characterHeld;
};
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.title; }

class FrontLockDisplay : public FrontSelectionMap, public ::testing::WithParamInterface<LockCase> {};

TEST_P(FrontLockDisplay, FollowsEachKeyOnItsOwn) {
  const LockCase& c = GetParam();
  open(c.keys);
  // Well past frame 138, so what the entrance itself does to the first stall and the character no
  // longer hides the display made from the keys.
  toFrame(200);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(white(i), c.unlocked[i]) << "button " << i;
    EXPECT_EQ(interactable(i), c.unlocked[i]) << "button " << i;
    EXPECT_EQ(pointer(i), c.marked[i]) << "pointer " << i;
    EXPECT_EQ(animated(i), c.marked[i]) << "animation " << i;
  }
  EXPECT_EQ(characterState() == "character", c.characterHeld);
}

// The first stall has no key because it needs none. The sixth entry, "final", opens no stall; it
// takes the mark off the last one and holds the character in its own state.
const std::map<std::string, int> kAllSix = {{"doughButton", 1},  {"ingredientButton", 1},
                                            {"cheeseButton", 1}, {"chickenButton", 1},
                                            {"pizzaButton", 1},  {"final", 1}};

// In these rows a stall is marked when it is open and the one after it is not; for the last stall
// "final" stands in for the next key. PizzaWithoutCheese therefore has two marks: stall 2, with
// stall 3 locked after it, and stall 5, with no "final" set.
INSTANTIATE_TEST_SUITE_P(
    FrontKeys, FrontLockDisplay,
    ::testing::Values(
        LockCase{"FirstRun", {}, {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, false},
        LockCase{"Dough", {{"doughButton", 1}}, {1, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, false},
        LockCase{"InOrderToChicken",
                 {{"doughButton", 1}, {"ingredientButton", 1}, {"cheeseButton", 1}, {"chickenButton", 1}},
                 {1, 1, 1, 1, 1, 0},
                 {0, 0, 0, 0, 1, 0},
                 false},
        LockCase{"PizzaWithoutCheese",
                 {{"doughButton", 1}, {"ingredientButton", 1}, {"pizzaButton", 1}},
                 {1, 1, 1, 0, 0, 1},
                 {0, 0, 1, 0, 0, 1},
                 false},
        LockCase{"ValueTwoIsNotSet",
                 {{"doughButton", 1}, {"ingredientButton", 2}},
                 {1, 1, 0, 0, 0, 0},
                 {0, 1, 0, 0, 0, 0},
                 false},
        LockCase{"FinalAlone", {{"final", 1}}, {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, true},
        LockCase{"AllSix", kAllSix, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, true}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(FrontSelectionMap, WithDoughSetTheFirstPointerShowsForOneFrame) {
  open({{"doughButton", 1}});
  toFrame(47);
  EXPECT_FALSE(pointer(0));
  toFrame(48);
  EXPECT_TRUE(pointer(0)) << "the entrance shows it after the frame's lock display";
  toFrame(49);
  EXPECT_FALSE(pointer(0));
}

TEST_F(FrontSelectionMap, FinalReplacesTheEntrancesExcitementOnTheNextFrame) {
  open(kAllSix);
  toFrame(138);
  EXPECT_EQ(characterState(), "excited");
  toFrame(139);
  EXPECT_EQ(characterState(), "character");
  // The clip time tells playing on from starting over: if asking for the state restarted it each
  // frame, the time would not have grown by frame 160.
  const float clip = view->character->get<pz::Animator>()->time;
  toFrame(160);
  EXPECT_GT(view->character->get<pz::Animator>()->time, clip)
      << "asked for again each frame, it keeps playing";
}

TEST_F(FrontSelectionMap, KeysReadWhileTheMapIsShowing) {
  open();
  toFrame(200);
  EXPECT_FALSE(interactable(1));
  // Written behind the map's back, with no event or reload. One frame is enough because the keys
  // are read again while the map shows.
  prefs.values["doughButton"] = 1;
  frames(1);
  EXPECT_TRUE(interactable(1));
  prefs.values["doughButton"] = 0;
  frames(1);
  EXPECT_TRUE(interactable(1)) << "nothing goes back towards locked";
  EXPECT_TRUE(pointer(1));
}

// A stall and the whole log its tap must leave, in order. For the two steps with a video, the ad
// has to come before the click sound and the scene change.
struct TapCase {
  int index;
  std::vector<std::string> actions;
};
void PrintTo(const TapCase& c, std::ostream* os) { *os << "step " << c.index; }

class FrontStepButtons : public FrontSelectionMap, public ::testing::WithParamInterface<TapCase> {};

TEST_P(FrontStepButtons, OpenTheirStep) {
  open(kAllSix);
  toFrame(200);
  tap(button(GetParam().index));
  EXPECT_EQ(log, GetParam().actions);
  EXPECT_EQ(find("Selection"), nullptr) << "the step replaced the map";
}

INSTANTIATE_TEST_SUITE_P(
    FrontSteps, FrontStepButtons,
    ::testing::Values(TapCase{0, {"sound:PlayItemClickSound", "scene:LEVEL0"}},
                      TapCase{1, {"sound:PlayItemClickSound", "scene:LEVEL1"}},
                      TapCase{2, {"sound:PlayItemClickSound", "scene:LEVEL2"}},
                      TapCase{3, {"ad:ShowRewardedVideo", "sound:PlayItemClickSound", "scene:LEVEL3"}},
                      TapCase{4, {"sound:PlayItemClickSound", "scene:LEVEL4"}},
                      TapCase{5, {"ad:ShowRewardedVideo", "sound:PlayItemClickSound", "scene:LEVEL5"}}),
    [](const auto& info) { return std::string(kButtons[info.param.index]); });

TEST_F(FrontSelectionMap, InstanceFindsTheNewMapAfterAVisit) {
  open();
  nav->SetGameScene(GameScene::MAINMENU);
  frames(1);
  // The old map is gone with its scene, so instance() must give null here and not a pointer kept
  // from the first visit.
  EXPECT_EQ(SelectionView::instance(), nullptr);
  nav->SetGameScene(GameScene::SELECTION);
  frames(1);
  ASSERT_NE(SelectionView::instance(), nullptr);
  EXPECT_EQ(SelectionView::instance(), world->findFirst<SelectionView>());
}

TEST_F(FrontSelectionMap, HomeButtonGoesBackToTheTitle) {
  open();
  // Frame 10 is early in the entrance, long before the first stall opens: the way home does not
  // wait for it.
  toFrame(10);
  tap(find("homeButton"));
  EXPECT_EQ(only("scene:"), std::vector<std::string>{"scene:MAINMENU"});
  EXPECT_EQ(find("Selection"), nullptr);
}

// A catalogue row the template has no stall for is named in the log, once,
// and the rest of the map goes on working.
TEST_F(FrontSelectionMap, AStepWithoutAStallIsNamedNotACrash) {
  open();
  // Both lists are shortened together, since the map uses the same index for a stall and its
  // pointer. The last step's key is then set, so the map has a reason to look for the stall that
  // is not there.
  view->button.resize(kStepCount - 1);
  view->popUp.resize(kStepCount - 1);
  prefs.values[std::string(unlockKeyOf(kSteps[kStepCount - 1]))] = 1;
  prefs.values[std::string(unlockKeyOf(kSteps[1]))] = 1;
  toFrame(200);
  // Counted over some 200 frames, in each of which the key is still set: a line written every
  // frame would give far more than one.
  size_t said = 0;
  for (const std::string& l : platform.lines) said += l.find("no stall for LEVEL5") != std::string::npos;
  EXPECT_EQ(said, 1u);
  EXPECT_TRUE(interactable(1)) << "the stalls that are there still open";
}

}  // namespace
}  // namespace fronttest
