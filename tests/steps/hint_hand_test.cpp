// The hint hand: it acts the move out from the tool to the target carrying a
// see-through copy of the tool, hides while the child holds the tool, comes
// back after five seconds without progress (two for a tool just come up),
// rests after three rounds until the child acts or twenty quiet seconds
// bring it back once, and on the oven points at the switch only while it
// can be used.
#include "steps/hint_hand.h"

#include "../pizza/pizza_screen.h"
#include "platform/node.h"
#include "screen_play.h"
#include "step_world.h"

namespace {

using pz::Vec2;

// A tool the child can drag: it answers drags while enabled.
class HintTestTool : public pz::ComponentOf<HintTestTool> {
 public:
  // Tied to the enabled flag, so a test can make the tool unusable while its node stays active and
  // in its place.
  bool handlesDrag() const override { return enabled(); }
};
const pz::Register<HintTestTool> registerTool("HintTestTool");

// ---------------------------------------------------------------- the acting

struct PoseCase {
  const char* label;
  HintMove move;
  float t;       // seconds into the loop
  Vec2 at;       // where the fingertip is
  float alpha;   // -1: not checked
  bool pressed;  // squashed onto what it holds
};
// GoogleTest calls this to print a parameter; without it a failure would show the struct's raw
// bytes.
void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.label; }

// kReady is the place just below the target where a press or tap waits: kTo lowered by the lift, 2
// - 0.6 = 1.4. The 0.6 is written out here because kLift is only declared on the next line, so the
// two have to change together.
constexpr Vec2 kFrom{3, -1}, kTo{-1, 2}, kRub{0.5f, 0}, kReady{-1, 2 - 0.6f};
constexpr float kLift = 0.6f;

class HintPose : public ::testing::TestWithParam<PoseCase> {};

TEST_P(HintPose, IsWhereTheMoveIsAtThatMoment) {
  const PoseCase& c = GetParam();
  hint::Pose p = hint::pose(c.move, c.t, kFrom, kTo, kRub, kLift);
  EXPECT_NEAR(p.at.x, c.at.x, 1e-3f);
  EXPECT_NEAR(p.at.y, c.at.y, 1e-3f);
  if (c.alpha >= 0) {
    EXPECT_NEAR(p.alpha, c.alpha, 1e-3f);
  }
  // Compares two truths, so it fails both for a hand that should be pressed and is not, and for
  // one that is squashed when it should be free. A squash under 0.95 counts as pressed.
  EXPECT_EQ(p.squash < 0.95f, c.pressed);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, HintPose,
    ::testing::Values(
        PoseCase{"DragStartsUnseenOnTheTool", HintMove::Drag, 0, kFrom, 0, false},
        PoseCase{"DragShowsOnTheToolAMomentBeforeItGrabs", HintMove::Drag, 0.7f, kFrom, 1, false},
        PoseCase{"DragGrabsTheTool", HintMove::Drag, 1.05f, kFrom, 1, true},
        PoseCase{"DragIsHalfWayAtMidTravel", HintMove::Drag, 1.5f, (kFrom + kTo) * 0.5f, 1, true},
        PoseCase{"DragArrivesOnTheTarget", HintMove::Drag, 1.95f, kTo, 1, true},
        PoseCase{"DragLetsGoOnTheTarget", HintMove::Drag, 2.25f, kTo, -1, false},
        PoseCase{"DragLoopsBackToTheTool", HintMove::Drag, hint::period(HintMove::Drag), kFrom, 0, false},
        PoseCase{"RubArrivesOnTheTarget", HintMove::Rub, 1.95f, kTo, 1, true},
        PoseCase{"RubGoesToOneSide", HintMove::Rub, 1.95f + 0.125f, kTo + kRub, 1, true},
        PoseCase{"RubGoesToTheOtherSide", HintMove::Rub, 1.95f + 0.375f, kTo - kRub, 1, true},
        PoseCase{"RubKeepsRubbingOnItsThirdPass", HintMove::Rub, 1.95f + 1.0f + 0.125f, kTo + kRub, 1, true},
        PoseCase{"PressReachesUpFromBelow", HintMove::Press, 0.2f, kReady, -1, false},
        PoseCase{"PressWaitsBelowAMomentBeforeItReaches", HintMove::Press, 0.7f, kReady, 1, false},
        // Half way up it is not pressed yet: a finger that moves while pressed reads as a drag.
        PoseCase{"PressSquashesOnlyOnceOnTheTool", HintMove::Press, 1.2f, (kReady + kTo) * 0.5f, 1, false},
        PoseCase{"PressHoldsDownOnTheTool", HintMove::Press, 1.75f, kTo, 1, true},
        PoseCase{"TapComesDownOnTheTool", HintMove::Tap, 1.35f, kTo, 1, true},
        PoseCase{"TapStaysDownAMomentOnItsFirstTap", HintMove::Tap, 1.35f + 0.25f, kTo, 1, true},
        PoseCase{"TapLiftsBetweenItsTaps", HintMove::Tap, 1.35f + 0.375f, kReady, 1, false},
        PoseCase{"TapIsDownAgainForItsNextTap", HintMove::Tap, 1.35f + 0.45f, kTo, 1, true}),
    [](const auto& info) { return std::string(info.param.label); });

