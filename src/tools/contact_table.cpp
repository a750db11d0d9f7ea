#include "tools/contact_table.h"

#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/sound_manager.h"
#include "steps/cheese_slots.h"
#include "steps/flour_slots.h"
#include "steps/knead_flour.h"
#include "steps/kneading_timetable.h"
#include "steps/rolling_slots.h"
#include "steps/step_progress.h"
#include "tools/applicator_listener.h"
#include "tools/cutting_rows.h"
#include "tools/pizza_rows.h"
#include "tools/slots.h"

bool NodeKey::matches(const pz::Node& n) const { return (by == Name ? n.name() : n.tag()) == text; }

void dispatchContact(std::span<const ContactRow> rows, ApplicatorListener& tool, pz::Node& touched) {
  for (const ContactRow& row : rows)
    if (row.tool.matches(tool.node()) && row.touched.matches(touched) && (!row.when || row.when(tool)))
      row.action(tool, touched);
}

namespace {

using pz::Ease;
using pz::Loop;

SoundManager& sound() { return *SoundManager::instance(); }

void scaleStage(ApplicatorListener& t, pz::Node* n, float speed, float time, float s) {
  t.ScaleToFunction(n, speed, time, s, Ease::Linear, Loop::None);
}

// Row 1: the flour is poured into the sieve.
void flourOnSieve(ApplicatorListener& t, pz::Node&) {
  t.node().get<pz::Image>()->setEnabled(false);
  slot(t, FlourSlot::Pouring)->setActive(true);
  t.startRoutine(t.wait());
}

// Row 2: shaking the sieve over the bowl.
struct SieveStage {
  int collision;
  float heapScale, bowlScale, bowlFill;
};
constexpr SieveStage kSieveStages[] = {
    {2, 0.99f, 0.11f, 0.1f}, {4, 0.92f, 0.19f, 0.2f}, {6, 0.89f, 0.23f, 0.3f}, {8, 0.79f, 0.33f, 0.4f},
    {10, 0.69f, 0.5f, 0.5f}, {12, 0.5f, 0.6f, 0.6f},  {14, 0.5f, 0.7f, 0.7f},  {16, 0.4f, 0.8f, 0.8f},
    {18, 0.3f, 0.9f, 0.9f},  {20, 0.f, 1.f, 1.f},
};
// The flour is through at the 25th shake: the sieve goes aside, empty, and
// the jug comes in once. Later shakes (a child goes on shaking, or the drag
// still holds the sieve as it slides away) only make their sound.
constexpr int kSifted = knead::kSiftShakes;

void sieveOnBowl(ApplicatorListener& t, pz::Node&) {
  ++t.Collision;
  sound().PlayPeelingSound();
  for (const SieveStage& s : kSieveStages) {
    if (t.Collision != s.collision) continue;
    scaleStage(t, slot(t.node(), SieveChild::Heap), 0.3f, 0.3f, s.heapScale);
    scaleStage(t, slot(t, SieveSlot::BowlHeap), 0.3f, 0.3f, s.bowlScale);
    slot(t, SieveSlot::BowlLayer)->get<pz::Image>()->setFill(s.bowlFill);
  }
  if (t.Collision == kSifted) {
    slot(t.node(), SieveChild::Dust)->setActive(false);
    KneadFlour* kf = KneadFlour::instance();
    kf->nextContent();
    kf->progressAction();
  }
}

// Row 3: the jug is poured into the bowl, once: a jug wiggled over the bowl
// touches it again in the same drag, and each pour would be another progress
// action of the step.
void jugOnBowl(ApplicatorListener& t, pz::Node&) {
  if (++t.Collision != 1) return;
  t.node().get<pz::Image>()->setEnabled(false);
  slot(t, JugSlot::Pouring)->setActive(true);
  t.startRoutine(t.wait1());
  // A child who went on shaking held the sieve after it was put aside and may
  // have left it over the bowl; now that the hand is on the jug it goes aside
  // again, out of the mixer's way.
  KneadFlour* kf = KneadFlour::instance();
  t.MoveAction(kf->sieve, kf->sievingPos, 0.8f, Ease::Linear);
}

// Row 4: a folding piece lands on the board.
void foldLands(ApplicatorListener& t, pz::Node&) {
  t.node().get<pz::Animator>()->setEnabled(true);
  t.setEnabled(false);
  KneadFlour* kf = KneadFlour::instance();
  const knead::Fold* fold = knead::foldAt(kf->kneadingCount);
  if (!fold) return;
  if (fold != &knead::kLastFold) {
    kf->invoke(fold->landed, 1.0);
    return;
  }
  pz::Node* stage = kf->*(fold->stage);
  slot(stage, FoldChild::GuideLeft)->get<pz::BoxCollider2D>()->setEnabled(true);
  slot(stage, FoldChild::GuideRight)->get<pz::BoxCollider2D>()->setEnabled(true);
  slot(stage, FoldChild::GuideRight)->get<pz::RigidBody2D>()->freezeAll();
  slot(stage, FoldChild::GuideLeft)->get<pz::RigidBody2D>()->freezeAll();
  t.invoke(fold->landed, 1.0);
}

// Row 5: rolling the dough flat.
struct RollStage {
  int collision;
  bool uncover;      // swap the ball for the flat sheet
  float sheetScale;  // < 0: no scale change
};
constexpr RollStage kRollStages[] = {
    {10, true, 0.8f}, {15, false, 0.9f}, {20, false, -1}, {25, false, -1}, {30, false, 1.f},
};

void rollingPinOnDough(ApplicatorListener& t, pz::Node& dough) {
  ++t.Collision;
  sound().PlayRollingDoughSound();
  for (const RollStage& s : kRollStages) {
    if (t.Collision != s.collision) continue;
    if (s.uncover) {
      dough.get<pz::Image>()->setEnabled(false);
      slot(dough, RolledDoughChild::Sheet)->setActive(true);
    }
    step::progressActionOn("RollingDough");
    if (s.sheetScale >= 0) scaleStage(t, slot(dough, RolledDoughChild::Sheet), 0.5f, 1.f, s.sheetScale);
  }
}

// Row 6: the rolling pin strays into the danger zone before the tenth pass.
bool beforeFirstRollStage(const ApplicatorListener& t) { return t.Collision <= 9; }

void rollingPinInDanger(ApplicatorListener& t, pz::Node&) {
  sound().PlayWarningSound();
  slot(t, RollingPinSlot::Oops)->setActive(true);
  slot(t, RollingPinSlot::Normal)->setActive(false);
  t.Collision = 0;
  // Restart 2 s after the latest stray: one made while the pin still looks
  // sorry would otherwise be shown for what is left of the earlier one's 2 s.
  pz::Tweens& tw = t.world().tweens();
  tw.stop(t.node());
  tw.holdThenCall(t.node(), 2.0f, "Restart");
}

// Row 7: rubbing the cheese on the grater.
struct GrateStage {
  int collision;
  float sliceFill, gratedScale;
  bool progress;
};
constexpr GrateStage kGrateStages[] = {
    {5, 0.9f, 0.3f, false},   {10, 0.8f, 0.6f, true}, {15, 0.7f, 0.9f, false}, {20, 0.6f, 1.f, true},
    {25, 0.5f, 1.01f, false}, {30, 0.4f, 1.2f, true}, {35, 0.3f, 1.3f, false}, {40, 0.2f, 1.4f, true},
    {45, 0.1f, 1.5f, false},  {50, 0.f, 1.6f, true},
};

void cheeseOnGrater(ApplicatorListener& t, pz::Node& grater) {
  sound().PlayCheeseGraterSound();
  ++t.Collision;
  slot(grater, GraterChild::Fall)->get<pz::ParticleSystem>()->play();
  for (const GrateStage& s : kGrateStages) {
    if (t.Collision != s.collision) continue;
    t.node().get<pz::Image>()->setFill(s.sliceFill);
    scaleStage(t, slot(t, CheeseSliceSlot::Pile), 1.f, 1.f, s.gratedScale);
    if (s.progress) step::progressActionOn("CheeseCrushing");
  }
}

constexpr ContactRow kRows[] = {
    /*  1 */ {byName("flour"), byName("sieve"), nullptr, flourOnSieve},
    /*  2 */ {byName("sieve"), byName("kneadingCollider"), nullptr, sieveOnBowl},
    /*  3 */ {byName("jug"), byName("bowl"), nullptr, jugOnBowl},
    /*  4 */ {byName("kneadflour"), byName("collide"), nullptr, foldLands},
    /*  5 */ {byName("rolling pin"), byName("kneadedflour"), nullptr, rollingPinOnDough},
    /*  6 */ {byName("rolling pin"), byName("dangerZone"), beforeFirstRollStage, rollingPinInDanger},
    /*  7 */ {byName("cheeseSlice"), byName("grater"), nullptr, cheeseOnGrater},
    /*  8 */ {byName("knife"), byName("head"), nullptr, cutting::knifeOnHead},
    /*  9 */ {byName("knife"), byName("tail"), nullptr, cutting::knifeOnTail},
    /* 10 */ {byName("peelar"), byTag("peel"), nullptr, cutting::peelerOnPeel},
    /* 11 */ {byName("knife"), byTag("onion"), nullptr, cutting::knifeOnOnion},
    /* 12 */ {byName("knife"), byTag("capsicum"), nullptr, cutting::knifeOnCapsicum},
    /* 13 */ {byName("knife"), byTag("olive"), nullptr, cutting::knifeOnOlive},
    /* 14 */ {byName("knife"), byName("arm"), nullptr, cutting::knifeOnArm},
    /* 15 */ {byName("knife"), byName("leg"), nullptr, cutting::knifeOnLeg},
    /* 16 */ {byName("knife"), byName("leg2"), nullptr, cutting::knifeOnLeg2},
    /* 17 */ {byName("knife"), byName("p2"), nullptr, cutting::knifeOnP2},
    /* 18 */ {byName("knife"), byTag("chicken"), nullptr, cutting::knifeOnChicken},
    /* 19 */ {byName("spoon"), byName("dough"), nullptr, pizza::spoonOnDough},
    /* 20 */ {byName("spoon1"), byName("dough"), nullptr, pizza::spoon1OnDough},
    /* 21 */ {byTag("mashroom"), byName("dough"), nullptr, pizza::mashroomOnDough},
    /* 22 */ {byTag("capsicum"), byName("dough"), nullptr, pizza::capsicumOnDough},
    /* 23 */ {byTag("onion"), byName("dough"), nullptr, pizza::onionOnDough},
    /* 24 */ {byTag("chilli"), byName("dough"), nullptr, pizza::chilliOnDough},
    /* 25 */ {byTag("tomato"), byName("dough"), nullptr, pizza::tomatoOnDough},
    /* 26 */ {byTag("cheese"), byName("dough"), nullptr, pizza::cheeseOnDough},
    /* 27 */ {byTag("meat"), byName("dough"), nullptr, pizza::meatOnDough},
};

}  // namespace

std::span<const ContactRow> contactTable() { return kRows; }
