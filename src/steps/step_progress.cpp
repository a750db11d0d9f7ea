/*
 * Holds the behaviour that step controllers share: showing progress, completing or failing the
 * level, and leaving for the selection scene. The functions keep no state of their own; they work
 * on the StepFields and StepTable handed to them. Reaching count 0 makes displayProgress schedule
 * the owner's ShowLevelComplete by name.
 */
#include "steps/step_progress.h"

#include "platform/components.h"
#include "platform/node.h"
#include "platform/services.h"
#include "shell/ads_manager.h"
#include "shell/game_scene.h"
#include "shell/navigation.h"
#include "shell/sound_manager.h"
#include "steps/hint_hand.h"
#include "steps/level_complete_slots.h"

namespace step {

namespace {
void play(pz::Node* n, const char* state) {
  if (auto* a = n->get<pz::Animator>()) a->play(state);
}
}  // namespace

void visitFields(pz::FieldVisitor& v, StepFields& f) {
  v.visit("count", f.count);
  v.visit("slider", f.slider);
  v.visit("emojiDisplay", f.emojiDisplay);
  v.visit("levelcomplete", f.levelcomplete);
  v.visit("character", f.character);
  v.visit("characterPos", f.characterPos);
  v.visit("next", f.next);
  v.visit("winParticle", f.winParticle);
}

void displayProgress(pz::Component& owner, StepFields& f, const StepTable& t, pz::Node* completionHint) {
  hint::noteProgress();
  const ProgressRow* row = nullptr;
  // Without a row for this count the bar and the face stay as they are, yet the observers are
  // still told, with an empty state and the current fill.
  for (const ProgressRow& r : t.progress)
    if (r.count == f.count) row = &r;
  auto* bar = f.slider->get<pz::Image>();
  if (row) {
    bar->setFill(row->fill);
    if (row->state) play(f.emojiDisplay, row->state);
  }
  owner.world().services().observers.emit(pz::Observed{
      pz::Observed::Progress, t.controller, row && row->state ? row->state : "", f.count, bar->fillAmount});
  // Completion needs a row for count 0 in the table; reaching 0 without one would never open the
  // panel.
  if (!row || row->count != 0) return;
  if (completionHint) completionHint->setActive(true);
  if (t.winParticleAtCompletion) {
    f.winParticle->play();
    SoundManager::instance()->PlayParticleSound();
  }
  owner.invoke("ShowLevelComplete", t.completeDelay);
}

void showLevelComplete(StepFields& f) {
  SoundManager::instance()->PlaylevelCompleteSound();
  f.levelcomplete->setActive(true);
  f.character->world()->tweens().moveTo(*f.character, *f.characterPos, 0.8f, pz::Ease::Linear);
}

// Counted from its start, the face changes at 1, 1.5 and 2 seconds and the next button shows at 3.
// `f` is read after the waits, so it must outlive the routine.
pz::Routine progressDisplay(StepFields* f) {
  pz::Node* face = slot(f->levelcomplete, LevelCompleteChild::Face);
  co_await pz::wait(1.0);
  SoundManager::instance()->PlayAmazingSound();
  play(face, "smile");
  co_await pz::wait(0.5);
  play(face, "happydisplay");
  co_await pz::wait(0.5);
  play(face, "satisfieddisplay");
  co_await pz::wait(1.0);
  f->next->setActive(true);
}

bool leaveByNextButton(pz::Component& owner, const StepTable& t) {
  std::string name = owner.world().events().selectedName();
  for (const NextButton& b : t.nextButtons) {
    if (name != b.button) continue;
    AdsManager::instance()->ShowInterstitial();
    SoundManager::instance()->PlayClickSound();
    // The unlock is stored before the scene change is requested, so it is already set when the
    // selection scene comes up.
    owner.world().services().prefs->setInt(b.unlockKey, 1);
    if (t.leaveBy == LeaveBy::ReplaceScene) NavigationManager::instance()->ReplaceScene(GameScene::SELECTION);
    else NavigationManager::instance()->SetGameScene(GameScene::SELECTION);
    return true;
  }
  return false;
}

void showLevelFail(pz::Node* levelfail, pz::Node* who, pz::Node* target) {
  // A sorry sound: the level-complete jingle here told a child it had won.
  SoundManager::instance()->PlayLevelFailSound();
  levelfail->setActive(true);
  who->world()->tweens().moveTo(*who, *target, 0.8f, pz::Ease::Linear);
}

pz::Routine levelFailWait(pz::Node* who, pz::Node* tryAgain) {
  co_await pz::wait(3.0);
  play(who, "excited");
  co_await pz::wait(0.5);
  tryAgain->setActive(true);
}

// Does nothing when the class name is not registered or no world is current; otherwise only the
// first component found gets the call.
void progressActionOn(std::string_view controller) {
  const pz::ClassInfo* cls = pz::ClassRegistry::get().find(controller);
  if (!cls || !pz::World::hasCurrent()) return;
  if (pz::Component* c = pz::World::current().findFirst(*cls)) c->call("progressAction");
}

}  // namespace step
