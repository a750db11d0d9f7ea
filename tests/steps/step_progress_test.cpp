// The shared step pattern: progress tables, completion timeline, next button.
// A probe controller takes each real controller's table in turn, on a small
// hand-built screen that has exactly the nodes the pattern uses.
#include "steps/step_progress.h"

#include "platform/node.h"
#include "step_world.h"
#include "steps/cheese_crushing.h"
#include "steps/knead_flour.h"
#include "steps/rolling_dough.h"

namespace {

// Has the shared StepController behaviour and next to nothing of its own, so what a test sees
// comes from the pattern and the table in kTable. The table is static and is replaced by build(),
// which is how one class plays every step.
class ProbeStep : public StepController<ProbeStep> {
 public:
  static StepTable kTable;
  pz::Node* hint = nullptr;
  void fields(pz::FieldVisitor& v) override { visitStepFields(v); }
  void onbtn() { leaveByNextButton(); }
  // Hands the pattern the node to show on completion. build() leaves it null for tests without a
  // hint.
  pz::Node* completionHint() { return hint; }
};
StepTable ProbeStep::kTable{};
// The click handler in build() names this string and "onbtn", so both must match for a tap to
// reach the probe.
const pz::Register<ProbeStep> reg("StepProgressTestProbe",
                                  {PZ_STEP_OPS(ProbeStep), {"onbtn", &ProbeStep::onbtn}});

class StepProgress : public steptest::StepWorld {
 protected:
  pz::Node* root = nullptr;
  ProbeStep* step = nullptr;
  pz::Node* nextButton = nullptr;

