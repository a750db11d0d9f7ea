#include "frontend/parents_panel.h"

#include "frontend/main_panel.h"
#include "frontend/parent_gate.h"
#include "frontend/sound_toggles.h"
#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/child_mode.h"
#include "shell/sound_manager.h"

static const pz::Register<ParentsPanel> reg("ParentsPanel", {{"Open", &ParentsPanel::Open},
                                                             {"Close", &ParentsPanel::Close},
                                                             {"ToggleChildMode", &ParentsPanel::ToggleChildMode},
                                                             {"ToggleParentGate", &ParentsPanel::ToggleParentGate},
                                                             {"ToggleShortStory", &ParentsPanel::ToggleShortStory},
                                                             {"ToggleMusic", &ParentsPanel::ToggleMusic},
                                                             {"ToggleCues", &ParentsPanel::ToggleCues}});

namespace {
void playClickSound() {
  if (auto* sound = SoundManager::instance()) sound->PlayClickSound();
}

// The family's switches kept in the settings: each a row of the card, named
// in the template, with a "switch" holding its "on" mark, and a "hint" and a
// "note" (shown instead of the hint while the command line holds it on).
struct SettingRow {
  const char* row;
  const char* key;
};
constexpr SettingRow kSettingRows[] = {
    {"childMode", kChildModeKey},
    {"askFirst", kParentGateKey},
    {"shortStory", kShortStoryKey},
};

// A switch that takes no taps is greyed.
constexpr pz::Color kSwitchLook{255, 255, 255, 255};
constexpr pz::Color kLockedSwitchLook{170, 170, 170, 255};

void setActive(pz::Node* n, bool on) {
  if (n) n->setActive(on);
}
}  // namespace

void ParentsPanel::fields(pz::FieldVisitor& v) {
  v.visit("panel", panel);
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

void ParentsPanel::ToggleChildMode() { flip(kChildModeKey); }
void ParentsPanel::ToggleParentGate() { flip(kParentGateKey); }
void ParentsPanel::ToggleShortStory() { flip(kShortStoryKey); }

void ParentsPanel::flip(const char* key) {
  // Held on by the command line: the settings would change nothing now.
  if (switchForced(key)) return;
  if (pz::PrefStore* settings = world().services().settings) settings->setInt(key, switchOn(world(), key) ? 0 : 1);
  playClickSound();
  if (auto* title = world().findFirst<MainPanel>()) title->applyChildMode();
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
  pz::Node* card = panel ? panel->findChild("card") : nullptr;
  for (const SettingRow& r : kSettingRows) {
    pz::Node* row = card ? card->findChild(r.row) : nullptr;
    if (!row) continue;
    bool locked = switchForced(r.key);
    if (pz::Node* sw = row->findChild("switch")) {
      pz::Node* mark = sw->findChild("on");
      setActive(mark, switchOn(world(), r.key));
      if (auto* button = sw->get<pz::Button>()) button->interactable = !locked;
      for (pz::Node* n : {sw, mark})
        if (auto* look = n ? n->get<pz::Image>() : nullptr) look->setColor(locked ? kLockedSwitchLook : kSwitchLook);
    }
    setActive(row->findChild("hint"), !locked);
    setActive(row->findChild("note"), locked);
  }
  auto* toggles = world().findFirst<SoundToggles>();
  setActive(musicOn, !toggles || !toggles->musicMuted());
  setActive(cuesOn, !toggles || !toggles->cuesMuted());
}
