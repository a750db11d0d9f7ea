#include "frontend/parents_panel.h"

#include "frontend/main_panel.h"
#include "frontend/parent_gate.h"
#include "frontend/sound_toggles.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/child_mode.h"
#include "shell/sound_manager.h"

static const pz::Register<ParentsPanel> reg("ParentsPanel", {{"Open", &ParentsPanel::Open},
                                                             {"Close", &ParentsPanel::Close},
                                                             {"ToggleChildMode", &ParentsPanel::ToggleChildMode},
                                                             {"ToggleParentGate", &ParentsPanel::ToggleParentGate},
                                                             {"ToggleMusic", &ParentsPanel::ToggleMusic},
                                                             {"ToggleCues", &ParentsPanel::ToggleCues}});

namespace {
void playClickSound() {
  if (auto* sound = SoundManager::instance()) sound->PlayClickSound();
}
}  // namespace

void ParentsPanel::fields(pz::FieldVisitor& v) {
  v.visit("panel", panel);
  v.visit("childModeOn", childModeOn);
  v.visit("parentGateOn", parentGateOn);
  v.visit("musicOn", musicOn);
  v.visit("cuesOn", cuesOn);
}

void ParentsPanel::Open() {
  // The panel is part of the title: a gate passed after the title went opens nothing.
  pz::Ref<ParentsPanel> self(this);
  ParentGate::ask(
      world(),
      [self] {
        if (ParentsPanel* p = self.get()) p->show();
      },
      false);
}

void ParentsPanel::show() {
  if (!panel) return;
  panel->setActive(true);
  refresh();
}

void ParentsPanel::Close() {
  playClickSound();
  if (panel) panel->setActive(false);
}

void ParentsPanel::ToggleChildMode() {
  if (pz::PrefStore* settings = world().services().settings)
    settings->setInt(kChildModeKey, childMode(world()) ? 0 : 1);
  playClickSound();
  if (auto* title = world().findFirst<MainPanel>()) title->applyChildMode();
  refresh();
}

void ParentsPanel::ToggleParentGate() {
  if (pz::PrefStore* settings = world().services().settings)
    settings->setInt(kParentGateKey, ::parentGateOn(world()) ? 0 : 1);
  playClickSound();
  refresh();
}

void ParentsPanel::ToggleMusic() {
  if (auto* toggles = world().findFirst<SoundToggles>()) toggles->ToggleMusic();
  refresh();
}

void ParentsPanel::ToggleCues() {
  if (auto* toggles = world().findFirst<SoundToggles>()) toggles->ToggleCues();
  refresh();
}

void ParentsPanel::refresh() {
  auto* toggles = world().findFirst<SoundToggles>();
  if (childModeOn) childModeOn->setActive(childMode(world()));
  if (parentGateOn) parentGateOn->setActive(::parentGateOn(world()));
  if (musicOn) musicOn->setActive(!toggles || !toggles->musicMuted());
  if (cuesOn) cuesOn->setActive(!toggles || !toggles->cuesMuted());
}
