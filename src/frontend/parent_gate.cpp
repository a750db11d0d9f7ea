#include "frontend/parent_gate.h"

#include <algorithm>
#include <random>
#include <utility>

#include "frontend/number_words.h"
#include "platform/components.h"
#include "platform/i18n.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/back_press.h"
#include "shell/child_mode.h"
#include "shell/sound_manager.h"
#include "shell/way_out.h"

static const pz::Register<ParentGate> reg("ParentGate", {{"Close", &ParentGate::Close}});
static const pz::Register<GateKey> regKey("GateKey");
// The shell's ways out wait on this gate.
static const bool asksForWaysOut = (way_out::setGate(&ParentGate::ask), true);

namespace {
void playCue(void (SoundManager::*cue)()) {
  if (auto* sound = SoundManager::instance()) (sound->*cue)();
}
void log(pz::World& world, const std::string& line) {
  if (auto* p = world.services().platform) p->log("parent gate: " + line);
}
uint32_t gatesOpened = 0;
}  // namespace

ParentGate* ParentGate::open(pz::World& world) {
  for (auto& root : world.roots())
    if (auto* gate = root->get<ParentGate>(); gate && root->alive() && !gate->done_) return gate;
  return nullptr;
}

bool ParentGate::ask(pz::World& world, std::function<void()> passed, bool leavesGame) {
  if (leavesGame && childMode(world)) {
    log(world, "child mode: this way out stays closed");
    return false;
  }
  if (leavesGame && !parentGateOn(world)) {
    if (passed) passed();
    return true;
  }
  if (open(world)) return true;
  if (!world.instantiate) return false;
  std::unique_ptr<pz::Node> root = world.instantiate(kTemplate);
  auto* gate = root ? root->get<ParentGate>() : nullptr;
  if (!gate) return false;
  gate->passed_ = std::move(passed);
  // The frame it opens on varies from play to play but not from one run of a
  // script to the next, so tests see the same numbers and children do not.
  gate->setUp(static_cast<uint32_t>(world.frame()) * 2654435761u + ++gatesOpened);
  // Resident, like the demo ad panel: a page loaded under it must not take it away.
  root->setResident(true);
  pz::Node* shown = world.addRoot(std::move(root), true);
  // The second tap of a double tap on the way out is not a tap on the gate's
  // darkening, which would close it at once; the keys take every press.
  world.events().screenChanged(shown->findChild("dim"));
  back_press::overlay(*gate);
  log(world, "shown");
  playCue(&SoundManager::PlayClickSound);
  return true;
}

void ParentGate::fields(pz::FieldVisitor& v) {
  v.visit("prompt", prompt);
  v.visit("holdSeconds", holdSeconds);
  v.visit("promptText", promptText);
  v.visit("keys", keys);
}

std::string ParentGate::question(int a, int b) const {
  std::string text = pz::i18n::translate(prompt);
  std::string_view lang = pz::i18n::current();
  for (auto [mark, n] : {std::pair{"{a}", a}, std::pair{"{b}", b}})
    if (auto at = text.find(mark); at != std::string::npos) text.replace(at, 3, numberInWords(n, lang));
  return text;
}

void ParentGate::setUp(uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&] {
    int n;
    do n = kLeast + static_cast<int>(rng() % (kMost - kLeast + 1));
    while (n % 10 == 0);
    return n;
  };
  int a = pick(), b = pick();
  answer_ = a + b;
  // Wrong answers a slip away from the right one, so a guess from the tens alone fails.
  std::vector<int> near;
  for (int d : {-11, -10, -9, -1, 1, 9, 10, 11})
    if (answer_ + d >= 10 && answer_ + d <= 99) near.push_back(answer_ + d);
  std::vector<int> choices{answer_};
  while (choices.size() < keys.size() && !near.empty()) {
    size_t at = rng() % near.size();
    choices.push_back(near[at]);
    near.erase(near.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // Shuffled by hand: the library's shuffle differs between standard libraries.
  for (size_t i = choices.size() - 1; i > 0; --i) std::swap(choices[i], choices[rng() % (i + 1)]);
  for (size_t i = 0; i < keys.size(); ++i) {
    pz::Node* key = keys[i];
    bool used = i < choices.size();
    key->setActive(used);
    if (!used) continue;
    key->setName("gateNumber" + std::to_string(choices[i]));
    key->setTag(choices[i] == answer_ ? kAnswerTag : "");
    if (pz::Node* label = key->findChild("label"))
      if (auto* t = label->get<pz::Text>()) t->setText(std::to_string(choices[i]));
    if (pz::Node* ring = key->findChild("ring")) ring->get<pz::Image>()->setFill(0);
  }
  // In the language shown: the gate closes before a grown-up can change it.
  if (promptText)
    if (auto* t = promptText->get<pz::Text>()) t->setText(question(a, b));
}

void ParentGate::Close() {
  if (done_) return;
  done_ = true;
  playCue(&SoundManager::PlayClickSound);
  world().destroy(&node());
}

void ParentGate::keyDown(pz::Node& key) {
  if (done_) return;
  if (key.tag() != kAnswerTag) {
    Close();
    return;
  }
  held_ = &key;
  heldSince_ = world().frame();
  playCue(&SoundManager::PlayItemClickSound);
}

void ParentGate::keyUp(pz::Node& key) {
  if (done_ || held_ != &key) return;
  // Let go on the very frame the time is up: that is a full hold.
  if (world().frame() - heldSince_ >= world().secondsToFrames(holdSeconds)) pass();
  else Close();
}

void ParentGate::update() {
  if (done_) return;
  if (back_press::takenBy(*this)) {
    Close();
    return;
  }
  if (!held_) return;
  pz::EventSystem& ev = world().events();
  // Sliding off the key is letting go of it.
  pz::Node* under = ev.hitTest(ev.pointerCanvas());
  while (under && under != held_) under = under->parent();
  if (!under) {
    Close();
    return;
  }
  int64_t need = world().secondsToFrames(holdSeconds);
  int64_t held = world().frame() - heldSince_;
  setRing(need > 0 ? std::min(1.f, static_cast<float>(held) / static_cast<float>(need)) : 1.f);
  if (held >= need) pass();
}

void ParentGate::setRing(float fill) {
  if (pz::Node* ring = held_ ? held_->findChild("ring") : nullptr) ring->get<pz::Image>()->setFill(fill);
}

void ParentGate::pass() {
  done_ = true;
  std::function<void()> passed = std::move(passed_);
  log(world(), "passed");
  playCue(&SoundManager::PlayAmazingSound);
  world().destroy(&node());
  if (passed) passed();
}

namespace {
ParentGate* gateOf(pz::Node& key) {
  for (pz::Node* n = &key; n; n = n->parent())
    if (auto* gate = n->get<ParentGate>()) return gate;
  return nullptr;
}
}  // namespace

void GateKey::onPointerDown() {
  if (ParentGate* gate = gateOf(node())) gate->keyDown(node());
}
void GateKey::onPointerUp() {
  if (ParentGate* gate = gateOf(node())) gate->keyUp(node());
}