// A dragging hand lets go on the target before it fades, so that the real
// tool is the one to take; a rubbing hand keeps its tool until it has faded,
// so it never stays on the target with nothing in it.
TEST(HintHold, ARubHoldsItsToolUntilTheHandHasFadedAndADragLetsGoFirst) {
  const float rubbed = 1.95f + 1.5f, gone = rubbed + 0.25f + 0.3f;
  for (float t = 1.95f; t < gone; t += 0.05f) {
    hint::Pose p = hint::pose(HintMove::Rub, t, kFrom, kTo, kRub, kLift);
    SCOPED_TRACE(t);
    EXPECT_NEAR(p.held, 1, 1e-3f);
    EXPECT_LT((p.at - kTo).length(), kRub.length() + 1e-3f) << "on the target";
  }
  EXPECT_NEAR(hint::pose(HintMove::Rub, gone, kFrom, kTo, kRub, kLift).alpha, 0, 1e-3f);
  hint::Pose d = hint::pose(HintMove::Drag, 2.25f, kFrom, kTo, kRub, kLift);
  EXPECT_LT(d.held, 0.5f);
  EXPECT_GT(d.alpha, 0.5f) << "the hand still shows when the drag's tool is let go";
}

// ---------------------------------------------------------- on a small screen

class HintScreen : public steptest::StepWorld {
 public:  // the table's events below act on it
  using StepWorld::frames;
  using StepWorld::seconds;
  using StepWorld::world;
  // These point into the node tree built in SetUp, which owns the nodes; the fixture never deletes
  // them.
  pz::Node* panel = nullptr;
  pz::Node* tool = nullptr;
  pz::Node* tool2 = nullptr;
  pz::Node* target = nullptr;
  pz::Node* hand = nullptr;
  pz::Node* stop = nullptr;
  HintHand* hint = nullptr;

  void SetUp() override {
    StepWorld::SetUp();
    auto root = std::make_unique<pz::Node>("screen");
    pz::Node* r = screen(std::move(root));
    panel = child(r, "panel", {0, 0}, {1024, 768});
    tool = child(panel, "tool", {300, -100}, {120, 120});
    tool->add<pz::Image>()->sprite = "test/flour_bag.svg";
    tool->add<HintTestTool>();
    tool2 = child(panel, "tool2", {-300, -100}, {120, 120});
    tool2->add<pz::Image>();
    tool2->add<HintTestTool>();
    target = child(panel, "target", {-100, 150}, {200, 100});
    target->add<pz::BoxCollider2D>();
    hand = child(panel, "hand", {0, 0}, {104, 117});
    hand->add<pz::Image>()->raycastTarget = false;
    stop = child(panel, "stop");
    stop->setActive(false);
    hint = panel->add<HintHand>();
    hint->hand = hand;
    hint->tools = {tool, tool2};
    hint->targets = {target};
    hint->unless = {stop};
    frames(1);
  }
  Vec2 at(pz::Node* n) const { return n->worldPosition().xy(); }
  /// The hand can be seen: shown, and not clear.
  bool seen() const { return hand->activeInHierarchy() && hand->get<pz::Image>()->color.a > 0; }
  float toTarget() const { return (at(hand) - at(target)).length(); }
  /// The game hides the hand, as a tool's drag does; then `s` seconds pass.
  void hiddenFor(double s) {
    hand->setActive(false);
    seconds(s);
  }
  void pressTool() {
    world->events().pointerDown(at(tool) * pz::kCanvasPerWorld);
    frames(1);
  }
  void releasePointer() {
    world->events().pointerUp(at(tool) * pz::kCanvasPerWorld);
    frames(1);
  }
};

TEST_F(HintScreen, TheHandTravelsFromTheToolToTheTarget) {
  EXPECT_LT((at(hand) - at(tool)).length(), 0.05f) << "it starts on the tool";
  seconds(hint::kFirstLook);
  EXPECT_LT((at(hand) - at(tool)).length(), 0.05f) << "and stays a moment longer on its first round";
  float last = toTarget();
  EXPECT_GT(last, 4.f);
  for (int i = 0; i < 10; ++i) {  // the whole travel, a few looks at it
    seconds(0.2);
    EXPECT_LE(toTarget(), last + 1e-4f) << "look " << i;
    last = toTarget();
  }
  seconds(0.4);
  EXPECT_LT(toTarget(), 0.05f) << "and it lets go on the target";
  EXPECT_TRUE(hand->activeSelf());
}

TEST_F(HintScreen, ItFollowsTheToolThatCanBeUsedNow) {
  // Only the component is switched off; the node stays active and visible, so it is the ability to
  // be dragged that decides.
  tool->get<HintTestTool>()->setEnabled(false);
  frames(1);
  EXPECT_EQ(hint->tool(), tool2);
  EXPECT_LT((at(hand) - at(tool2)).length(), 0.05f) << "the act starts again from the new tool";
}

