/*
 * Runs the flour step from the bowl sliding in to the last kneading release. Kneading and folding
 * share kneadingCount: onPress raises it for the dough, onPress1 only for a fold whose stage is
 * showing, and the releases and showLumps act on the count they find. At 10 onRelease swaps the
 * dough for the first folding stage; nextstep and nextstep1 bring on the other two. Press numbers
 * and stage order come from kneading_timetable.h.
 */
#include "steps/knead_flour.h"

#include "platform/components.h"
#include "platform/node.h"
#include "shell/ads_manager.h"
#include "shell/game_scene.h"
#include "shell/navigation.h"
#include "shell/sound_manager.h"
#include "steps/flour_slots.h"
#include "steps/kneading_timetable.h"

// Handlers are reached through these strings: kFolds names "nextstep" and "nextstep1" as the calls
// a landing makes, so a rename has to be made in both places.
static const pz::Register<KneadFlour> reg("KneadFlour", {PZ_STEP_OPS(KneadFlour),
                                                         {"SetViewContent", &KneadFlour::SetViewContent},
                                                         {"onbtn", &KneadFlour::onbtn},
                                                         {"nextContent", &KneadFlour::nextContent},
                                                         {"onPress", &KneadFlour::onPress},
                                                         {"onRelease", &KneadFlour::onRelease},
                                                         {"onPress1", &KneadFlour::onPress1},
                                                         {"onRelease1", &KneadFlour::onRelease1},
                                                         {"nextstep", &KneadFlour::nextstep},
                                                         {"nextstep1", &KneadFlour::nextstep1}});

namespace {
constexpr NextButton kNext[] = {{"nextButton", nextKeyOf(GameScene::LEVEL0)}};
}

// The false keeps displayProgress from playing the win particles at completion, since onRelease
// plays them itself at press 16; with true, they and their sound would start twice.
const StepTable KneadFlour::kTable{"KneadFlour", kPreparationProgress, false, 2.0,
                                   kNext,        LeaveBy::SetGameScene};

void KneadFlour::fields(pz::FieldVisitor& v) {
  visitStepFields(v);
  v.visit("sieve", sieve);
  v.visit("bowl", bowl);
  v.visit("flour", flour);
  v.visit("jug", jug);
  v.visit("mixer", mixer);
  v.visit("mixerbar", mixerbar);
  v.visit("sievePos", sievePos);
  v.visit("bowlPos", bowlPos);
  v.visit("ingredientbowlPos", ingredientbowlPos);
  v.visit("ingredientPos", ingredientPos);
  v.visit("sievingPos", sievingPos);
  v.visit("mixerPos", mixerPos);
  v.visit("panel1", panel1);
  v.visit("panel2", panel2);
  v.visit("kneading", kneading);
  v.visit("kneading1", kneading1);
  v.visit("kneading2", kneading2);
  v.visit("kneading3", kneading3);
  v.visit("kneadUpArrow", kneadUpArrow);
  v.visit("kneadDownArrow", kneadDownArrow);
  v.visit("pointer", pointer);
  v.visit("flourParticle", flourParticle);
  v.visit("nextPanelbtn", nextPanelbtn);
  v.visit("kneadingCount", kneadingCount);
}

void KneadFlour::start() { SetViewContent(); }

void KneadFlour::SetViewContent() {
  MoveAction(bowl, bowlPos, 0.5f, pz::Ease::Linear);
  startRoutine(wait());
}

// Every slide takes 0.5 seconds and they start a second apart, so one piece is at rest before the
// next sets off: bowl at 0 (from SetViewContent), sieve at 1, flour at 2, pointer at 3.
pz::Routine KneadFlour::wait() {
  co_await pz::wait(1.0);
  MoveAction(sieve, sievePos, 0.5f, pz::Ease::Linear);
  co_await pz::wait(1.0);
  MoveAction(flour, ingredientPos, 0.5f, pz::Ease::Linear);
  co_await pz::wait(1.0);
  pointer->setActive(true);
}

void KneadFlour::onbtn() {
  std::string name = world().events().selectedName();
  if (name == "nextpanelButton") {
    AdsManager::instance()->ShowInterstitial();
    SoundManager::instance()->PlayClickSound();
    panel1->setActive(false);
    panel2->setActive(true);
  } else if (name == "tryAgainButton") {
    AdsManager::instance()->ShowInterstitial();
    NavigationManager::instance()->SetGameScene(GameScene::LEVEL0);
  } else {
    leaveByNextButton();
  }
}

