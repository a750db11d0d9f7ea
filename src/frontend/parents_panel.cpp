#include "frontend/parents_panel.h"

#include <string>

#include "frontend/main_panel.h"
#include "frontend/parent_gate.h"
#include "frontend/sound_toggles.h"
#include "platform/components.h"
#include "platform/i18n.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/child_mode.h"
#include "shell/sound_manager.h"

static const pz::Register<ParentsPanel> reg("ParentsPanel",
                                            {{"Open", &ParentsPanel::Open},
                                             {"Close", &ParentsPanel::Close},
                                             {"ToggleChildMode", &ParentsPanel::ToggleChildMode},
                                             {"ToggleParentGate", &ParentsPanel::ToggleParentGate},
                                             {"ToggleShortStory", &ParentsPanel::ToggleShortStory},
                                             {"ToggleLessMotion", &ParentsPanel::ToggleLessMotion},
                                             {"ToggleMusic", &ParentsPanel::ToggleMusic},
                                             {"ToggleCues", &ParentsPanel::ToggleCues},
                                             {"NextLanguage", &ParentsPanel::NextLanguage}});

namespace {
void playClickSound() {
  if (auto* sound = SoundManager::instance()) sound->PlayClickSound();
}

// A switch that takes no taps is greyed.
constexpr pz::Color kSwitchLook{255, 255, 255, 255};
constexpr pz::Color kLockedSwitchLook{170, 170, 170, 255};

// The family's switches kept in the settings: each a row of the card, named
// in the template, with a "switch" holding its "on" mark, and a "hint" and a
// "note" (shown instead of the hint while the command line or the household
// holds it).
struct SettingRow {
  const char* row;
  const char* key;
};
constexpr SettingRow kSettingRows[] = {
    {"childMode", kChildModeKey},
    {"askFirst", kParentGateKey},
    {"shortStory", kShortStoryKey},
    {"lessMotion", kReducedMotionKey},
};

// Why a row takes no taps, or nullptr when it does.
const char* heldBecause(pz::World& world, const char* key) {
  if (switchForced(key)) return pz::i18n::N_("Set for this run when the game was started");
  const pz::PrefStore* settings = world.services().settings;
  if (settings && settings->locked(key)) return pz::i18n::N_("Set for the whole household");
  return nullptr;
}

// `look` is the control's colour while it takes taps.
void greyOut(pz::Node* n, bool locked, pz::Color look = kSwitchLook) {
  if (auto* image = n ? n->get<pz::Image>() : nullptr) image->setColor(locked ? kLockedSwitchLook : look);
  if (auto* button = n ? n->get<pz::Button>() : nullptr) button->interactable = !locked;
}
// The language button's own colour.
constexpr pz::Color kChoiceLook{0xf2, 0xcf, 0x8f, 255};

// The language row's hint; "{language}" is what following the system shows.
const std::string kLanguageHint = "“System” follows the computer's language: {language}";

void setActive(pz::Node* n, bool on) {
  if (n) n->setActive(on);
}
}  // namespace