// What restarts the wait of a hidden hand: it is back five seconds after it.
struct ComeBackCase {
  const char* label;
  double eventAt;  // seconds after hiding
  // A plain function pointer, which lambdas without captures convert to. The running fixture
  // therefore comes in as the argument, and the helpers it calls have to be public.
  void (*event)(HintScreen&);
};
void PrintTo(const ComeBackCase& c, std::ostream* os) { *os << c.label; }

// The parameter comes in through WithParamInterface because HintScreen already is a test class;
// TestWithParam would bring in a second Test base.
class HintComesBack : public HintScreen, public ::testing::WithParamInterface<ComeBackCase> {};

TEST_P(HintComesBack, FiveSecondsAfterTheLastProgress) {
  const ComeBackCase& c = GetParam();
  hand->setActive(false);
  seconds(c.eventAt);
  c.event(*this);
  // The wait is counted from the end of the event, not from the hiding. With an event at 3 s the
  // hand must still be away at 7.9 s, although without a restart it would have been back at 5 s.
  seconds(4.9);
  EXPECT_FALSE(hand->activeSelf()) << "not yet";
  seconds(0.2);
  EXPECT_TRUE(hand->activeSelf()) << "back";
  frames(1);
  // Wider than the usual 0.05, because the act may already have been running for a few frames when
  // the hand is looked at.
  EXPECT_LT((at(hand) - at(tool)).length(), 0.2f) << "acting from the start, on the tool";
}

INSTANTIATE_TEST_SUITE_P(Waits, HintComesBack,
                         ::testing::Values(ComeBackCase{"LeftAlone", 0, [](HintScreen&) {}},
                                           ComeBackCase{"AProgressActionRestartsTheWait", 3,
                                                        [](HintScreen&) { hint::noteProgress(); }},
                                           ComeBackCase{"AGrabRestartsTheWait", 4,
                                                        [](HintScreen& s) {
                                                          s.pressTool();
                                                          s.seconds(2);
                                                          s.releasePointer();
                                                        }}),
                         [](const auto& info) { return std::string(info.param.label); });

// A new part of the step: the first hint of a tool just come up is quick.
TEST_F(HintScreen, AToolJustComeUpIsHintedWithinThreeSeconds) {
  hand->setActive(false);
  seconds(3);
  tool2->setActive(false);
  tool->setActive(false);
  frames(1);
  tool->setActive(true);  // the next tool slides in
  seconds(1.9);
  EXPECT_FALSE(hand->activeSelf());
  seconds(0.2);
  ASSERT_TRUE(hand->activeSelf()) << "2 s after it came up";
  seconds(0.5);
  EXPECT_GT(hand->get<pz::Image>()->color.a, 200) << "and plainly seen before 3 s";
  // Once it has been hinted, the usual wait is back.
  pressTool();
  releasePointer();
  seconds(4.9);
  EXPECT_FALSE(hand->activeSelf());
  seconds(0.2);
  EXPECT_TRUE(hand->activeSelf());
}

TEST_F(HintScreen, SomethingToDoWhereThereWasNothingIsHintedWithinThreeSeconds) {
  hand->setActive(false);
  target->setActive(false);  // the wing is off; the leg is not ready yet
  seconds(6);
  EXPECT_FALSE(hand->activeSelf());
  target->setActive(true);
  seconds(1.9);
  EXPECT_FALSE(hand->activeSelf());
  seconds(0.2);
  EXPECT_TRUE(hand->activeSelf()) << "2 s after it came up";
}

// The hand carries a see-through copy of the tool: from the grab to the let
// go the copy is where the tool would be in that hand.
TEST_F(HintScreen, TheHandCarriesASeeThroughCopyOfTheTool) {
  pz::Node* g = hint->ghost();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->parent(), hand);
  auto* img = g->get<pz::Image>();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->sprite, "test/flour_bag.svg");
  EXPECT_FALSE(img->raycastTarget) << "a picture only";
  struct Look {
    float t;       // seconds into the loop
    bool carried;  // the copy shows
    Vec2 where;    // where it is then (when carried)
  };
  const Vec2 from = at(tool), to = at(target);
  seconds(hint::kFirstLook);  // the first round's longer look
  const Look looks[] = {
      {1.05f, true, from}, {1.5f, true, (from + to) * 0.5f}, {1.95f, true, to}, {2.6f, false, {}}};
  float now = 0;
  for (const Look& l : looks) {
    seconds(l.t - now);
    now = l.t;
    SCOPED_TRACE(l.t);
    if (l.carried) {
      EXPECT_GT(img->color.a, 40);
      EXPECT_LT(img->color.a, 160) << "see-through";
      EXPECT_LT((at(g) - l.where).length(), 0.2f) << "a frame either way";
      EXPECT_LT((at(g) - at(hand)).length(), 0.15f) << "in the hand (no offset here)";
    } else {
      EXPECT_EQ(img->color.a, 0) << "let go: the real tool is the one to take";
    }
  }
  // Its size on screen is the tool's, whatever the hand's own scale.
  seconds(hint::period(HintMove::Drag) + 1.0 - now);
  Vec2 c[4], t[4];
  g->worldCorners(c);
  tool->worldCorners(t);
  EXPECT_NEAR((c[2] - c[0]).length(), (t[2] - t[0]).length(), 0.02f);
}

