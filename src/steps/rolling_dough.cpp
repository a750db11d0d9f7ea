/*
 * Supplies the rolling step's settings to the shared scaffolding: at count 0 the win particle
 * plays, the panel follows 3 s later, and the next button leaves through ReplaceScene.
 */
#include "steps/rolling_dough.h"

static const pz::Register<RollingDough> reg("RollingDough",
                                            {PZ_STEP_OPS(RollingDough), {"onbtn", &RollingDough::onbtn}});

namespace {
constexpr NextButton kNext[] = {{"nextButton", nextKeyOf(GameScene::LEVEL1)}};
}

const StepTable RollingDough::kTable{"RollingDough", kPreparationProgress, true, 3.0,
                                     kNext,          LeaveBy::ReplaceScene};

void RollingDough::fields(pz::FieldVisitor& v) { visitStepFields(v); }

void RollingDough::onbtn() { leaveByNextButton(); }
