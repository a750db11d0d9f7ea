// Contact rows 8 to 18: the knife and the peeler on the cutting screens. Each
// counts its contacts in the tool's Collision and acts at fixed counts; a
// finished cut is one progress action on CuttingIngredients and may schedule
// the follow-up that opens the next part of the work.
#include "tools/cutting_rows.h"

#include "platform/components.h"
#include "platform/node.h"
#include "shell/sound_manager.h"
#include "steps/cutting_ingredients.h"
#include "steps/cutting_slots.h"
#include "tools/applicator_listener.h"
#include "tools/slots.h"

namespace cutting {

namespace {

SoundManager& sound() { return *SoundManager::instance(); }
void progress() { CuttingIngredients::instance()->progressAction(); }
// Every stroke is seen on the food at once, also those that only count.
void felt(pz::Node& piece) {
  if (CuttingIngredients* ci = CuttingIngredients::instance()) ci->reactToStroke(piece);
}

void collider(pz::Node* n, bool on) { n->get<pz::BoxCollider2D>()->setEnabled(on); }
void gravity(pz::Node& n, float g) { n.get<pz::RigidBody2D>()->setGravityScale(g); }

// A piece that comes off drops, and lands on the counter in front of the board.
void drop(pz::Node& n) {
  gravity(n, 1);
  if (CuttingIngredients* ci = CuttingIngredients::instance()) ci->landWhenFallen(n);
}

// The touched piece comes off: no more contacts, and it drops.
void fallAway(pz::Node& n) {
  collider(&n, false);
  drop(n);
}

// A cut slice tips over where it lies; only the next slice can be cut.
constexpr float kTippedY = -10, kTipped = -25;

struct SliceStage {
  int collision;
  float x;
};

// The slices lie in the order they are cut: the cut that brings the count
// to n opens the slice after it, the n-th from the first.
pz::Node* sliceOpenedBy(pz::Node* slices, int collision) {
  return slices->child(static_cast<size_t>(collision - 1));
}

// Rows 11 and 12 at 2..8: the cut slice tips over, the next one opens.
void tipSlice(pz::Node& touched, pz::Node* slices, int collision, float x) {
  collider(&touched, false);
  collider(sliceOpenedBy(slices, collision), true);
  touched.setLocalPosition({x, kTippedY, 0});
  touched.setLocalEuler({0, 0, kTipped});
}

// Rows 11 and 12 at 9: the last two slices tip over together.
constexpr int kLastSlice = 9;

void tipLastSlices(pz::Node& touched, pz::Node* slices, float lastX, float touchedX) {
  collider(&touched, false);
  pz::Node* last = sliceOpenedBy(slices, kLastSlice);
  last->setLocalEuler({0, 0, kTipped});
  last->setLocalPosition({lastX, kTippedY, 0});
  touched.setLocalPosition({touchedX, kTippedY, 0});
  touched.setLocalEuler({0, 0, kTipped});
}

constexpr SliceStage kOnionSlices[] = {{2, 112}, {3, 87}, {4, 60}, {5, 28}, {6, -5}, {7, -39}, {8, -68}};
constexpr SliceStage kCapsicumSlices[] = {{3, 87}, {4, 60}, {5, 28}, {6, -5}, {7, -39}, {8, -73}};
// The capsicum's second cut takes off its stalk end.
constexpr int kStalkCut = 2;

// Peel: the first 14 contacts only count; from the 15th each takes a piece.
constexpr int kPeelFrom = 15, kPeelPieces = 12;
// Olives: from the 10th contact each drops the olive and is progress.
constexpr int kOliveFrom = 10;

}  // namespace

// Row 8.
void knifeOnHead(ApplicatorListener& t, pz::Node& head) {
  sound().PlayChopingSound();
  felt(head);
  slot(head, CutEndChild::Mark)->setActive(true);
  ++t.Collision;
  if (t.Collision == 2) {
    fallAway(head);
    collider(slot(t, VegetableKnifeSlot::OnionTail), true);
    slot(t, VegetableKnifeSlot::Hint)->get<pz::Animator>()->setEnabled(true);
    slot(head, CutEndChild::Mark)->setActive(false);
    t.Collision = 0;
  }
}

// Row 9.
void knifeOnTail(ApplicatorListener& t, pz::Node& tail) {
  sound().PlayChopingSound();
  felt(tail);
  slot(tail, CutEndChild::Mark)->setActive(true);
  ++t.Collision;
  if (t.Collision == 2) {
    fallAway(tail);
    slot(tail, CutEndChild::Mark)->setActive(false);
    progress();
    t.Collision = 0;
    t.invoke("peeling", 2.0);
  }
}

// Row 10.
void peelerOnPeel(ApplicatorListener& t, pz::Node& peel) {
  sound().PlayChoppingSound();
  felt(peel);
  t.hand->setActive(false);
  ++t.Collision;
  if (t.Collision >= kPeelFrom) {
    fallAway(peel);
    ++t.peelarCount;
    if (t.peelarCount == kPeelPieces) {
      t.invoke("cutting", 2.0);
      progress();
    }
  }
}

// Row 11.
void knifeOnOnion(ApplicatorListener& t, pz::Node& slice) {
  sound().PlayChopingSound();
  felt(slice);
  ++t.Collision;
  pz::Node* slices = slot(t, VegetableKnifeSlot::OnionSlices);
  for (const SliceStage& s : kOnionSlices)
    if (t.Collision == s.collision) tipSlice(slice, slices, s.collision, s.x);
  if (t.Collision == kLastSlice) {
    tipLastSlices(slice, slices, -117, -93);
    progress();
    t.Collision = 0;
    t.startRoutine(t.nextContent());
  }
}

// Row 12.
void knifeOnCapsicum(ApplicatorListener& t, pz::Node& slice) {
  sound().PlayChopingSound();
  felt(slice);
  ++t.Collision;
  pz::Node* slices = slot(t, VegetableKnifeSlot::CapsicumSlices);
  if (t.Collision == kStalkCut) {
    // The stalk end drops where it is.
    collider(&slice, false);
    collider(sliceOpenedBy(slices, kStalkCut), true);
    drop(slice);
  }
  for (const SliceStage& s : kCapsicumSlices)
    if (t.Collision == s.collision) tipSlice(slice, slices, s.collision, s.x);
  if (t.Collision == kLastSlice) {
    tipLastSlices(slice, slices, -134, -105);
    progress();
    t.Collision = 0;
    t.startRoutine(t.nextContent1());
  }
}

// Row 13. The counter is not reset: every later contact drops an olive.
// Every olive the knife goes through shows cut at once, also while the
// contacts only count, so at the win none looks whole that was cut.
void knifeOnOlive(ApplicatorListener& t, pz::Node& olive) {
  sound().PlayChopingSound();
  felt(olive);
  olive.get<pz::Image>()->setEnabled(false);
  slot(olive, OliveChild::Cut)->setActive(true);
  ++t.Collision;
  if (t.Collision >= kOliveFrom) {
    drop(olive);
    progress();
  }
}

namespace {

// Rows 14 to 16: a limb comes off after five contacts.
struct Limb {
  void (*sound)();
  ChickenKnifeSlot hidden;  // hidden on every contact
  float knifeAngle;
  const char* separate;  // the limb's state once it is off
  bool progress;         // the cut is a progress action and opens the second leg
  const char* followUp;
  double after;
};
constexpr int kLimbContacts = 5;

void cutLimb(ApplicatorListener& t, pz::Node& limb, const Limb& l) {
  l.sound();
  felt(limb);
  ++t.Collision;
  slot(t, l.hidden)->setActive(false);
  t.node().setLocalEuler({0, 0, l.knifeAngle});
  auto* anim = limb.get<pz::Animator>();
  anim->play(limb.name());
  if (t.Collision >= kLimbContacts) {
    anim->play(l.separate);
    collider(&limb, false);
    drop(limb);
    if (l.progress) {
      collider(slot(slot(t, ChickenKnifeSlot::Body), ChickenBodyChild::Leg2), true);
      progress();
    }
    t.invoke(l.followUp, l.after);
    t.Collision = 0;
  }
}

void chopSound() { sound().PlayChopingSound(); }
void choppingSound() { sound().PlayChoppingSound(); }

constexpr Limb kArm{
    choppingSound, ChickenKnifeSlot::ArmHint, -48, "seprateFrombody", false, "LegCutting", 1.0};
constexpr Limb kLeg{chopSound, ChickenKnifeSlot::LegHint, -14, "seprateleg", true, "legCutting", 2.0};
constexpr Limb kLeg2{chopSound, ChickenKnifeSlot::Leg2Hint, 16, "seprateleg2", false, "skinPeeling", 1.0};

// Row 18: where each cut breast slice is laid.
struct LaidSlice {
  int collision;
  float x, y;
};
constexpr LaidSlice kBreastSlices[] = {{2, 257, -10}, {3, 198, -10}, {4, 140, -10}, {5, 80, -10},
                                       {6, 5, -10},   {7, -60, -13}, {8, -140, -31}};
constexpr LaidSlice kLastBreastSlice{9, -211, -43};
constexpr int kHalvingContacts = 10;

}  // namespace

void knifeOnArm(ApplicatorListener& t, pz::Node& arm) { cutLimb(t, arm, kArm); }    // row 14
void knifeOnLeg(ApplicatorListener& t, pz::Node& leg) { cutLimb(t, leg, kLeg); }    // row 15
void knifeOnLeg2(ApplicatorListener& t, pz::Node& leg) { cutLimb(t, leg, kLeg2); }  // row 16

// Row 17.
void knifeOnP2(ApplicatorListener& t, pz::Node& p2) {
  sound().PlayChopingSound();
  felt(p2);
  ++t.Collision;
  slot(t, ChickenKnifeSlot::ArmHint)->setActive(false);
  t.node().setLocalEuler({15, -176, 38});
  auto* anim = p2.parent()->get<pz::Animator>();
  anim->play("cuttingChicken");
  if (t.Collision >= kHalvingContacts) {
    anim->play("cutInhalf");
    collider(&p2, false);
    p2.get<pz::Canvas>()->setEnabled(false);
    progress();
    t.invoke("chopping", 0.5);
    t.Collision = 0;
  }
}

// Row 18. The counter is not reset and nothing follows the last slice.
void knifeOnChicken(ApplicatorListener& t, pz::Node& slice) {
  sound().PlayChopingSound();
  felt(slice);
  ++t.Collision;
  pz::Node* slices = slot(slot(t, ChickenKnifeSlot::Breast), BreastChild::Slices);
  for (const LaidSlice& s : kBreastSlices) {
    if (t.Collision != s.collision) continue;
    collider(&slice, false);
    collider(sliceOpenedBy(slices, s.collision), true);
    slice.setLocalPosition({s.x, s.y, 0});
  }
  if (t.Collision == kLastBreastSlice.collision) {
    collider(&slice, false);
    slice.setLocalPosition({kLastBreastSlice.x, kLastBreastSlice.y, 0});
    progress();
  }
}

}  // namespace cutting
