// The parent gate on the title: it names one key in a word, only a full hold
// of that key does what the way out promised, and every other move takes the
// gate away at once without doing it.
#include "frontend/parent_gate.h"

#include <set>

#include "front_world.h"
#include "frontend/main_panel.h"
#include "shell/child_mode.h"

namespace fronttest {
namespace {

// Opens gates from the title's rate button, whose link is easy to spot in the log. The table of
// ways back uses plain functions outside the class, so what they call has to be public here.
class FrontParentGate : public FrontWorld {
 public:
  // The ways back in the table below drive the world through these.
  using FrontWorld::centre;
  using FrontWorld::find;
  using FrontWorld::frames;
  using FrontWorld::gate;
  using FrontWorld::gateKey;
  using FrontWorld::holdFor;
  using FrontWorld::tap;
  using FrontWorld::world;

 protected:
  void SetUp() override {
    boot(GameScene::MAINMENU);
    frames(2);
    log.clear();
  }
  void TearDown() override {
    // A forced switch is not part of the world that each test boots, so it is put back here.
    // Otherwise child mode forced by one test could carry over into the next and hide the title's
    // ways out.
    forceSwitch(kChildModeKey, false);
    FrontWorld::TearDown();
  }
  pz::Node* title(const std::string& path) { return at("mainMenu", path); }
  // Returns null when the tap opened no gate, so callers that go on to use the gate assert on it
  // first.
  ParentGate* askByRating() {
    tap(title("mainPanel/rateButton"));
    return gate();
  }

