// CheeseCrushing: the controller of the cheese-grating step. It slides the
// grater and the cheese slice in and shows the hint hand at once; the slice's
// contacts with the grater perform its five progress actions, and its next
// button opens the chicken-cutting step.
#pragma once
#include "steps/step_progress.h"

class CheeseCrushing : public StepController<CheeseCrushing> {
 public:
  static const StepTable kTable;

  pz::Node* grater = nullptr;
  pz::Node* graterPos = nullptr;
  pz::Node* cheeseSlice = nullptr;
  pz::Node* cheeseSlicePos = nullptr;
  pz::Node* pointer = nullptr;

  void fields(pz::FieldVisitor& v) override;
  void start() override;

  void SetViewContent();
  /// The next button: unlocks the chicken-cutting step.
  void onbtn();
};
