// KneadFlour: the controller of the flour step. It brings the bowl, the sieve
// and the flour in, moves the sieve aside and the jug in once sifting is done,
// switches from the mixing panel to the kneading panel, and runs the kneading
// presses and the three folding stages. The tools and the mixer perform the
// step's first four progress actions; the last kneading release the fifth.
#pragma once
#include "steps/step_progress.h"

namespace pz {
class ParticleSystem;
}

class KneadFlour : public StepController<KneadFlour> {
 public:
  static const StepTable kTable;

  pz::Node* sieve = nullptr;
  pz::Node* bowl = nullptr;
  pz::Node* flour = nullptr;
  pz::Node* jug = nullptr;
  pz::Node* mixer = nullptr;
  pz::Node* mixerbar = nullptr;
  pz::Node* sievePos = nullptr;
  pz::Node* bowlPos = nullptr;
  pz::Node* ingredientbowlPos = nullptr;
  pz::Node* ingredientPos = nullptr;
  pz::Node* sievingPos = nullptr;
  pz::Node* mixerPos = nullptr;
  pz::Node* panel1 = nullptr;
  pz::Node* panel2 = nullptr;
  /// Its looks at rest and pressed (KneadingChild).
  pz::Node* kneading = nullptr;
  /// Folding stages (FoldChild); only kneading1 shows a hint.
  pz::Node* kneading1 = nullptr;
  pz::Node* kneading2 = nullptr;
  pz::Node* kneading3 = nullptr;
  pz::Node* kneadUpArrow = nullptr;
  pz::Node* kneadDownArrow = nullptr;
  pz::Node* pointer = nullptr;
  pz::ParticleSystem* flourParticle = nullptr;
  pz::Node* nextPanelbtn = nullptr;
  /// Presses over the kneading panel, by the timetable in kneading_timetable.h.
  int kneadingCount = 0;

  void fields(pz::FieldVisitor& v) override;
  void start() override;

  void SetViewContent();
  /// The intro: the sieve, the flour and the hint hand come in one by one.
  pz::Routine wait();
  void onbtn();
  void nextContent();
  void onPress();
  void onRelease();
  void onPress1();
  void onRelease1();
  void nextstep();
  void nextstep1();

  pz::Node* completionHint() { return pointer; }

 private:
  /// The folding stage whose press brings kneadingCount to `count`, or nullptr.
  pz::Node* foldFor(int count) const;
  /// The folding piece of `stage` falls onto the board.
  void drop(pz::Node* stage);
  /// Drops the stage of the count's fold, unless it has been dropped.
  void dropOnce();
  /// The dough at rest shows the flour lumps that the presses so far left.
  void showLumps();
  /// Folding stages whose piece has been dropped, 0 to 3.
  int dropped_ = 0;
};