  // Builds a new screen around one table and starting count, replacing the last one. The nodes are
  // put together and wired to the controller before the root joins the world, then one frame runs
  // and the log is cleared, so a test sees only its own entries.
  void build(const StepTable& table, int count, bool withHint) {
    ProbeStep::kTable = table;
    if (root) world->destroy(root);
    auto r = std::make_unique<pz::Node>("LEVEL0");
    pz::Node* raw = r.get();
    pz::Node* slider = child(raw, "slider");
    slider->add<pz::Image>()->fillAmount = 0;
    pz::Node* face = child(raw, "emoji");
    face->add<pz::Animator>();
    pz::Node* panel = child(raw, "levelcomplete");
    // The panel's face is its fourth child, so the three parts before it are needed just to give
    // it index 3.
    for (int i = 0; i < 4; ++i) child(panel, "part");
    panel->child(3)->add<pz::Animator>();
    panel->setActive(false);
    pz::Node* character = child(raw, "character", {-400, 0});
    pz::Node* characterPos = child(raw, "characterPos", {100, 50});
    pz::Node* next = child(raw, "next", {0, -200});
    // The button sits inside a wrapper that starts hidden. Tests show the wrapper and tap the
    // child, whose name decides what the click does.
    nextButton = child(next, "nextButton");
    nextButton->add<pz::Image>();
    next->setActive(false);
    pz::Node* particles = child(raw, "winParticle");
    auto* ps = particles->add<pz::ParticleSystem>();
    pz::Node* hint = child(raw, "pointer");
    hint->setActive(false);
    pz::Node* controller = child(raw, "controller");
    step = controller->add<ProbeStep>();
    step->count = count;
    step->slider = slider;
    step->emojiDisplay = face;
    step->levelcomplete = panel;
    step->character = character;
    step->characterPos = characterPos;
    step->next = next;
    step->winParticle = ps;
    step->hint = withHint ? hint : nullptr;
    nextButton->add<pz::Button>()->clickHandlers.push_back({controller, "StepProgressTestProbe", "onbtn"});
    root = screen(std::move(r));
    frames(1);
    log.clear();
  }
  float fill() const { return step->slider->get<pz::Image>()->fillAmount; }
  std::string face() const { return step->emojiDisplay->get<pz::Animator>()->state; }
  std::string panelFace() const { return step->levelcomplete->child(3)->get<pz::Animator>()->state; }
};

// The face carries over from earlier rows, so an action that leaves it alone repeats the last
// state.
struct Row {
  int count;
  float fill;
  const char* face;  // the face's last state after this progress action
};

TEST_F(StepProgress, PreparationTableFillsTheBarAndChangesTheFace) {
  build(KneadFlour::kTable, 5, false);
  const Row rows[] = {
      {4, 0.2f, ""}, {3, 0.4f, "happy"}, {2, 0.6f, "happy"}, {1, 0.8f, "nutral"}, {0, 1.0f, "satisfied"}};
  for (const Row& r : rows) {
    step->progressAction();
    EXPECT_EQ(step->count, r.count);
    EXPECT_FLOAT_EQ(fill(), r.fill) << "count " << r.count;
    EXPECT_EQ(face(), r.face) << "count " << r.count;
  }
  // The log names a face only when the action sets one. At count 2 the screen still shows happy
  // from count 3, but the entry ends in an empty name.
  EXPECT_EQ(only("progress:"),
            (std::vector<std::string>{"progress:KneadFlour:4:0.20:", "progress:KneadFlour:3:0.40:happy",
                                      "progress:KneadFlour:2:0.60:", "progress:KneadFlour:1:0.80:nutral",
                                      "progress:KneadFlour:0:1.00:satisfied"}));
}

TEST_F(StepProgress, PizzaTableHasEightRows) {
  StepTable pizza{"PizzaMaking", kPizzaProgress, false, 2.0, {}, LeaveBy::SetGameScene};
  build(pizza, 8, false);
  // The fills are taken from the table and are not even eighths: the first action gives 0.1, not
  // 0.125, and the steps vary between 0.1 and 0.2.
  const Row rows[] = {{7, 0.1f, ""},      {6, 0.2f, ""},       {5, 0.4f, "happy"},  {4, 0.5f, "happy"},
                      {3, 0.7f, "happy"}, {2, 0.8f, "nutral"}, {1, 0.9f, "nutral"}, {0, 1.0f, "satisfied"}};
  for (const Row& r : rows) {
    step->progressAction();
    EXPECT_FLOAT_EQ(fill(), r.fill) << "count " << r.count;
    EXPECT_EQ(face(), r.face) << "count " << r.count;
  }
}

TEST_F(StepProgress, ACountWithoutARowChangesNothing) {
  // The flour table has rows for 4 down to 0, so two actions from 7 land on 6 and 5, which have
  // none.
  build(KneadFlour::kTable, 7, false);
  // A value that the table doesn't hold, so that any write to the bar would show.
  step->slider->get<pz::Image>()->fillAmount = 0.3f;
  step->progressAction();  // 6
  step->progressAction();  // 5
  EXPECT_FLOAT_EQ(fill(), 0.3f);
  EXPECT_EQ(face(), "");
  seconds(5);
  EXPECT_FALSE(step->levelcomplete->activeSelf());
}

// Follows the whole timeline in frames from the last progress action: panel at 120, smile at 180,
// the next two faces at 210 and 240, next button at 300. Each frames() call moves on from the one
// before, so changing one shifts all the later checks.
TEST_F(StepProgress, CompletionOpensThePanelAfterTheDelayAndTheNextButtonThreeSecondsLater) {
  build(KneadFlour::kTable, 1, true);
  step->progressAction();
  EXPECT_TRUE(step->hint->activeSelf()) << "the hint hand is the flour step's completion extra";
  // The flour table starts no particles by itself. The ones on the real flour screen come from its
  // own controller, at the sixteenth release.
  EXPECT_FALSE(step->winParticle->isEmitting());
  EXPECT_FALSE(saw("sound:PlayParticleSound"));

  frames(119);
  EXPECT_FALSE(step->levelcomplete->activeSelf());
  frames(1);  // 2 s
  EXPECT_TRUE(step->levelcomplete->activeSelf());
  EXPECT_EQ(only("sound:"), std::vector<std::string>{"sound:PlaylevelCompleteSound"});

  frames(48);  // 0.8 s: the character has arrived
  pz::Vec3 at = step->character->worldPosition(), to = step->characterPos->worldPosition();
  EXPECT_NEAR(at.x, to.x, 0.01);
  EXPECT_NEAR(at.y, to.y, 0.01);

  frames(11);  // 59 frames after the panel
  EXPECT_EQ(panelFace(), "");
  frames(1);
  EXPECT_EQ(panelFace(), "smile");
  EXPECT_TRUE(saw("sound:PlayAmazingSound"));
  seconds(0.5);
  EXPECT_EQ(panelFace(), "happydisplay");
  seconds(0.5);
  EXPECT_EQ(panelFace(), "satisfieddisplay");
  // The panel has been open for 60 + 30 + 30 = 120 frames here, so these 59 stop one short of 180.
  frames(59);
  EXPECT_FALSE(step->next->activeSelf());
  frames(1);  // 3 s after the panel, 5 s after the last progress action
  EXPECT_TRUE(step->next->activeSelf());
}

TEST_F(StepProgress, ParticleStepsCelebrateAtOnceAndOpenThePanelAfterThreeSeconds) {
  build(RollingDough::kTable, 1, false);
  step->progressAction();
  EXPECT_TRUE(step->winParticle->isEmitting());
  EXPECT_TRUE(saw("sound:PlayParticleSound"));
  // The two waits stop just before and just after 3 s, so the panel must open between them.
  seconds(2.99);
  EXPECT_FALSE(step->levelcomplete->activeSelf());
  seconds(0.02);
  EXPECT_TRUE(step->levelcomplete->activeSelf());
}

TEST_F(StepProgress, CheeseStepOpensItsPanelAfterTwoSecondsWithoutParticles) {
  build(CheeseCrushing::kTable, 1, false);
  step->progressAction();
  EXPECT_FALSE(step->winParticle->isEmitting());
  seconds(2);
  EXPECT_TRUE(step->levelcomplete->activeSelf());
}

TEST_F(StepProgress, ProgressPastZeroLeavesBarAndFaceAndSchedulesNothing) {
  build(KneadFlour::kTable, 1, false);
  step->progressAction();
  // Long enough for the panel and the next button, due at 2 s and 5 s, to have come and gone
  // through their timeline before the extra actions.
  seconds(6);
  step->progressAction();
  step->progressAction();
  EXPECT_EQ(step->count, -2);
  EXPECT_FLOAT_EQ(fill(), 1.0f);
  EXPECT_EQ(face(), "satisfied");
  // Outlasts the 2 s delay many times over, so a second completion would have played its sound by
  // now.
  seconds(10);
  EXPECT_EQ(countOf("sound:PlaylevelCompleteSound"), 1);
}

TEST_F(StepProgress, AScreenChangeWhileTheDelayIsPendingOpensNoPanel) {
  build(KneadFlour::kTable, 1, false);
  step->progressAction();
  seconds(1);
  // One second into the two-second delay, so the opening of the panel is still waiting when its
  // screen goes away.
  world->destroy(root);
  seconds(5);
  EXPECT_FALSE(saw("sound:PlaylevelCompleteSound"));
}

TEST_F(StepProgress, NextButtonShowsAnAdClicksUnlocksThenLeaves) {
  build(KneadFlour::kTable, 5, false);
  // Shown by hand to skip the completion; the count is still 5, so leaving doesn't depend on the
  // step being finished.
  step->next->setActive(true);
  tap(nextButton);
  EXPECT_EQ(log, (std::vector<std::string>{"ad:ShowInterstitial", "sound:PlayClickSound",
                                           "pref:doughButton=1", "scene:SELECTION"}));
}

TEST_F(StepProgress, EachStepWritesItsOwnUnlockKey) {
  const std::pair<const StepTable*, const char*> cases[] = {
      {&KneadFlour::kTable, "pref:doughButton=1"},
      {&RollingDough::kTable, "pref:ingredientButton=1"},
      {&CheeseCrushing::kTable, "pref:chickenButton=1"},
  };
  for (auto [table, pref] : cases) {
    log.clear();
    // The hand-built screen has a single button of this name, so each table must list exactly that
    // one for the tap below to mean anything.
    EXPECT_TRUE(table->nextButtons.size() == 1 && std::string(table->nextButtons[0].button) == "nextButton");
    ProbeStep::kTable = *table;
    build(*table, 5, false);
    step->next->setActive(true);
    tap(nextButton);
    EXPECT_TRUE(saw(pref)) << table->controller;
    EXPECT_TRUE(saw("scene:SELECTION")) << table->controller;
  }
}

TEST_F(StepProgress, AButtonOfAnotherNameDoesNothing) {
  build(KneadFlour::kTable, 5, false);
  step->next->setActive(true);
  // Renamed after the handler was attached, so the click still reaches onbtn and it is the name
  // lookup that turns it away, before even the ad.
  nextButton->setName("nextButton1");
  tap(nextButton);
  EXPECT_TRUE(log.empty());
}

TEST_F(StepProgress, InstanceFindsTheControllerOfANewScreen) {
  build(KneadFlour::kTable, 5, false);
  EXPECT_EQ(ProbeStep::instance(), step);
  world->destroy(root);
  // Cleared so that the later build() doesn't destroy the same screen a second time.
  root = nullptr;  // freed at the end of the frame
  frames(1);
  EXPECT_EQ(ProbeStep::instance(), nullptr);
  build(KneadFlour::kTable, 5, false);
  EXPECT_EQ(ProbeStep::instance(), step);
}

}  // namespace