void ParentsPanel::fields(pz::FieldVisitor& v) {
  v.visit("panel", panel);
  v.visit("musicOn", musicOn);
  v.visit("cuesOn", cuesOn);
  v.visit("languageName", languageName);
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
void ParentsPanel::ToggleLessMotion() { flip(kReducedMotionKey); }

void ParentsPanel::flip(const char* key) {
  // Held by the command line or the household: the settings would change nothing now.
  if (heldBecause(world(), key)) return;
  if (pz::PrefStore* settings = world().services().settings)
    settings->setInt(key, switchOn(world(), key) ? 0 : 1);
  playClickSound();
  if (auto* title = world().findFirst<MainPanel>()) title->applyChildMode();
  refresh();
}

void ParentsPanel::ToggleMusic() {
  if (heldBecause(world(), SoundToggles::kMusicKey)) return;
  if (auto* toggles = world().findFirst<SoundToggles>()) toggles->ToggleMusic();
  refresh();
}

void ParentsPanel::ToggleCues() {
  if (heldBecause(world(), SoundToggles::kCuesKey)) return;
  if (auto* toggles = world().findFirst<SoundToggles>()) toggles->ToggleCues();
  refresh();
}

// The language the row names: the one shown, unless it is what following the
// system gives and the family chose that (""). A language the command line
// started the game in is named as itself, not as "System".
std::string ParentsPanel::languageNamed() {
  std::string chosen = pz::i18n::chosenLanguage(world().services().settings);
  std::string shown(pz::i18n::current());
  bool following = chosen.empty() && !pz::i18n::givenOnCommandLine();
  return following && shown == pz::i18n::systemOrEnglish() ? std::string() : shown;
}

void ParentsPanel::NextLanguage() {
  if (heldBecause(world(), std::string(pz::i18n::kSettingKey).c_str())) return;
  auto languages = pz::i18n::languages();
  std::string now = languageNamed();
  // Place 0 is "follow the system", place k the k-th language.
  size_t place = 0;
  for (size_t i = 0; i < languages.size(); ++i)
    if (languages[i].code == now) place = i + 1;
  size_t next = (place + 1) % (languages.size() + 1);
  playClickSound();
  pz::i18n::setLanguage(world(), next == 0 ? std::string_view() : languages[next - 1].code);
  refresh();
}

void ParentsPanel::refresh() {
  pz::Node* card = panel ? panel->findChild("card") : nullptr;
  for (const SettingRow& r : kSettingRows) {
    pz::Node* row = card ? card->findChild(r.row) : nullptr;
    if (!row) continue;
    const char* why = heldBecause(world(), r.key);
    if (pz::Node* sw = row->findChild("switch")) {
      pz::Node* mark = sw->findChild("on");
      setActive(mark, switchOn(world(), r.key));
      greyOut(sw, why);
      greyOut(mark, why);
    }
    setActive(row->findChild("hint"), !why);
    pz::Node* note = row->findChild("note");
    setActive(note, why);
    if (auto* t = note && why ? note->get<pz::Text>() : nullptr) t->setMessage(why);
  }
  auto* toggles = world().findFirst<SoundToggles>();
  setActive(musicOn, !toggles || !toggles->musicMuted());
  setActive(cuesOn, !toggles || !toggles->cuesMuted());
  for (auto [row, key] :
       {std::pair{"music", SoundToggles::kMusicKey}, std::pair{"sounds", SoundToggles::kCuesKey}})
    if (pz::Node* r = card ? card->findChild(row) : nullptr) {
      pz::Node* sw = r->findChild("switch");
      greyOut(sw, heldBecause(world(), key));
      greyOut(sw ? sw->findChild("on") : nullptr, heldBecause(world(), key));
    }
  pz::Node* languageRow = card ? card->findChild("language") : nullptr;
  if (pz::Node* choice = languageRow ? languageRow->findChild("choice") : nullptr)
    greyOut(choice, heldBecause(world(), std::string(pz::i18n::kSettingKey).c_str()), kChoiceLook);
  // The hint says what following the system gives here, in that language's own name.
  if (pz::Text* hint = languageRow && languageRow->findChild("hint")
                           ? languageRow->findChild("hint")->get<pz::Text>()
                           : nullptr) {
    std::string system = pz::i18n::systemOrEnglish(), text = pz::i18n::translate(kLanguageHint);
    for (const pz::i18n::Language& l : pz::i18n::languages())
      if (l.code == system) system = l.name;
    if (auto at = text.find("{language}"); at != std::string::npos) text.replace(at, 10, system);
    hint->setText(text);
  }
  if (pz::Text* name = languageName ? languageName->get<pz::Text>() : nullptr) {
    std::string named = languageNamed();
    std::string_view own;
    for (const pz::i18n::Language& l : pz::i18n::languages())
      if (l.code == named) own = l.name;
    // A language's own name is the same in every language; "System" is translated.
    if (own.empty()) name->setMessage("System");
    else name->setText(std::string(own));
  }
}
