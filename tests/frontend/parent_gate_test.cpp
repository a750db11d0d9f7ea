// The parent gate on the title: it names one key in a word, only a full hold
// of that key does what the way out promised, and every other move takes the
// gate away at once without doing it.
#include "frontend/parent_gate.h"

#include <set>

#include "front_world.h"
#include "frontend/main_panel.h"
#include "frontend/number_words.h"
#include "shell/child_mode.h"

namespace fronttest {
namespace {

// A test body belongs to a class derived from this one, and C++ lets it reach protected members
// only through its own type. The table's functions take a plain FrontParentGate&, so what they use
// has to be public.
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
  // Runs after every test, forced or not, so that a child mode forced by the flag cannot carry
  // over into the next test.
  void TearDown() override {
    releaseSwitch(kChildModeKey);
    FrontWorld::TearDown();
  }
  pz::Node* title(const std::string& path) { return at("mainMenu", path); }
  // Gives null when the tap opened no gate, so callers that go on to use the gate assert on it
  // first.
  ParentGate* askByRating() {
    tap(title("mainPanel/rateButton"));
    return gate();
  }

 public:
  // Returns the whole number on the first key without the answer tag, so despite the name it has
  // two digits. It is -1 when every key carries the tag.
  int wrongDigit() const {
    for (pz::Node* key : gate()->keys)
      if (key->tag() != ParentGate::kAnswerTag)
        return std::stoi(key->findChild("label")->get<pz::Text>()->text);
    return -1;
  }
};

// Works backwards from the sentence: it builds the question for each pair in the allowed range and
// compares it with the text on the gate. Every pair that matches must add up to the answer, so a
// sentence that could be read as two different sums fails.
TEST_F(FrontParentGate, TheSumInWordsHasOneAnswerAmongFour) {
  ParentGate* g = askByRating();
  ASSERT_NE(g, nullptr);
  // Read the two numbers back from the sentence.
  const std::string& asked = g->promptText->get<pz::Text>()->text;
  int found = 0;
  for (int a = ParentGate::kLeast; a <= ParentGate::kMost; ++a)
    for (int b = ParentGate::kLeast; b <= ParentGate::kMost; ++b)
      if (g->question(a, b) == asked) {
        ++found;
        EXPECT_EQ(a + b, g->answer());
        EXPECT_NE(a % 10, 0) << "no round ten";
        EXPECT_NE(b % 10, 0) << "no round ten";
      }
  EXPECT_GE(found, 1) << asked;
  EXPECT_EQ(asked.find_first_of("0123456789"), std::string::npos) << "the numbers are words: " << asked;
  // A number shown twice would collapse in the set, leave fewer than four entries and fail the
  // size check below.
  std::set<int> shown;
  int tagged = 0;
  for (pz::Node* key : g->keys) {
    ASSERT_TRUE(key->activeSelf());
    int value = std::stoi(key->findChild("label")->get<pz::Text>()->text);
    EXPECT_EQ(key->name(), "gateNumber" + std::to_string(value));
    EXPECT_GE(value, 10);
    EXPECT_LE(value, 99);
    shown.insert(value);
    if (key->tag() == ParentGate::kAnswerTag) {
      ++tagged;
      EXPECT_EQ(value, g->answer());
    }
  }
  EXPECT_EQ(shown.size(), 4u) << "four different answers";
  EXPECT_EQ(tagged, 1);
}

// The rows pick the irregular spots: German puts the unit before the ten, French counts 71 as
// sixty and eleven and drops the s of quatre-vingts in 81, and Spanish writes 22 as one word but
// 31 as three. The last two rows are the fallbacks: an unknown language gets English words, and
// 100 comes back as digits.
TEST(NumberWords, EachLanguageWritesItsNumbers) {
  struct Case {
    const char* lang;
    int n;
    const char* words;
  } cases[] = {
      {"en", 11, "eleven"},
      {"en", 47, "forty-seven"},
      {"en", 90, "ninety"},
      {"de", 21, "einundzwanzig"},
      {"de", 30, "dreißig"},
      {"de", 47, "siebenundvierzig"},
      {"de", 17, "siebzehn"},
      {"fr", 21, "vingt et un"},
      {"fr", 71, "soixante et onze"},
      {"fr", 77, "soixante-dix-sept"},
      {"fr", 80, "quatre-vingts"},
      {"fr", 81, "quatre-vingt-un"},
      {"fr", 91, "quatre-vingt-onze"},
      {"fr", 99, "quatre-vingt-dix-neuf"},
      {"es", 16, "dieciséis"},
      {"es", 22, "veintidós"},
      {"es", 31, "treinta y uno"},
      {"es", 98, "noventa y ocho"},
      {"xx", 12, "twelve"},
      {"en", 100, "100"},
  };
  for (const Case& c : cases) EXPECT_EQ(numberInWords(c.n, c.lang), c.words) << c.lang << " " << c.n;
}

// The numbers are drawn anew and may repeat, so four different values in twelve gates are enough.
// A key's name contains its number, so firstKeys changes with the number as well as with the
// place.
TEST_F(FrontParentGate, NumberAndPlacesChangeFromGateToGate) {
  // A child who watched a grown-up pass must not learn where to press.
  std::set<int> answers;
  std::set<std::string> firstKeys;
  for (int i = 0; i < 12; ++i) {
    ASSERT_NE(askByRating(), nullptr);
    answers.insert(gate()->answer());
    firstKeys.insert(gate()->keys[0]->name());
    tap(find("closeButton"));
    frames(7);
  }
  EXPECT_GE(answers.size(), 4u);
  EXPECT_GE(firstKeys.size(), 4u);
}

// act is a plain function pointer, so the lambdas in the table capture nothing and reach the world
// only through their argument.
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
         // There is no node to tap here, so the pointer is driven by hand. The frame between press
         // and release lets the world see each of them.
         t.world->events().pointerDown({-480, -360});
         t.frames(1);
         t.world->events().pointerUp({-480, -360});
         t.frames(1);
       }},
      {"the back key",
       [](FrontParentGate& t) {
         // The title answers the same key with its exit dialog, so the check in the loop below
         // also makes sure that one press does not close the gate and open the dialog.
         t.world->events().setBackKey(true);
         t.frames(1);
         t.world->events().setBackKey(false);
         t.frames(1);
       }},
      {"the right key let go early",
       [](FrontParentGate& t) { t.holdFor(t.gateKey(t.gate()->answer()), 2.5); }},
      {"the right key slid off",
       [](FrontParentGate& t) {
         // One second on the key and three beside it add up to more than a full hold, so this case
         // would pass the gate if time off the key still counted.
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
    // Four seconds is longer than a full hold, so an action that was merely delayed would show up
    // in the log by now.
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
  for (int i = 0; i < 5; ++i) tap(title("mainPanel/rateButton"));  // the later ones land on the gate's dim
  ASSERT_NE(gate(), nullptr);
  // Eight seconds would be enough for two full holds, yet the link may open only once.
  holdFor(gateKey(gate()->answer()), 8);
  frames(60);
  EXPECT_EQ(only("url:"), std::vector<std::string>{"url:rateUsUrl"});
}

// The second ask also returns true although its action is dropped, so true does not promise that
// the caller's own action will run. Adding 100 tells the two apart: had the second action run,
// calls would be at least 100.
TEST_F(FrontParentGate, ASecondAskWhileOneIsOpenIsIgnored) {
  int calls = 0;
  ASSERT_TRUE(ParentGate::ask(*world, [&] { ++calls; }));
  ParentGate* first = gate();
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
  // Half of a 180-frame hold is 90 frames, with one more for the press to be noticed. The
  // tolerance of 0.02 allows a slip of about three frames.
  frames(91);
  EXPECT_NEAR(ring->fillAmount, 0.5f, 0.02f);
  EXPECT_NE(gate(), nullptr);
  EXPECT_TRUE(only("url:").empty());
}

// Refuses first and passes second on the same dialog, which shows that a closed gate neither quits
// nor uses up the yes button.
TEST_F(FrontParentGate, OnTheExitDialogOnlyAPassQuits) {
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
  // The mode has to be set before the base class boots the title, because the title's buttons are
  // expected to be hidden from the start. The flag run leaves the stored setting alone, so each
  // source is tested by itself.
  void SetUp() override {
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

// Hidden buttons cannot be tapped, so their handlers are run directly. The call to RateUs goes
// past the buttons altogether, which shows that hiding them is not the only thing that keeps the
// link closed.
TEST_P(FrontChildMode, NoWayOutOpensEvenWhenCalled) {
  for (const char* name : {"rateButton", "moreAppButton", "moreGamesButton"}) {
    pz::invokeBinding(title(std::string("mainPanel/") + name)->get<pz::Button>()->clickHandlers.at(0));
    EXPECT_EQ(gate(), nullptr) << name;
  }
  title("exitGame")->setActive(true);
  tap(title("exitGame/yesButton"));
  EXPECT_EQ(gate(), nullptr);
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
  frames(1);
  // Looks at the whole chain of parents, so the tiles count as hidden whether they or a node above
  // them were switched off.
  EXPECT_FALSE(load->findChild("loadingPanel")->findChild("apps")->activeInHierarchy());
  EXPECT_FALSE(load->findChild("loadingPanel")->findChild("moreByUs")->activeInHierarchy());
  EXPECT_TRUE(load->findChild("loadingPanel")->findChild("bar")->activeInHierarchy())
      << "the bar still fills";
}

// Bool() runs each test twice, with false for the stored setting and true for the flag, and the
// lambda puts that source into the test's name.
INSTANTIATE_TEST_SUITE_P(SettingOrFlag, FrontChildMode, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Flag" : "Setting"; });

// On a fresh store the gate stands before the ways out; a grown-up's "off"
// (the setting, or the flag for one run) lets them act at once.
class ParentGateDefault : public FrontParentGate {
 protected:
  // The loop in the test releases the switch after each round; doing it here too covers a body
  // that ends early.
  void TearDown() override {
    releaseSwitch(kParentGateKey);
    FrontParentGate::TearDown();
  }

 public:
  using FrontWorld::settings;
  // Works only with the gate off, since an open gate would cover the yes button. Quitting is only
  // logged here, so the title is still there afterwards.
  void rateAndQuit() {
    tap(title("mainPanel/rateButton"));
    title("exitGame")->setActive(true);
    tap(title("exitGame/yesButton"));
  }
};

TEST_F(ParentGateDefault, AFreshStoreAsksFirstUntilAGrownUpSaysOtherwise) {
  // The key must be missing, not merely set to 1, or the test would say nothing about the default.
  ASSERT_FALSE(settings.has(kParentGateKey));
  tap(title("mainPanel/rateButton"));
  EXPECT_NE(gate(), nullptr) << "the gate comes first";
  tap(find("closeButton"));
  frames(2);
  EXPECT_TRUE(only("url:").empty());

  struct Off {
    const char* how;
    void (*set)(ParentGateDefault&);
  } offs[] = {
      {"the setting", [](ParentGateDefault& t) { t.settings.values[kParentGateKey] = 0; }},
      {"the flag for one run",
       [](ParentGateDefault& t) {
         // The stored setting asks for the gate while the flag turns it off, so this round
         // succeeds only if the flag wins.
         t.settings.values[kParentGateKey] = 1;
         forceSwitch(kParentGateKey, false);
       }},
  };
  for (const Off& off : offs) {
    off.set(*this);
    log.clear();
    rateAndQuit();
    EXPECT_EQ(gate(), nullptr) << off.how;
    EXPECT_EQ(only("url:"), std::vector<std::string>{"url:rateUsUrl"}) << off.how;
    EXPECT_EQ(only("quit"), std::vector<std::string>{"quit"}) << off.how;
    // The dialog and the forced switch would otherwise last into the next round, where the dialog
    // could cover the rate button.
    title("exitGame")->setActive(false);
    releaseSwitch(kParentGateKey);
  }
}

}  // namespace
}  // namespace fronttest
