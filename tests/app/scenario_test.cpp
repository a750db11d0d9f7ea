// The scenario runner over a hand-built world: commands, timing, pointer
// input through the event system, expectations, exit codes and messages.
#include "app/scenario.h"
#include "support/mem_prefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <utility>

#include "app/scenario_host.h"
#include "test_world.h"

namespace pz::app {
namespace {

using testing::Follow;
using testing::Kitchen;
using testing::TestWorld;
using testing::Touches;

// Stands in for the real app behind the runner: it owns no world, only borrows one, counts the
// frames the runner asks for and records requests so that a test can check them afterwards. Every
// answer the runner gets about scene, history and quitting comes from the public fields below,
// which tests set directly.
class FakeHost : public ScenarioHost {
 public:
  explicit FakeHost(World& w) : w_(w) {}
  World& world() override { return w_; }
  // One frame. The world ticks first, then the queued events go out, then the quit condition is
  // checked against the new frame number, so a quit set for frame 10 shows after the tenth call
  // and not before it.
  void advance() override {
    w_.tick();
    // The exchange empties the queue before anything is emitted, so an event is reported once, and
    // one queued while observers run waits for the following frame.
    for (auto& o : std::exchange(emitNext, {})) w_.services().observers.emit(o);
    ++advanced;
    if (quitAtFrame >= 0 && w_.frame() >= quitAtFrame) quit = true;
  }
  bool quitRequested() const override { return quit; }
  std::string sceneName() override { return scene; }
  int historySize() override { return history; }
  // An empty string means success; any other text is the reason for refusal, which the runner
  // turns into exit code 2. Only NOWHERE is refused here, and a refused name leaves scene and
  // history as they were.
  std::string gotoScene(const std::string& s) override {
    if (s == "NOWHERE") return "no screen named 'NOWHERE'";
    scene = s;
    ++history;
    return {};
  }
  std::string shot(const std::string& name) override {
    shots.push_back(name);
    return {};
  }
  std::vector<Observed> emitNext;  // reported during the next frame
  int advanced = 0;
  // Negative means the host does not quit by itself.
  int64_t quitAtFrame = -1;
  bool quit = false;
  std::string scene = "MAINMENU";
  int history = 1;
  std::vector<std::string> shots;

