// Step scaffolding: what every cooking-step controller shares, written once.
//
// A step controller counts its remaining progress actions in `count`; each
// progress action decrements it and calls displayProgress, which fills the
// bar and changes the reacting face from a progress table. At 0 the
// controller's completion extras run and ShowLevelComplete is scheduled by
// name on the controller; it opens the panel and starts ProgressDisplay,
// which shows the next button 3 s later. The next button writes the step's
// unlock key and returns to the selection map.
//
// How controllers differ is data (StepTable). A controller derives from
// StepController<Self>, defines `static const StepTable kTable;` and lists
// PZ_STEP_OPS(Self) in its Register so that the delayed call resolves. It may
// define `pz::Node* completionHint()` for a node to activate at completion.
//
// The level-fail sequence (MixerScript, PizzaMaking) and the move tween are
// free functions below, for classes that are not step controllers.
#pragma once
#include <span>
#include <string_view>

#include "platform/component.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "shell/steps.h"

namespace pz {
class Node;
class ParticleSystem;
}  // namespace pz

/// One row of a progress table: the fill and the face's state for `count`.
struct ProgressRow {
  int count;
  float fill;
  const char* state;  // nullptr: the face is left as it was
};

/// Preparation steps (flour, dough, cutting, cheese): 5 progress actions.
inline constexpr ProgressRow kPreparationProgress[] = {
    {4, 0.2f, nullptr}, {3, 0.4f, "happy"}, {2, 0.6f, nullptr}, {1, 0.8f, "nutral"}, {0, 1.0f, "satisfied"},
};

/// The pizza step: 8 progress actions.
inline constexpr ProgressRow kPizzaProgress[] = {
    {7, 0.1f, nullptr}, {6, 0.2f, nullptr},  {5, 0.4f, "happy"}, {4, 0.5f, nullptr},
    {3, 0.7f, nullptr}, {2, 0.8f, "nutral"}, {1, 0.9f, nullptr}, {0, 1.0f, "satisfied"},
};

/// A next button's node name and the unlock key it writes (nextKeyOf its step).
struct NextButton {
  const char* button;
  std::string_view unlockKey;
};

/// Which of the navigation's two equivalent operations the step calls.
enum class LeaveBy { SetGameScene, ReplaceScene };

/// The per-controller constants.
struct StepTable {
  const char* controller;  // class name, for observers
  std::span<const ProgressRow> progress;
  bool winParticleAtCompletion;  // play winParticle and the particle sound at 0
  double completeDelay;          // seconds from count 0 to ShowLevelComplete
  std::span<const NextButton> nextButtons;
  LeaveBy leaveBy;
};

/// Fields of every step controller; the screen template fills them.
struct StepFields {
  int count = 5;
  pz::Node* slider = nullptr;
  pz::Node* emojiDisplay = nullptr;
  pz::Node* levelcomplete = nullptr;  // its face: LevelCompleteChild::Face
  pz::Node* character = nullptr;
  pz::Node* characterPos = nullptr;
  pz::Node* next = nullptr;
  pz::ParticleSystem* winParticle = nullptr;
};

namespace step {

void visitFields(pz::FieldVisitor& v, StepFields& f);

/// Applies the row for f.count (none: nothing changes); at 0 runs the
/// completion extras and schedules "ShowLevelComplete" on `owner`.
void displayProgress(pz::Component& owner, StepFields& f, const StepTable& t, pz::Node* completionHint);

/// Sound, panel, the character's slide. The caller then starts ProgressDisplay.
void showLevelComplete(StepFields& f);
pz::Routine progressDisplay(StepFields* f);

/// The next-button case of onbtn: true when the selected control is one of
/// the table's next buttons (and the step has then been left).
bool leaveByNextButton(pz::Component& owner, const StepTable& t);

/// Level fail: sound, panel, the reacting character slides to its target.
/// The caller then starts its `wait` routine, made by levelFailWait.
void showLevelFail(pz::Node* levelfail, pz::Node* who, pz::Node* target);
pz::Routine levelFailWait(pz::Node* who, pz::Node* tryAgain);

/// One progress action on the live step controller of class `controller`,
/// found by its registered name, so that a tool need not know every step.
/// Nothing happens when the running screen has no such controller.
void progressActionOn(std::string_view controller);

}  // namespace step

template <class Self>
class StepController : public pz::ComponentOf<Self>, public StepFields {
 public:
  /// The live controller of this class on the running screen, or nullptr.
  static Self* instance() {
    if (Self* s = _instance.get()) return s;
    if (!pz::World::hasCurrent()) return nullptr;
    Self* s = pz::World::current().template findFirst<Self>();
    _instance = pz::Ref<Self>(s);
    return s;
  }

  void MoveAction(pz::Node* obj, pz::Node* pos, float time, pz::Ease actionType) {
    this->world().tweens().moveTo(*obj, *pos, time, actionType);
  }
  void displayProgress() { step::displayProgress(*this, *this, Self::kTable, self().completionHint()); }
  void ShowLevelComplete() {
    step::showLevelComplete(*this);
    this->startRoutine(ProgressDisplay());
  }
  pz::Routine ProgressDisplay() { return step::progressDisplay(this); }

  /// One progress action: count down, then show it.
  void progressAction() {
    --count;
    self().displayProgress();
  }

  pz::Node* completionHint() { return nullptr; }

 protected:
  bool leaveByNextButton() { return step::leaveByNextButton(*this, Self::kTable); }
  void visitStepFields(pz::FieldVisitor& v) { step::visitFields(v, *this); }

 private:
  Self& self() { return static_cast<Self&>(*this); }
  static inline pz::Ref<Self> _instance;
};

/// The scaffolding's operations that delayed calls and bindings name.
#define PZ_STEP_OPS(T)                                                                      \
  {"displayProgress", &T::displayProgress}, {"ShowLevelComplete", &T::ShowLevelComplete}, { \
    "progressAction", &T::progressAction                                                    \
  }
