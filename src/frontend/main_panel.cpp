#include "frontend/main_panel.h"

#include <optional>
#include <span>

#include "frontend/parent_gate.h"
#include "frontend/parents_panel.h"
#include "frontend/story_slots.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/ads_manager.h"
#include "shell/back_press.h"
#include "shell/child_mode.h"
#include "shell/navigation.h"
#include "shell/sound_manager.h"
#include "shell/way_out.h"

static const pz::Register<MainPanel> reg("MainPanel", {{"onFuncbtn", &MainPanel::onFuncbtn}});

namespace {
void showNetwork2Interstitial() {
  if (auto* ads = AdsManager::instance()) ads->ShowNetwork2Interstitial();
}
void playClickSound() {
  if (auto* sound = SoundManager::instance()) sound->PlayClickSound();
}
void showSelectionMap() {
  if (auto* nav = NavigationManager::instance()) nav->SetGameScene(GameScene::SELECTION);
}
void quitGame(pz::World& w) {
  if (auto* p = w.services().platform) p->quit();
}
// Under child mode a grown-up quits by holding the back key this long, then passing the gate.
constexpr double kGrownUpsQuitHold = 3;
}  // namespace

void MainPanel::fields(pz::FieldVisitor& v) {
  v.visit("mainPanel", mainPanel);
  v.visit("storyPanel", storyPanel);
  v.visit("exitGame", exitGame);
  v.visit("convo", convo);
}

void MainPanel::start() { applyChildMode(); }

void MainPanel::applyChildMode() {
  // Under child mode nothing on the title leads out of the game.
  bool shown = !childMode(world());
  for (const char* name : {"rateButton", "moreAppButton", "moreGamesButton"})
    if (pz::Node* n = mainPanel ? mainPanel->findChild(name) : nullptr) n->setActive(shown);
}

void MainPanel::update() { OnBackKeyPressed(); }

bool MainPanel::selectedIs(std::string_view name) const {
  pz::Node* selected = world().events().selected();
  return selected && selected->name() == name;
}

void MainPanel::onFuncbtn() {
  if (selectedIs("playButton")) {
    showNetwork2Interstitial();
    playClickSound();
    mainPanel->setActive(false);
    storyPanel->setActive(true);
    startRoutine(Conversation());
  }
  if (selectedIs("skipButton")) {
    showNetwork2Interstitial();
    playClickSound();
    showSelectionMap();
    return;  // this screen is gone
  }
  if (selectedIs("rateButton")) way_out::openLink(world(), "rateUsUrl");
  if (selectedIs("moreAppButton")) way_out::openLink(world(), "developerPageUrl");
  if (selectedIs("yesButton")) {
    pz::World& w = world();
    ParentGate::ask(w, [&w] { quitGame(w); });
  }
  if (selectedIs("noButton")) exitGame->setActive(false);
}

void MainPanel::OnBackKeyPressed() {
  // A back press acts once, on what is on top in the frame it goes down: a
  // press that began on the map (which brought this title up), under the
  // loading cover or on the parent gate (which it closed) is not the title's,
  // however long it is held.
  bool wentDown = world().events().backWentDown();
  bool taken = back_press::taken(world());
  // The grown-ups' panel lies over the title: the press closes it, and no
  // dialog opens out of sight under it; held on, it is spent.
  if (auto* grownUps = node().get<ParentsPanel>();
      wentDown && !taken && grownUps && grownUps->panel && grownUps->panel->activeSelf()) {
    grownUps->Close();
    backHeldSince_ = -2;
    return;
  }
  // Under child mode a press of the back key leaves nothing; only a grown-up's long hold does.
  if (childMode(world())) {
    grownUpsQuit();
    return;
  }
  if (!wentDown || taken) return;
  auto* platform = world().services().platform;
  if (platform && platform->hasBackKey()) exitGame->setActive(true);
}

void MainPanel::grownUpsQuit() {
  pz::World& w = world();
  auto* platform = w.services().platform;
  if (!platform || !platform->hasBackKey() || !w.events().backHeld()) {
    backHeldSince_ = -1;
    return;
  }
  // A hold that began under the cover or on a gate, or that opened one, counts no more until let go.
  if (back_press::taken(w)) backHeldSince_ = -2;
  // So does a hold that began on another screen (the map it took back here).
  if (backHeldSince_ == -1 && !w.events().backWentDown()) backHeldSince_ = -2;
  if (backHeldSince_ == -2) return;
  if (backHeldSince_ < 0) backHeldSince_ = w.frame();
  if (w.frame() - backHeldSince_ < w.secondsToFrames(kGrownUpsQuitHold)) return;
  backHeldSince_ = -2;
  ParentGate::ask(
      w, [&w] { quitGame(w); }, false);
}

pz::Routine MainPanel::Conversation() {
  using P = StoryPanel;
  struct Step {
    std::optional<P> hide, show;
    double wait;  // seconds after the step
  };
  static constexpr Step kStory[] = {
      {{}, {}, 4},
      {P::Hello, P::Rumble, 5},
      {P::Rumble, P::WhatToMake, 5},
      {P::WhatToMake, P::Pizza, 10},
      {P::Pizza, P::Dough, 5},
      {P::Dough, P::Rolling, 4},
      {P::Rolling, P::Vegetables, 6},
      {P::Vegetables, P::Cheese, 5},
      {P::Cheese, P::Chicken, 4},
      {P::Chicken, P::Oven, 3},
      {P::Oven, P::CookTogether, 4},
  };
  // The grown-ups' short story: the chef's hello, the pizza and the call to
  // cook, each as long as in the whole story; it ends the same way.
  static constexpr Step kShortStory[] = {
      {{}, {}, 4}, {P::Hello, P::Pizza, 5}, {P::Pizza, P::CookTogether, 4}};
  std::span<const Step> story = shortStory(world()) ? std::span<const Step>(kShortStory) : kStory;
  for (const Step& step : story) {
    if (step.hide) slot(*this, *step.hide)->setActive(false);
    if (step.show) slot(*this, *step.show)->setActive(true);
    co_await pz::wait(step.wait);
  }
  slot(*this, P::CookTogether)->setActive(false);
  slot(*this, P::OffToStalls)->setActive(false);
  co_await pz::wait(2);
  showSelectionMap();
}
