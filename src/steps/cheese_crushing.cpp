/*
 * Binds the cheese-grating screen to the shared step controller: the table supplies its progress
 * and next-button settings, start() lays out the scene, and the registered operations let the
 * scene call the methods by name.
 */
#include "steps/cheese_crushing.h"

#include "platform/node.h"

static const pz::Register<CheeseCrushing> reg("CheeseCrushing",
                                              {PZ_STEP_OPS(CheeseCrushing),
                                               {"SetViewContent", &CheeseCrushing::SetViewContent},
                                               {"onbtn", &CheeseCrushing::onbtn}});

namespace {
// LEVEL3 is index 3 in kSteps, so the key comes from row 4: "chickenButton".
constexpr NextButton kNext[] = {{"nextButton", nextKeyOf(GameScene::LEVEL3)}};
}

const StepTable CheeseCrushing::kTable{"CheeseCrushing",     kPreparationProgress, false, 2.0, kNext,
                                       LeaveBy::SetGameScene};

void CheeseCrushing::fields(pz::FieldVisitor& v) {
  visitStepFields(v);
  v.visit("grater", grater);
  v.visit("graterPos", graterPos);
  v.visit("cheeseSlice", cheeseSlice);
  v.visit("cheeseSlicePos", cheeseSlicePos);
  v.visit("pointer", pointer);
}

void CheeseCrushing::start() { SetViewContent(); }

void CheeseCrushing::SetViewContent() {
  // Both slides take the same half second, so the two arrive together.
  MoveAction(grater, graterPos, 0.5f, pz::Ease::Linear);
  MoveAction(cheeseSlice, cheeseSlicePos, 0.5f, pz::Ease::Linear);
  pointer->setActive(true);
}

void CheeseCrushing::onbtn() { leaveByNextButton(); }