 public:
  // The next digit up, with 9 wrapping to 1: answer 4 gives 5, answer 9 gives 9 % 9 + 1 = 1. For
  // answers from 1 to 9 it never equals the answer. A gate must be open.
  int wrongDigit() const { return gate()->answer() % 9 + 1; }
};

TEST_F(FrontParentGate, TheWordNamesTheOneKeyThatPasses) {
  ParentGate* g = askByRating();
  ASSERT_NE(g, nullptr);
  ASSERT_GE(g->answer(), 1);
  ASSERT_LE(g->answer(), 9);
  const char* words[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  EXPECT_EQ(g->promptText->get<pz::Text>()->text, std::string("Press and hold ") + words[g->answer() - 1]);
  std::set<std::string> labels;
  int tagged = 0;
  for (int d = 1; d <= 9; ++d) {
    pz::Node* key = gateKey(d);
    ASSERT_NE(key, nullptr) << d;
    EXPECT_EQ(key->findChild("label")->get<pz::Text>()->text, std::to_string(d));
    labels.insert(key->findChild("label")->get<pz::Text>()->text);
    // The tag marks the answer's key. The count after the loop makes sure that exactly one key
    // carries it, and the check here that it is the key the word names.
    if (key->tag() == ParentGate::kAnswerTag) {
      ++tagged;
      EXPECT_EQ(d, g->answer());
    }
  }
  EXPECT_EQ(labels.size(), 9u);
  EXPECT_EQ(tagged, 1);
}

TEST_F(FrontParentGate, NumberAndPlacesChangeFromGateToGate) {
  // A child who watched a grown-up pass must not learn where to press.
  std::set<int> answers;
  std::set<std::string> firstKeys;
  for (int i = 0; i < 12; ++i) {
    ASSERT_NE(askByRating(), nullptr);
    answers.insert(gate()->answer());
    // The name of the key in the first slot stands for the arrangement: if the keys kept their
    // order, this set would hold a single name.
    firstKeys.insert(gate()->keys[0]->name());
    tap(find("closeButton"));
    frames(7);
  }
  // Twelve gates may repeat a number or a first key, so the test asks for four different ones and
  // not for twelve.
  EXPECT_GE(answers.size(), 4u);
  EXPECT_GE(firstKeys.size(), 4u);
}

// `act` is a bare function pointer, so the lambdas in the table capture nothing and get the
// running test as their argument.
struct WayBack {
  const char* what;
  void (*act)(FrontParentGate&);
};

TEST_F(FrontParentGate, EveryWayBackOpensNothingAndTheGameGoesOn) {
  const WayBack cases[] = {
      {"a wrong key", [](FrontParentGate& t) { t.tap(t.gateKey(t.wrongDigit())); }},
      {"a wrong key held", [](FrontParentGate& t) { t.holdFor(t.gateKey(t.wrongDigit()), 4); }},
      {"the close button", [](FrontParentGate& t) { t.tap(t.find("closeButton")); }},
      {"a tap beside the card",
       [](FrontParentGate& t) {
         t.world->events().pointerDown({-480, -360});
         t.frames(1);
         t.world->events().pointerUp({-480, -360});
         t.frames(1);
       }},
      {"the back key",
       [](FrontParentGate& t) {
         // The key counts as held until it is set back, and a held key brings up the title's exit
         // dialog. It is let go after one frame, and the loop below checks that the dialog did not
         // appear in place of the gate.
         t.world->events().setBackKey(true);
         t.frames(1);
         t.world->events().setBackKey(false);
         t.frames(1);
       }},
      {"the right key let go early",
       [](FrontParentGate& t) { t.holdFor(t.gateKey(t.gate()->answer()), 2.5); }},
      {"the right key slid off",
       [](FrontParentGate& t) {
         // The point is kept by value because the key goes away with the gate during the slide.
         // The pointer is down for 60 + 180 = 240 frames, or 4 s, longer than the 3 s a full hold
         // takes, so only leaving the key can explain that nothing opens.
         pz::Vec2 c = FrontParentGate::centre(t.gateKey(t.gate()->answer()));
         t.world->events().pointerDown(c);
         t.frames(60);
         t.world->events().pointerMove(c + pz::Vec2{200, 0});
         t.frames(180);
         t.world->events().pointerUp(c + pz::Vec2{200, 0});
         t.frames(1);
       }},
  };
  for (const WayBack& c : cases) {
    log.clear();
    ASSERT_NE(askByRating(), nullptr) << c.what;
    c.act(*this);
    EXPECT_EQ(gate(), nullptr) << c.what << ": the gate goes at once";
    // Four more seconds, longer than a full hold, so that an action which was merely delayed would
    // still be caught.
    frames(240);
    EXPECT_TRUE(only("url:").empty()) << c.what;
    EXPECT_TRUE(only("quit").empty()) << c.what;
    EXPECT_TRUE(title("mainPanel")->activeSelf()) << c.what << ": the title is where it was";
    EXPECT_FALSE(title("exitGame")->activeSelf()) << c.what << ": no exit dialog in its place";
    EXPECT_EQ(find("parentGate"), nullptr) << c.what;
  }
  // And the next grown-up still gets through.
  log.clear();
  askByRating();
  passGate();
  EXPECT_EQ(only("url:"), std::vector<std::string>{"url:rateUsUrl"});
}

TEST_F(FrontParentGate, AHoldLongAfterThePassAndRepeatedTapsOpenTheLinkOnce) {
  // A tap beside the card closes the gate, so the taps alternate: the first, third and fifth open
  // one, the second and fourth close it. An odd count is needed to end with a gate open.
  for (int i = 0; i < 5; ++i) tap(title("mainPanel/rateButton"));  // the later ones land on the gate's dim
  ASSERT_NE(gate(), nullptr);
  // Held for 8 s, well past the 3 s needed, so the pointer stays down after the gate has passed.
  // The link must still open only once.
  holdFor(gateKey(gate()->answer()), 8);
  frames(60);
  EXPECT_EQ(only("url:"), std::vector<std::string>{"url:rateUsUrl"});
}

TEST_F(FrontParentGate, ASecondAskWhileOneIsOpenIsIgnored) {
  int calls = 0;
  ASSERT_TRUE(ParentGate::ask(*world, [&] { ++calls; }));
  ParentGate* first = gate();
  // The second ask also returns true although its action is dropped. Adding 100 tells the two
  // actions apart: a final count of 1 means that only the first one ran.
  EXPECT_TRUE(ParentGate::ask(*world, [&] { calls += 100; }));
  EXPECT_EQ(gate(), first);
  passGate();
  EXPECT_EQ(calls, 1);
}

TEST_F(FrontParentGate, TheRingFillsWhileTheRightKeyIsHeld) {
  askByRating();
  pz::Node* key = gateKey(gate()->answer());
  pz::Image* ring = key->findChild("ring")->get<pz::Image>();
  EXPECT_FLOAT_EQ(ring->fillAmount, 0.f);
  world->events().pointerDown(centre(key));
  // One frame takes in the press and 90 more make 1.5 s, half of the 3 s hold, hence a fill near
  // 0.5. The pointer is never let go, so the gate is still open at the end.
  frames(91);
  EXPECT_NEAR(ring->fillAmount, 0.5f, 0.02f);
  EXPECT_NE(gate(), nullptr);
  EXPECT_TRUE(only("url:").empty());
}

TEST_F(FrontParentGate, OnTheExitDialogOnlyAPassQuits) {
  // Shown directly, without the back key, so no held key can bring the dialog back during the
  // test.
  title("exitGame")->setActive(true);
  tap(title("exitGame/yesButton"));
  ASSERT_NE(gate(), nullptr);
  tap(find("closeButton"));
  frames(60);
  EXPECT_TRUE(only("quit").empty());
  EXPECT_TRUE(title("exitGame")->activeSelf()) << "the dialog is where it was";
  tap(title("exitGame/yesButton"));
  passGate();
  EXPECT_EQ(only("quit"), std::vector<std::string>{"quit"});
}

TEST_F(FrontParentGate, ThePromotionPageWaitsForTheGate) {
  tap(find("moreGamesButton"));
  // A second of waiting with the gate open must not load the page; the title has to stay until the
  // pass.
  frames(60);
  EXPECT_NE(find("mainMenu"), nullptr);
  EXPECT_EQ(find("moreApps"), nullptr);
  passGate();
  frames(1);
  EXPECT_NE(find("moreApps"), nullptr);
  EXPECT_EQ(find("mainMenu"), nullptr);
}

// Child mode: from the settings file or from the flag for one run.
class FrontChildMode : public FrontParentGate, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // Either source is set before the base class boots the title, so child mode is already on when
    // the title starts. The forced switch is undone in the inherited `TearDown`.
    if (GetParam()) forceSwitch(kChildModeKey, true);
    else settings.setInt(kChildModeKey, 1);
    FrontParentGate::SetUp();
  }
};

TEST_P(FrontChildMode, TheTitleShowsNoWayOut) {
  for (const char* name : {"rateButton", "moreAppButton", "moreGamesButton"})
    EXPECT_FALSE(title(std::string("mainPanel/") + name)->activeSelf()) << name;
  EXPECT_TRUE(title("mainPanel/playButton")->activeSelf());
  EXPECT_TRUE(title("mainPanel/skipButton")->activeSelf());
}

TEST_P(FrontChildMode, NoWayOutOpensEvenWhenCalled) {
  for (const char* name : {"rateButton", "moreAppButton", "moreGamesButton"}) {
    // The buttons are hidden in this mode and cannot be tapped, so their handlers are called
    // directly: the refusal must lie behind the button and not only in its being hidden.
    pz::invokeBinding(title(std::string("mainPanel/") + name)->get<pz::Button>()->clickHandlers.at(0));
    EXPECT_EQ(gate(), nullptr) << name;
  }
  title("exitGame")->setActive(true);
  tap(title("exitGame/yesButton"));
  EXPECT_EQ(gate(), nullptr);
  // Asks for the rating link without any button, to show that this route is closed as well.
  AdsManager::instance()->RateUs();
  frames(240);
  EXPECT_TRUE(only("url:").empty());
  EXPECT_TRUE(only("quit").empty());
  EXPECT_NE(find("mainMenu"), nullptr);
}

TEST_P(FrontChildMode, TheBackKeyOnTheTitleDoesNothing) {
  world->events().setBackKey(true);
  frames(30);
  world->events().setBackKey(false);
  frames(1);
  EXPECT_FALSE(title("exitGame")->activeSelf());
  EXPECT_TRUE(only("scene:").empty());
}

TEST_P(FrontChildMode, TheLoadingScreenShowsNoTiles) {
  auto* load = world->addRoot(frontTemplates().instantiate("loading"));
  // The screen's controller starts in this frame, so the tiles are checked after it. The bar is
  // checked too: if the whole panel were hidden, the two checks on the tiles would pass for the
  // wrong reason.
  frames(1);
  EXPECT_FALSE(load->findChild("loadingPanel")->findChild("apps")->activeInHierarchy());
  EXPECT_FALSE(load->findChild("loadingPanel")->findChild("moreByUs")->activeInHierarchy());
  EXPECT_TRUE(load->findChild("loadingPanel")->findChild("bar")->activeInHierarchy())
      << "the bar still fills";
}

// Runs each child mode test twice, with false for the stored setting and true for the forced flag,
// and names the runs accordingly.
INSTANTIATE_TEST_SUITE_P(SettingOrFlag, FrontChildMode, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Flag" : "Setting"; });

// The gate is a family's choice. Until a grown-up turns it on, the title's
// ways out do what they always did: the link opens, the game quits, at once.
class ParentGateDefault : public FrontWorld {
 protected:
  void SetUp() override {
    // The other fixtures here meet the gate without setting this key, so it is set to 0
    // explicitly, before the boot.
    settings.values[kParentGateKey] = 0;
    boot(GameScene::MAINMENU);
    frames(2);
    log.clear();
  }
  pz::Node* title(const std::string& path) { return at("mainMenu", path); }
};

TEST_F(ParentGateDefault, WaysOutActAtOnceUntilAGrownUpAsksForTheGate) {
  tap(title("mainPanel/rateButton"));
  EXPECT_EQ(gate(), nullptr);
  EXPECT_EQ(only("url:"), std::vector<std::string>{"url:rateUsUrl"});
  title("exitGame")->setActive(true);
  tap(title("exitGame/yesButton"));
  EXPECT_EQ(gate(), nullptr);
  EXPECT_EQ(only("quit"), std::vector<std::string>{"quit"});

  title("exitGame")->setActive(false);
  // Changed while the title is running and without a new boot: the very next tap must meet the
  // gate, so the setting has to be read at the time of the tap.
  settings.values[kParentGateKey] = 1;  // the grown-ups' switch
  log.clear();
  tap(title("mainPanel/rateButton"));
  EXPECT_NE(gate(), nullptr) << "from now on the gate comes first";
  EXPECT_TRUE(only("url:").empty());
}

}  // namespace
}  // namespace fronttest