// A tool worn down (a slice of cheese grated half away) is carried as it is now.
TEST_F(HintScreen, TheCopyShowsWhatIsLeftOfTheTool) {
  auto* look = tool->get<pz::Image>();
  look->fillMethod = pz::FillMethod::Vertical;
  look->setFill(0.4f);
  seconds(1.0);
  ASSERT_NE(hint->ghost(), nullptr);
  auto* img = hint->ghost()->get<pz::Image>();
  EXPECT_EQ(img->fillMethod, pz::FillMethod::Vertical);
  EXPECT_NEAR(img->fillAmount, 0.4f, 1e-3f);
}

// A spoon resting in its bowl is see-through itself; its copy in the hand is not.
TEST_F(HintScreen, TheCopyOfAToolThatIsClearAtRestStillShows) {
  tool->get<pz::Image>()->setColor({255, 255, 255, 0});
  seconds(1.3 + hint::kFirstLook);
  ASSERT_NE(hint->ghost(), nullptr);
  EXPECT_GT(hint->ghost()->get<pz::Image>()->color.a, 40);
}

TEST_F(HintScreen, APressOrTapMoveCarriesNoCopy) {
  hint->move = HintMove::Press;
  hint->targets.clear();
  hand->setActive(false);
  frames(1);
  hand->setActive(true);
  seconds(1);
  pz::Node* g = hint->ghost();
  EXPECT_TRUE(g == nullptr || !g->activeInHierarchy() || g->get<pz::Image>()->color.a == 0);
}

// Left alone, the hand acts three rounds, then rests so that the screen goes
// still; twenty seconds without anything happening bring it back for one
// round, and then it rests until the child acts.
TEST_F(HintScreen, AfterThreeRoundsTheHandRestsAndComesBackOnceAfterTwentyQuietSeconds) {
  const double round = hint::period(HintMove::Drag);
  seconds(3 * round + hint::kFirstLook - 0.7);
  EXPECT_TRUE(seen()) << "its third round";
  seconds(0.8);
  EXPECT_TRUE(hint->resting());
  EXPECT_FALSE(seen()) << "resting";
  EXPECT_TRUE(hand->activeSelf()) << "the game's shown hand stays shown, clear";
  const pz::Vec3 still = hand->worldPosition();
  seconds(20 - 3 * round - hint::kFirstLook - 0.2);
  EXPECT_FALSE(seen()) << "until 20 s of quiet";
  EXPECT_EQ(hand->worldPosition(), still) << "and still";
  seconds(0.5);
  ASSERT_TRUE(seen()) << "back once more";
  seconds(round + hint::kFirstLook);
  EXPECT_FALSE(seen()) << "for one round";
  for (int i = 0; i < 60; ++i) {
    seconds(1);
    ASSERT_FALSE(seen()) << "and then it rests until the child acts, at " << i;
  }
}

struct WakeCase {
  const char* label;
  void (*act)(HintScreen&);
  double backAfter;  // seconds from the act to the hand's return
};
void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.label; }

class HintWakes : public HintScreen, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(HintWakes, ARestingHandActsAgainOnceTheChildDoes) {
  seconds(3 * hint::period(HintMove::Drag) + hint::kFirstLook + 0.2);
  ASSERT_TRUE(hint->resting());
  seconds(5);
  GetParam().act(*this);
  if (GetParam().backAfter > 0) {
    seconds(GetParam().backAfter);
    EXPECT_FALSE(seen()) << "not yet";
  }
  seconds(0.4);
  EXPECT_TRUE(seen());
  EXPECT_FALSE(hint->resting());
  seconds(2 * hint::period(HintMove::Drag));
  EXPECT_TRUE(seen()) << "three rounds again";
}

