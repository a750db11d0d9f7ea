// RollingDough: the controller of the dough-rolling step. It has nothing
// beyond the shared step pattern: the rolling pin's passes over the dough
// perform its five progress actions; at the end it plays the win particles,
// opens the level-complete panel and its next button opens the cutting step.
#pragma once
#include "steps/step_progress.h"

class RollingDough : public StepController<RollingDough> {
 public:
  static const StepTable kTable;

  void fields(pz::FieldVisitor& v) override;
  /// The next button: unlocks the ingredient-cutting step.
  void onbtn();
};