void KneadFlour::nextContent() {
  MoveAction(sieve, sievingPos, 0.8f, pz::Ease::Linear);
  // The jug takes the spot that wait() brought the flour to.
  MoveAction(jug, ingredientPos, 1.0f, pz::Ease::Linear);
}

void KneadFlour::onPress() {
  ++kneadingCount;
  slot(kneading, KneadingChild::Rest)->setActive(false);
  slot(kneading, KneadingChild::Pressed)->setActive(true);
  if (kneadingCount == knead::kKneading.first) {
    kneadUpArrow->setActive(false);
    kneadDownArrow->setActive(true);
  }
  flourParticle->stop();
  SoundManager::instance()->PlaykneadSound();
  // The lumps hang under the resting look, hidden just above, so the new number is seen on
  // release.
  showLumps();
}

void KneadFlour::showLumps() {
  pz::Node* lumps = slot(slot(kneading, KneadingChild::Rest), DoughRestChild::Lumps);
  // Press 3 leaves 7, so children 0 to 6 stay on. The folds, 11 to 13, give 3, which readies the
  // dough for its second kneading.
  const int left = knead::lumpsLeft(kneadingCount);
  for (size_t i = 0; i < lumps->childCount(); ++i) lumps->child(i)->setActive(static_cast<int>(i) < left);
}

void KneadFlour::onRelease() {
  slot(kneading, KneadingChild::Rest)->setActive(true);
  slot(kneading, KneadingChild::Pressed)->setActive(false);
  kneadDownArrow->setActive(false);
  flourParticle->play();
  if (kneadingCount == knead::kKneading.last) {
    (this->*knead::kFolds[0].stage)->setActive(true);
    // The dough was put back to its resting look above, so it is not left pressed when it shows
    // again for press 14.
    kneading->setActive(false);
  }
  if (kneadingCount == knead::kKneadingAgain.last) {
    progressAction();
    winParticle->play();
    SoundManager::instance()->PlayParticleSound();
  }
}

// Each fold takes one press, of the stage the count has reached. Taps on a
// piece that is falling or has landed, in the second before the next stage
// shows, change nothing; counted, they would push kneadingCount past the
// value that the landing and the stage changes wait for. The piece folds
// over as the finger goes down (a child who holds on sees it fold at once,
// not when it lets go); the release drops a stage its press has not.
void KneadFlour::onPress1() {
  slot(kneading1, FoldChild::Hint)->setActive(false);
  // At count 10 this is kneading1, for press 11. Another tap then asks for press 12, but kneading2
  // is inactive until nextstep, so the count stays 11. After 13 there is no fold and the result is
  // nullptr.
  pz::Node* stage = foldFor(kneadingCount + 1);
  if (!stage || !stage->activeInHierarchy()) return;
  ++kneadingCount;
  showLumps();
  dropOnce();
}

void KneadFlour::onRelease1() { dropOnce(); }

void KneadFlour::dropOnce() {
  int fold = knead::foldNumber(kneadingCount);
  // After press 11 has dropped the first stage, its release finds fold 1 and dropped_ 1 and stops
  // here. A count without a fold gives 0, which also stops, so foldFor below never yields nullptr.
  if (fold <= dropped_) return;
  drop(foldFor(kneadingCount));
  dropped_ = fold;
}

pz::Node* KneadFlour::foldFor(int count) const {
  const knead::Fold* f = knead::foldAt(count);
  return f ? this->*(f->stage) : nullptr;
}

void KneadFlour::drop(pz::Node* stage) {
  slot(stage, FoldChild::Piece)->get<pz::RigidBody2D>()->setGravityScale(10);
  slot(stage, FoldChild::GuideLeft)->get<pz::BoxCollider2D>()->setEnabled(true);
  slot(stage, FoldChild::GuideRight)->get<pz::BoxCollider2D>()->setEnabled(true);
  slot(stage, FoldChild::Dust)->get<pz::ParticleSystem>()->play();
}

void KneadFlour::nextstep() {
  kneading1->setActive(false);
  kneading2->setActive(true);
}

void KneadFlour::nextstep1() {
  kneading2->setActive(false);
  kneading3->setActive(true);
}