INSTANTIATE_TEST_SUITE_P(Acts, HintWakes,
                         ::testing::Values(WakeCase{"APressElsewhereShowsTheWayAtOnce",
                                                    [](HintScreen& s) {
                                                      s.world->events().pointerDown({-480, 350});
                                                      s.frames(1);
                                                      s.world->events().pointerUp({-480, 350});
                                                    },
                                                    0},
                                           WakeCase{"AProgressActionShowsItAtOnce",
                                                    [](HintScreen&) { hint::noteProgress(); }, 0},
                                           WakeCase{"AGrabOfTheToolWaitsTheUsualFive",
                                                    [](HintScreen& s) {
                                                      s.pressTool();
                                                      s.releasePointer();
                                                    },
                                                    4.8}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(HintScreen, AGrabHidesItAtOnceAndHoldingKeepsItAway) {
  pressTool();
  EXPECT_FALSE(hand->activeSelf());
  seconds(8);
  EXPECT_FALSE(hand->activeSelf()) << "a tool held longer than the wait";
  releasePointer();
  // The eight seconds of holding do not count towards the wait: it takes the full five from the
  // release.
  seconds(4.9);
  EXPECT_FALSE(hand->activeSelf());
  seconds(0.2);
  EXPECT_TRUE(hand->activeSelf());
}

// The spoon has spread its sauce under the finger: the hand the game shows
// for the next tool waits there, seen and still, until the child lets go, and
// then acts its move from the start, so the child sees it whole.
TEST_F(HintScreen, WhileTheFingerStaysOnAToolJustDoneTheHandWaitsAtTheNextOne) {
  pressTool();
  ASSERT_FALSE(hand->activeSelf());
  seconds(1);
  tool->get<HintTestTool>()->setEnabled(false);  // done with, the finger still on it
  hand->setActive(true);                         // the game shows the hand for the next tool
  const float rest = hand->localScale().x;
  for (int i = 0; i < 10; ++i) {
    seconds(0.3);
    SCOPED_TRACE(i);
    ASSERT_TRUE(seen());
    EXPECT_LT((at(hand) - at(tool2)).length(), 0.05f) << "at the next tool";
    EXPECT_FLOAT_EQ(hand->localScale().x, rest) << "not pressing";
  }
  releasePointer();
  seconds(0.4);
  EXPECT_FLOAT_EQ(hand->localScale().x, rest) << "still a moment after the release";
  seconds(0.5);
  EXPECT_LT(hand->localScale().x, rest * 0.9f) << "then it takes the tool";
}

TEST_F(HintScreen, APressElsewhereDoesNotHideIt) {
  // A point inside the panel but on neither tool: tool2, the nearer one, covers x from -360 to
  // -240 only.
  world->events().pointerDown({-480, 350});
  seconds(1);
  EXPECT_TRUE(hand->activeSelf());
}

TEST_F(HintScreen, WhileItsStopShowsItIsHiddenAndDoesNotComeBack) {
  stop->setActive(true);
  frames(1);
  EXPECT_FALSE(hand->activeSelf());
  // Twice the usual wait, to show that the stop holds the hand back for as long as it is active.
  seconds(10);
  EXPECT_FALSE(hand->activeSelf());
  stop->setActive(false);
  // One frame is enough here, as the five-second wait belongs to a hand hidden by the child or the
  // game, not to one hidden by its stop.
  frames(1);
  EXPECT_TRUE(hand->activeSelf()) << "hidden only for its stop: back at once";
}

TEST_F(HintScreen, WithNothingToUseAShownHandStaysShownButClear) {
  tool->setActive(false);
  tool2->get<HintTestTool>()->setEnabled(false);
  frames(1);
  EXPECT_TRUE(hand->activeSelf()) << "the game's own activation stands";
  // With nothing to point at, the hint changes only the picture's alpha and leaves the node
  // active.
  EXPECT_EQ(hand->get<pz::Image>()->color.a, 0);
  // Longer than the five-second wait, so passing time alone does not bring the picture back.
  seconds(6);
  EXPECT_EQ(hand->get<pz::Image>()->color.a, 0);
  tool->setActive(true);
  // The act starts anew when the tool returns, and the hand is fully faded in by the time it grabs
  // at 0.45 s.
  seconds(0.5);
  EXPECT_GT(hand->get<pz::Image>()->color.a, 200);
}

TEST_F(HintScreen, AToolOutOfSightIsNotPointedAt) {
  // The panel reaches to x = 512 and the tool is 120 wide, so at 700 its left edge is at 640,
  // wholly outside. It is still active and enabled; only its place rules it out.
  tool->setLocalPosition({700, -100, 0});  // waiting beside the canvas
  frames(1);
  EXPECT_EQ(hint->tool(), tool2);
}

// --------------------------------------------------- the shipped screens

TEST(HintTemplates, EveryHintHandIsOnlyAPicture) {
  // A hint never blocks a press meant for what lies under it, and never acts.
  int hands = 0;
  for (const char* name : {"level0", "level1", "level2", "level3", "level4", "level5"}) {
    std::unique_ptr<pz::Node> root = steptest::templates().instantiate(name);
    // Walks the whole tree with a stack of its own, and so also reaches nodes that are inactive
    // when the screen opens.
    std::vector<pz::Node*> stack{root.get()};
    while (!stack.empty()) {
      pz::Node* n = stack.back();
      stack.pop_back();
      for (const auto& ch : n->children()) stack.push_back(ch.get());
      for (const auto& c : n->components()) {
        // Looks at the components one by one instead of asking the node for a hint, so that a node
        // carrying several hints has them all checked.
        auto* h = dynamic_cast<HintHand*>(c.get());
        if (!h) continue;
        ++hands;
        ASSERT_NE(h->hand, nullptr) << name;
        // A hint may name its tools directly or name nodes to look under; it fails only when it
        // has neither.
        EXPECT_FALSE(h->tools.empty() && h->toolsUnder.empty()) << name << " " << h->hand->name();
        // Starts at the hint's own node and climbs to the root, so a hint on its hand fails as
        // well as one anywhere below it.
        for (pz::Node* a = n; a; a = a->parent())
          EXPECT_NE(a, h->hand) << name << ": the hint must live outside its hand to bring it back";
        for (const auto& hc : h->hand->components()) {
          EXPECT_FALSE(hc->handlesPress() || hc->handlesDrag() || hc->handlesClick())
              << name << " " << h->hand->name();
          // Without a collider no tool can come into contact with the hand.
          EXPECT_EQ(dynamic_cast<pz::BoxCollider2D*>(hc.get()), nullptr) << name << " " << h->hand->name();
        }
        auto* img = h->hand->get<pz::Image>();
        ASSERT_NE(img, nullptr) << name << " " << h->hand->name();
        EXPECT_FALSE(img->raycastTarget) << name << " " << h->hand->name();
      }
    }
  }
  // Also keeps the test from passing on nothing: if no hint were found, none of the checks above
  // would have run.
  EXPECT_GE(hands, 14) << "every step's moves have their hint";
}

// After the peeling the knife comes back for the slicing: its hand shows
// within 3 s of the knife's return, not 7.
class VegetableHint : public steptest::ScreenPlay {
 protected:
  void SetUp() override {
    ScreenPlay::SetUp();
    world->instantiate = [](std::string_view name) -> std::unique_ptr<pz::Node> {
      return name == "level2" ? steptest::templates().instantiate(name) : nullptr;
    };
    nav = NavigationManager::instance();
    nav->level.assign(kStepCount, pz::TemplateRef{});
    nav->level[2] = pz::TemplateRef{"level2"};
    nav->SetGameScene(GameScene::LEVEL2);
    frames(1);
  }
};

TEST_F(VegetableHint, TheKnifeIsHintedSoonAfterThePeeling) {
  seconds(2);
  ASSERT_EQ(play("rub knife on head 1\nrub knife on head 1\nrub knife on tail 2\ndrag knife to knifePos\n"
                 "wait 2\nrub peelar on tag:peel 14\nrub peelar on tag:peel 4\nrub peelar on tag:peel 4\n"
                 "rub peelar on tag:peel 4")
                .code,
            0);
  pz::Node* knife = node("knife");
  pz::Node* hand = node("knifeHint");
  ASSERT_NE(hand, nullptr);
  double back = -1, hinted = -1;
  for (int f = 0; f < 60 * 10 && hinted < 0; ++f) {
    frames(1);
    if (back < 0 && knife->activeInHierarchy()) back = f / 60.0;
    if (back >= 0 && hand->activeInHierarchy() && hand->get<pz::Image>()->color.a > 200) hinted = f / 60.0;
  }
  ASSERT_GE(back, 0) << "the knife comes back";
  ASSERT_GE(hinted, 0) << "and is hinted";
  EXPECT_LE(hinted - back, 3.0);
}

// The knife's hand, on the vegetable screen: when it is first seen again
// (nearly whole) after the child lets go of the knife, and what it points at.
struct KnifeHintCase {
  const char* name;
  const char* play;    // the child's last strokes; the knife is let go at their end
  const char* target;  // what the hand then shows
  double within;       // seconds after letting go it shows by
  double notBefore;    // seconds after letting go it does not show before
};

void PrintTo(const KnifeHintCase& c, std::ostream* os) { *os << c.name; }

class KnifeHintAfterACut : public VegetableHint, public ::testing::WithParamInterface<KnifeHintCase> {};

TEST_P(KnifeHintAfterACut, ShowsTheNextThingAtOnceButNotTheNextSlice) {
  const KnifeHintCase& c = GetParam();
  seconds(2);
  ASSERT_EQ(play(c.play).code, 0);
  pz::Node* hand = node("knifeHint");
  HintHand* hint = nullptr;
  for (const auto& comp : node("background")->components())
    if (auto* h = dynamic_cast<HintHand*>(comp.get()); h && h->hand == hand) hint = h;
  ASSERT_NE(hint, nullptr);
  double shown = -1;
  for (int f = 1; f <= 60 * 8 && shown < 0; ++f) {
    frames(1);
    if (hand->activeInHierarchy() && hand->get<pz::Image>()->color.a > 200) shown = f / 60.0;
  }
  ASSERT_GE(shown, 0) << "the hand comes back";
  EXPECT_LE(shown, c.within);
  EXPECT_GE(shown, c.notBefore);
  ASSERT_NE(hint->target(), nullptr);
  EXPECT_EQ(hint->target()->name(), c.target);
}

INSTANTIATE_TEST_SUITE_P(
    Vegetables, KnifeHintAfterACut,
    ::testing::Values(
        // The head is off while the child still strokes: the tail, as soon as it lets go.
        KnifeHintCase{"TheTailOnceTheHeadIsOff", "rub knife on head 2", "tail", 0.6, 0},
        // The onion is done: the capsicum slides in and is shown once it has.
        KnifeHintCase{"TheCapsicumOnceTheOnionIsSliced",
                      "rub knife on head 2\nrub knife on tail 2\ndrag knife to knifePos\nwait 2\n"
                      "rub peelar on tag:peel 14\nrub peelar on tag:peel 4\nrub peelar on tag:peel 4\n"
                      "rub peelar on tag:peel 4\nwait 2\nrub knife on tag:onion 9",
                      "stalkEnd", 2.5, 0},
        // The next slice of the same onion is no new thing: the child strokes on, the usual wait.
        KnifeHintCase{"NotTheNextSliceOfTheSameOnion",
                      "rub knife on head 2\nrub knife on tail 2\ndrag knife to knifePos\nwait 2\n"
                      "rub peelar on tag:peel 14\nrub peelar on tag:peel 4\nrub peelar on tag:peel 4\n"
                      "rub peelar on tag:peel 4\nwait 2\nrub knife on tag:onion 3",
                      "slice2", 6, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The knife and the onion slide in for a second: the knife's hand waits,
// clear, until they are still, then acts soon, from the knife.
TEST_F(VegetableHint, TheFirstHintWaitsForTheKnifeAndOnionToArrive) {
  pz::Node* hand = node("knifeHint");
  pz::Node* knife = node("knife");
  double first = -1;
  for (int f = 1; f <= 60 * 4 && first < 0; ++f) {
    frames(1);
    if (hand->activeInHierarchy() && hand->get<pz::Image>()->color.a > 0) first = f / 60.0;
  }
  ASSERT_GE(first, 0) << "hinted";
  EXPECT_GE(first, 1.0 + 0.5) << "not while they slide in (1 s)";
  EXPECT_LE(first, 2.5) << "but soon after";
  const float atKnife =
      (hand->worldPosition().xy() - knife->worldPosition().xy()).length() * pz::kCanvasPerWorld;
  EXPECT_LT(atKnife, 120) << "it begins at the knife";
}

// The peeler's hand strokes across the middle of the onion's skin, wide, not
// on its first piece: the child who copies it reaches every piece from there.
TEST_F(VegetableHint, ThePeelerIsHintedAcrossTheWholeSkin) {
  seconds(2);
  ASSERT_EQ(play("rub knife on head 2\nrub knife on tail 2\ndrag knife to knifePos\nwait 2").code, 0);
  pz::Node* hand = node("peelar")->child(0);
  pz::Node* skin = node("onion")->child(0)->child(3);
  ASSERT_EQ(skin->childCount(), 12u);
  // Where the hand goes while it shows: the rub is the part at its lowest.
  std::vector<Vec2> seen;
  for (int f = 0; f < 60 * 10; ++f) {
    frames(1);
    if (hand->activeInHierarchy() && hand->get<pz::Image>()->color.a == 255)
      seen.push_back(hand->worldPosition().xy() * pz::kCanvasPerWorld);
  }
  ASSERT_FALSE(seen.empty()) << "the peeler is hinted";
  float low = 1e9f, lo = 1e9f, hi = -1e9f;
  for (Vec2 p : seen) low = std::min(low, p.y);
  for (Vec2 p : seen)
    if (p.y < low + 2) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
  const float middle = skin->worldPosition().x * pz::kCanvasPerWorld;
  EXPECT_NEAR((lo + hi) / 2, middle, 10) << "about the skin's middle, not its first piece";
  EXPECT_GT(hi - lo, 150) << "across it";
}

class CheeseHint : public steptest::ScreenPlay {};

TEST_F(CheeseHint, TheHandIsBackFiveSecondsAfterTheChildStopsRubbing) {
  open(GameScene::LEVEL3, "level3");
  pz::Node* pointer = node("pointer");
  ASSERT_TRUE(pointer->activeSelf()) << "from the first frame, as the step shows it";
  seconds(2);
  ASSERT_EQ(play("rub cheeseSlice on grater 3").code, 0);
  EXPECT_FALSE(pointer->activeSelf());
  // Still away at 4.8 s and back by 5.2 s, a wider bracket around the five seconds than the one
  // used on the small screen.
  seconds(4.8);
  EXPECT_FALSE(pointer->activeSelf());
  seconds(0.4);
  EXPECT_TRUE(pointer->activeSelf());
}

// --------------------------------------------------------------- the oven

class OvenHint : public pizzatest::PizzaScreen {
 protected:
  void SetUp() override {
    PizzaScreen::SetUp();
    // Each oven test thus starts with the pizza in the oven and the switch not yet used.
    intoOven();
  }
  // Both conditions are needed, because a hint with nothing to point at stays active and merely
  // turns clear.
  bool pointing() const {
    return pm->btnhand->activeInHierarchy() && pm->btnhand->get<pz::Image>()->color.a > 0;
  }
  float toSwitch() const {
    return (pm->btnhand->worldPosition() - pm->offbtn->worldPosition()).xy().length();
  }
};

TEST_F(OvenHint, PointsAtTheSwitchToSwitchOnAndHidesAtItsPress) {
  seconds(1);
  EXPECT_TRUE(pointing());
  EXPECT_LT(toSwitch(), 1.f) << "at the switch, not across the oven";
  run("press offButton");  // a press that slips off does not switch it on
  EXPECT_FALSE(pm->btnhand->activeSelf());
}

TEST_F(OvenHint, NeverWhileBakingOnlyWhenBakedAndNotOnceBurnt) {
  run("tap offButton");
  for (int i = 0; i < 11; ++i) {  // heating: 5.5 s, past the hint's own wait
    seconds(0.5);
    EXPECT_FALSE(pm->btnhand->activeSelf()) << "heating, at " << (i + 1) * 0.5 << " s";
  }
  // At 6.2 s from the switch the pizza is baked, and the hand is there without a further
  // five-second wait.
  seconds(0.7);
  EXPECT_TRUE(pointing()) << "baked: the switch can be used";
  seconds(6.0);  // 12.2 s: burnt
  EXPECT_FALSE(pm->btnhand->activeSelf()) << "burnt: switching off no longer saves it";
  // Longer than the hint's own wait, so a hand that was only hidden for a while would have
  // returned by now.
  seconds(8);
  EXPECT_FALSE(pm->btnhand->activeSelf());
}

// The next arrow that the switched-off oven brings up is hinted within 3 s.
TEST_F(OvenHint, TheNextArrowAfterTheOvenIsSwitchedOffIsHintedSoon) {
  run("tap offButton");
  seconds(7);
  run("tap onButton");
  ASSERT_TRUE(pm->nexteatbtn->activeSelf());
  pz::Node* hand = named("nextHint");
  ASSERT_NE(hand, nullptr);
  seconds(2.5);
  ASSERT_TRUE(hand->activeInHierarchy());
  EXPECT_GT(hand->get<pz::Image>()->color.a, 200);
  pz::Node* next = named("nexteatingButton");
  EXPECT_LT((hand->worldPosition() - next->worldPosition()).xy().length(), 1.f) << "on the arrow";
}

TEST_F(OvenHint, NeverAfterTheOvenIsSwitchedOff) {
  run("tap offButton");
  // Between the 6.2 s at which the pizza is known to be baked and the 12.2 s at which it is burnt,
  // so the switch is used while it is still of use.
  seconds(7);
  run("tap onButton");
  EXPECT_FALSE(pm->btnhand->activeSelf());
  seconds(10);
  EXPECT_FALSE(pm->btnhand->activeSelf()) << "the used switch is not offered again";
}

}  // namespace

// ------------------------------------------ the game's own activations stand

class PizzaHint : public pizzatest::PizzaScreen {};

TEST_F(PizzaHint, TheHandTheSauceShowsAtItsEndIsNotHiddenByTheDragThatFinishedIt) {
  seconds(2);
  run("rub spoon on dough 15");
  run("drag spoon to dough 0.3");  // the touch that finishes the sauce, while still held
  // A precondition: the sauce must really be finished, or the check of the hand below would say
  // nothing about its end.
  ASSERT_FALSE(named("spoon")->activeSelf());
  // A held drag normally hides the hand; here the game shows it during that same drag, and the
  // hint must leave it shown.
  EXPECT_TRUE(named("toolHint")->activeSelf()) << "shown at once for the next spoon";
  seconds(0.5);
  EXPECT_GT(named("toolHint")->get<pz::Image>()->color.a, 0);
}

TEST_F(HintScreen, AMoveDoneAtTheStepsProgressNeverComesBack) {
  hint->doneAtProgress = true;
  hand->setActive(false);  // the child takes the tool
  seconds(1);
  hint::noteProgress();  // and its job is done
  // Both tools can still be dragged and twice the wait goes by, so only doneAtProgress keeps the
  // hand away.
  seconds(10);
  EXPECT_FALSE(hand->activeSelf()) << "the tool can still be moved, but there is nothing more to do with it";
}

TEST_F(HintScreen, AProgressBeforeItsToolCanBeUsedDoesNotEndIt) {
  hint->doneAtProgress = true;
  tool->setActive(false);
  tool2->setActive(false);
  // Lets the hint see a frame without a usable tool before the progress is reported.
  frames(1);
  hint::noteProgress();  // an earlier stage of the step
  // The progress has to be dealt with while no tool can be used; if the tool came back in the same
  // frame, the two could not be told apart.
  frames(1);
  tool->setActive(true);
  seconds(0.5);
  EXPECT_TRUE(hand->activeSelf());
  // Being active is not enough, as the hand also stays active when it is clear; the alpha shows
  // that it really points again.
  EXPECT_GT(hand->get<pz::Image>()->color.a, 0);
}