 private:
  World& w_;
};

// Gives each test a fresh world, a host over it and a Kitchen component that counts button clicks.
class Scenario : public ::testing::Test {
 protected:
  // Must stay declared before the host: members are built in this order and destroyed in reverse,
  // so the world exists for as long as the host refers to it.
  TestWorld t;
  FakeHost host{t.world};
  Kitchen* kitchen = nullptr;
  void SetUp() override { kitchen = t.add("controller")->add<Kitchen>(); }
  // Each call makes a new runner over the same host and world, so frames, node states and host
  // counters carry on from one call to the next. The name test.txt is what error messages put
  // before the line number, as in "test.txt:2:".
  ScenarioResult run(const std::string& text) {
    ScenarioRunner r(host);
    return r.run(parseScript(text, "test.txt", ""));
  }
  // Only queues the event. It is reported by the next advance(), so a script must run at least one
  // frame before it can expect it.
  void emit(Observed::Kind k, std::string text) { host.emitNext.push_back({k, std::move(text), {}, 0, 0.f}); }
};

TEST_F(Scenario, TimeAdvancesOnlyThroughFramesAndRoundsSecondsToFrames) {
  // At 60 frames a second 0.5 s is 30 frames, while 0.008 s is 0.48 of a frame and rounds down to
  // none. With the three explicit frames that makes 33.
  ASSERT_EQ(run("wait 0.5\nframes 3\nwait 0.008\nwait 0\nexpect scene MAINMENU\n").code, 0);
  EXPECT_EQ(host.advanced, 30 + 3 + 0);
  EXPECT_EQ(t.world.frame(), 33);
}

TEST_F(Scenario, TapClicksAButtonThroughTheEventSystem) {
  t.button("nextButton", {200, -100}, &kitchen->node());
  ScenarioResult r = run("tap nextButton\n");
  ASSERT_EQ(r.code, 0) << r.message;
  EXPECT_EQ(kitchen->clicks, 1);
  EXPECT_EQ(kitchen->lastClicked, "nextButton");
  EXPECT_EQ(host.advanced, 2) << "down, and one frame later up";
}

TEST_F(Scenario, TapFindsTheShowingButtonAmongSameNamedOnes) {
  // Added before the showing button, so a lookup that simply took the first node of that name
  // would land on the inactive one and click nothing.
  Node* hidden = t.button("skipButton", {-200, 0}, &kitchen->node());
  hidden->setActive(false);
  t.button("skipButton", {200, 0}, &kitchen->node());
  ASSERT_EQ(run("tap skipButton\n").code, 0);
  EXPECT_EQ(kitchen->clicks, 1);
}

TEST_F(Scenario, PointerCommandOnAnInactiveNodeIsAScriptError) {
  Node* b = t.button("nextButton", {0, 0}, &kitchen->node());
  kitchen->sieve = b;
  b->setActive(false);
  ScenarioResult r = run("wait 1\ntap AppTestKitchen.sieve\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.message.find("test.txt:2: tap AppTestKitchen.sieve: "), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("is not active"), std::string::npos) << r.message;
  EXPECT_EQ(kitchen->clicks, 0);
  // A bare name is looked up among active nodes only, so the same button now counts as not found
  // and gets a different message.
  ScenarioResult byName = run("tap nextButton\n");
  EXPECT_EQ(byName.code, 2);
  EXPECT_NE(byName.message.find("no active node named 'nextButton'"), std::string::npos) << byName.message;
}

TEST_F(Scenario, ScriptErrorsAreFoundBeforeTheFirstFrame) {
  // Each script must be refused with a message containing the given text. The two huge waits fail
  // differently if unchecked: 1e19 s is 6e20 frames, more than a 64-bit integer holds, while 1e17
  // s is 6e18 frames, which fits but would practically never end.
  struct Case {
    const char* script;
    const char* mentions;
  } cases[] = {
      {"wait 1\njump high\n", "test.txt:2: jump high: unknown command 'jump'"},
      {"wait soon\n", "a time in seconds must be a number"},
      {"wait -1\n", "cannot be negative"},
      {"frames 2.5\n", "whole number"},
      {"tap\n", "wants one node"},
      {"tap a b\n", "wants one node"},
      {"drag knife onto dough\n", "drag NODE to TARGET"},
      {"drag knife by 10\n", "drag NODE to TARGET"},
      {"rub knife on onion 0\n", "at least 1"},
      {"key home\n", "only the back key"},
      {"set pref doughButton one\n", "must be a number, not 'one'"},
      {"set pref doughButton 1.5\n", "whole number"},
      {"expect\n", "something to expect"},
      {"expect colour knob red\n", "cannot expect 'colour'"},
      {"expect position knob 1\n", "expect position NODE X Y [TOL]"},
      {"expect no url x\n", "expect no url x: wants no arguments"},
      {"tap \"x//y\"\n", "an empty step"},
      {"monkey many\n", "must be a number"},
      {"monkey 10 1.5\n", "whole number"},
      // Sizes and times past any real script: overflowing to nothing or running for ever.
      {"monkey 2147483647\n", "an event count of at most 100000"},
      {"wait 1e19\n", "at most 3600 seconds"},
      {"wait 1e17\n", "at most 3600 seconds"},
      {"hold knob 1e308\n", "at most 3600 seconds"},
      {"hold-key back 1e308\n", "at most 3600 seconds"},
      {"frames 2147483647\n", "a frame count of at most 1000000"},
      {"rub knife on onion 2147483647\n", "a contact count of at most 10000"},
      {"shot /tmp/escape\n", "a file name inside the screenshots folder"},
      {"shot ../escape\n", "a file name inside the screenshots folder"},
      {"shot ..\n", "a file name inside the screenshots folder"},
  };
  for (auto& c : cases) {
    // Reset for each case, so that one script that wrongly ran frames does not make all the later
    // cases fail as well.
    host.advanced = 0;
    ScenarioResult r = run(c.script);
    EXPECT_EQ(r.code, 2) << c.script;
    EXPECT_NE(r.message.find(c.mentions), std::string::npos) << c.script << " -> " << r.message;
    EXPECT_EQ(host.advanced, 0) << c.script;
  }
}

TEST_F(Scenario, FailedExpectationsAreExitOneAndSayWhatWasFound) {
  Node* knob = t.add("knob");
  auto* img = knob->add<Image>();
  img->fillAmount = 0.25f;
  img->color.a = 128;
  knob->add<Animator>()->state = "happy";
  knob->add<Button>()->interactable = false;
  knob->setLocalScale({2, 2, 1});
  t.add("hidden")->setActive(false);
  // Code 1 means the question could be answered and the answer was not the expected one; code 2
  // means it could not be asked, as with an unknown class, a node that does not exist or a fill on
  // a node without an image.
  struct Case {
    const char* script;
    int code;
    const char* mentions;
  } cases[] = {
      {"expect scene LEVEL0\n", 1, "the running screen is MAINMENU"},
      {"expect history 3\n", 1, "holds 1 entries"},
      {"expect active hidden\n", 1, "is inactive"},
      {"expect inactive knob\n", 1, "is active"},
      {"expect missing knob\n", 1, "exists"},
      {"expect missing NoSuchClass.x\n", 2, "no class"},
      {"expect fill knob 0.3\n", 1, "has fill 0.25"},
      {"expect alpha knob 126\n", 1, "has alpha 128"},
      {"expect image-off knob\n", 1, "image is enabled"},
      {"expect state knob sad\n", 1, "last played 'happy'"},
      {"expect interactable knob\n", 1, "not interactable"},
      {"expect scale knob 1\n", 1, "has scale 2"},
      {"expect fill controller 1\n", 2, "has no image"},
      {"expect active nothing\n", 2, "no node named 'nothing'"},
  };
  for (auto& c : cases) {
    ScenarioResult r = run(c.script);
    EXPECT_EQ(r.code, c.code) << c.script << " -> " << r.message;
    EXPECT_NE(r.message.find(c.mentions), std::string::npos) << c.script << " -> " << r.message;
  }
  // The same knob from the passing side, at values slightly off the real ones: fill 0.2505 for
  // 0.25, alpha 127 for 128 and scale 2.0005 for 2 are all accepted, where alpha 126 above is not.
  ScenarioResult ok =
      run("expect fill knob 0.2505\nexpect alpha knob 127\nexpect image-on knob\nexpect state knob happy\n"
          "expect not-interactable knob\nexpect scale knob 2.0005\nexpect inactive hidden\nexpect missing "
          "nothing\n"
          "expect active knob\nexpect history 1\n");
  EXPECT_EQ(ok.code, 0) << ok.message;
}

TEST_F(Scenario, PositionUsesWorldUnitsAndTheTolerance) {
  t.add("pin", {76.8f, -153.6f});  // canvas units: world (1, -2)
  EXPECT_EQ(run("expect position pin 1 -2\n").code, 0);
  // Off by 0.05 world units: too far for the default tolerance, but within the 0.1 given on the
  // next line.
  EXPECT_EQ(run("expect position pin 1.05 -2\n").code, 1);
  EXPECT_EQ(run("expect position pin 1.05 -2 0.1\n").code, 0);
}

TEST_F(Scenario, ObservedEventsAreReadSinceThePreviousExpectationOfTheirKind) {
  t.services.links = {{"rateUsUrl", "https://example.org/rate"}};
  // One event of each kind, all reported in the script's single frame. Reading the sounds must not
  // use up the ad, the URL or the log line, and each is still found when its turn comes. The URL
  // is matched through its link name, the log line by a part of its text.
  emit(Observed::Sound, "PlayClickSound");
  emit(Observed::Ad, "ShowInterstitial");
  emit(Observed::Url, "https://example.org/rate");
  emit(Observed::Log, "network 1: interstitial not ready");
  ScenarioResult r =
      run("frames 1\n"
          "expect no sound PlayBurnSound\n"  // consumes the click
          "expect no sound PlayClickSound\n"
          "expect ad ShowInterstitial\n"
          "expect url rateUsUrl\n"
          "expect log \"not ready\"\n");
  EXPECT_EQ(r.code, 0) << r.message;

  emit(Observed::Url, "https://example.org/other");
  EXPECT_EQ(run("frames 1\nexpect url https://example.org/other\n").code, 0) << "a literal URL matches too";
  // The click was reported during the first script, so this new run has no sounds to show and must
  // say so.
  ScenarioResult none = run("expect sound PlayClickSound\n");
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.message.find("sounds played: nothing"), std::string::npos) << none.message;
  emit(Observed::Ad, "ShowRewardedVideo");
  ScenarioResult wrongAd = run("frames 1\nexpect no ad ShowRewardedVideo\n");
  EXPECT_EQ(wrongAd.code, 1);
  EXPECT_NE(wrongAd.message.find("ShowRewardedVideo"), std::string::npos);
}

TEST_F(Scenario, GameQuittingBeforeTheEndIsSuccess) {
  // The wait asks for 60 frames but the host quits after 10. The expectation behind it would fail,
  // so code 0 also proves that the rest of the script was skipped.
  host.quitAtFrame = 10;
  ScenarioResult r = run("wait 1\nexpect scene LEVEL5\n");
  EXPECT_EQ(r.code, 0) << r.message;
  EXPECT_NE(r.message.find("quit by itself"), std::string::npos);
  EXPECT_EQ(host.advanced, 10);
}

TEST_F(Scenario, QuitEndsTheRunThere) {
  // Here the script stops itself, the host's own quit flag staying false; the last line would give
  // code 1 if it were still reached.
  ScenarioResult r = run("frames 2\nquit\nexpect scene LEVEL5\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(host.advanced, 2);
}

TEST_F(Scenario, GotoShotAndSetPrefReachTheHost) {
  pztest::MemPrefs prefs;
  t.services.prefs = &prefs;
  // The history starts at 1 and the one goto makes it 2.
  ScenarioResult r =
      run("set pref doughButton 1\ngoto LEVEL1\nexpect scene LEVEL1\nexpect history 2\nshot one\n");
  EXPECT_EQ(r.code, 0) << r.message;
  EXPECT_EQ(prefs.getInt("doughButton", 0), 1);
  EXPECT_EQ(host.shots, std::vector<std::string>{"one"});
  EXPECT_EQ(run("goto NOWHERE\n").code, 2);
}

TEST_F(Scenario, BackKeyIsDownForOneFrameThenUp) {
  // Adds up two booleans per frame: downs counts the frames on which the key went down, held those
  // on which it was down at all.
  struct BackWatch : ComponentOf<BackWatch> {
    int downs = 0, held = 0;
    void update() override {
      downs += world().events().backWentDown();
      held += world().events().backHeld();
    }
  };
  static const Register<BackWatch> reg("AppTestBackWatch");
  auto* w = t.add("watch")->add<BackWatch>();
  ASSERT_EQ(run("key back\nframes 2\nhold-key back 0.5\nframes 2\n").code, 0);
  EXPECT_EQ(w->downs, 2);
  // One frame from the plain key press and 30 from half a second of holding. The idle frames after
  // each command would raise this count if the key were not released.
  EXPECT_EQ(w->held, 1 + 30);
}

TEST_F(Scenario, DragMovesATooledNodeToTheTargetCentre) {
  Node* tool = t.add("knife", {-300, 0}, {80, 80});
  tool->add<Image>();
  tool->add<Follow>();
  t.add("dough", {200, 100}, {150, 150});
  ASSERT_EQ(run("drag knife to dough 0.25\n").code, 0);
  Vec3 w = tool->worldPosition();
  EXPECT_NEAR(w.x * kCanvasPerWorld, 200, 0.5);
  EXPECT_NEAR(w.y * kCanvasPerWorld, 100, 0.5);
  // One frame to press, 15 for the quarter second of movement and one to release.
  EXPECT_EQ(host.advanced, 1 + 15 + 1);
  // Relative to where the first drag left the knife, in canvas units: (200, 100) becomes (150,
  // 120).
  ASSERT_EQ(run("drag knife by -50 20\n").code, 0);
  EXPECT_NEAR(tool->worldPosition().x * kCanvasPerWorld, 150, 0.5);
  EXPECT_NEAR(tool->worldPosition().y * kCanvasPerWorld, 120, 0.5);
}

// Adds a tool that can be dragged and a target that counts contacts. The tool's box is 60 across
// and the onion's 120, so along one axis they part once their centres are more than 30 + 60 = 90
// apart.
class Rub : public Scenario {
 protected:
  Node* tool = nullptr;
  Node* onion = nullptr;
  void SetUp() override {
    Scenario::SetUp();
    tool = t.add("knife", {-300, 0}, {60, 60});
    tool->add<Image>();
    tool->add<Follow>();
    auto* rb = tool->add<RigidBody2D>();
    // Without this the knife would fall during the scripts' opening wait and no longer start from
    // (-300, 0).
    rb->gravityScale = 0;
    auto* box = tool->add<BoxCollider2D>();
    box->size = {60, 60};
    box->isTrigger = true;
    onion = t.add("onion", {100, 50}, {120, 120});
    onion->setTag("onion");
    onion->add<BoxCollider2D>()->size = {120, 120};
    onion->add<Touches>();
  }
};

TEST_F(Rub, BeginsExactlyTheAskedContactsAndEndsOffTheTarget) {
  ScenarioResult r = run("wait 2\nrub knife on onion 4\n");
  ASSERT_EQ(r.code, 0) << r.message;
  // A contact begins again only after the boxes have parted, so four begins mean the tool really
  // left the onion between strokes.
  EXPECT_EQ(onion->get<Touches>()->count, 4);
  EXPECT_FALSE(t.world.physics().overlapping(*tool, *onion));
  EXPECT_FALSE(t.world.events().pointerIsDown());
}

TEST_F(Rub, MovesTowardsWhereTheToolStarted) {
  ASSERT_EQ(run("wait 2\nrub knife on onion 1\n").code, 0);
  Vec3 w = tool->worldPosition();
  float x = w.x * kCanvasPerWorld, y = w.y * kCanvasPerWorld;
  // Out from the onion's centre along the line back to (-300, 0), just past the edges.
  EXPECT_LT(x, 100 - 80);
  // The edges part 90 from the onion's centre, at about x = 10. The two bounds, -40 and 20, ask
  // for a tool that has just cleared the onion without going all the way back to its start.
  EXPECT_GT(x, 100 - 140);
  // The slope from the onion back to the start is -50 / -400 = 0.125, and the tool must stand on
  // that line.
  EXPECT_NEAR((y - 50) / (x - 100), (0 - 50) / (-300.f - 100), 0.02);
}

TEST_F(Rub, FollowsTheNextUsablePieceWhenTheFirstIsUsedUp) {
  // Turns off its own collider at the first touch, so each piece can give one contact and no more.
  // Two contacts on the tag therefore need both pieces.
  struct CutOnce : ComponentOf<CutOnce> {
    void onContactBegin(Node&) override { node().get<BoxCollider2D>()->setEnabled(false); }
  };
  static const Register<CutOnce> reg("AppTestCutOnce");
  onion->add<CutOnce>();
  // Placed 300 below the first piece, too far for the knife to touch both at once, so the second
  // contact shows that the rub moved on to it.
  Node* second = t.add("onion2", {100, -250}, {120, 120});
  second->setTag("onion");
  second->add<BoxCollider2D>()->size = {120, 120};
  second->add<CutOnce>();
  second->add<Touches>();
  ScenarioResult r = run("wait 2\nrub knife on tag:onion 2\n");
  EXPECT_EQ(r.code, 0) << r.message;
  EXPECT_EQ(onion->get<Touches>()->count, 1);
  EXPECT_EQ(second->get<Touches>()->count, 1);
}

TEST_F(Rub, FewerContactsThanAskedIsAnErrorThatCounts) {
  struct CutOnce : ComponentOf<CutOnce> {
    void onContactBegin(Node&) override { node().get<BoxCollider2D>()->setEnabled(false); }
  };
  static const Register<CutOnce> reg("AppTestCutOnceToo");
  onion->add<CutOnce>();
  // Only one piece carries the tag and it is used up by the first touch, so the second contact can
  // never begin. The rub has to give up, report how far it got and still let go of the pointer.
  ScenarioResult r = run("wait 2\nrub knife on tag:onion 3\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.message.find("1 of 3 contacts began"), std::string::npos) << r.message;
  EXPECT_FALSE(t.world.events().pointerIsDown()) << "the pointer is released even then";
}

TEST_F(Scenario, DumpWritesTheTreeWithTheContractKeys) {
  Node* knob = t.add("knob");
  knob->setTag("dial");
  knob->add<Image>()->fillAmount = 0.5f;
  // An inactive child, to check that the dump goes below the roots and does not leave hidden nodes
  // out.
  t.add("inner", {}, {}, knob)->setActive(false);
  t.add("caption")->add<Text>()->text = "Let's make pizza \xff!";  // a stray byte must not stop the dump
  // The process number keeps test processes running side by side from writing to the same file.
  std::string path = ::testing::TempDir() + "pz_dump_test_" + std::to_string(::getpid()) + ".json";
  ASSERT_EQ(run("dump " + path + "\n").code, 0);
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string j = ss.str();
  // Plain substring checks: they prove that a key or value appears somewhere, not on which node.
  // The caption is searched only up to the stray byte, leaving open what the dump writes in its
  // place.
  for (const char* key :
       {"\"name\"", "\"tag\"", "\"active\"", "\"activeInHierarchy\"", "\"world\"", "\"localPosition\"",
        "\"localScale\"", "\"localRotation\"", "\"image\"", "\"fill\"", "\"color\"", "\"enabled\"",
        "\"children\"", "\"dial\"", "\"inner\"", "\"text\": \"Let's make pizza"})
    EXPECT_NE(j.find(key), std::string::npos) << key;
  EXPECT_EQ(j.front(), '[');
  std::remove(path.c_str());
}

TEST_F(Scenario, MonkeyIsRepeatableAndLeavesThePointerUp) {
  Node* b = t.button("big", {0, 0}, &kitchen->node());
  // Covers the whole 4:3 canvas, so that random presses are bound to hit it.
  b->sizeDelta = {1024, 768};
  ASSERT_EQ(run("monkey 40 7\n").code, 0);
  int first = kitchen->clicks;
  int64_t frames = t.world.frame();
  // Two runs with no clicks at all would also compare equal below, so the first must have produced
  // some.
  EXPECT_GT(first, 0);
  EXPECT_FALSE(t.world.events().pointerIsDown());
  kitchen->clicks = 0;
  // The same count and seed again, in the world the first run left behind. Both clicks and frames
  // must repeat, hence exactly twice the frame number in the end.
  ASSERT_EQ(run("monkey 40 7\n").code, 0);
  EXPECT_EQ(kitchen->clicks, first);
  EXPECT_EQ(t.world.frame(), 2 * frames);
}

}  // namespace
}  // namespace pz::app
