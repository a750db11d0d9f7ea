#include "frontend/parent_gate.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <random>

#include "platform/components.h"
#include "platform/i18n.h"
#include "platform/node.h"
#include "platform/world.h"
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
// The world and frame in which the back key last closed a gate.
struct {
  const pz::World* world = nullptr;
  int64_t frame = -1;
} backClosed;
}  // namespace

bool ParentGate::backKeyTaken(pz::World& world) {
  return open(world) || (backClosed.world == &world && backClosed.frame == world.frame());
}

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
  world.addRoot(std::move(root), true);
  log(world, "shown");
  playCue(&SoundManager::PlayClickSound);
  return true;
}

void ParentGate::fields(pz::FieldVisitor& v) {
  v.visit("prompt", prompt);
  v.visit("words", words);
  v.visit("holdSeconds", holdSeconds);
  v.visit("promptText", promptText);
  v.visit("keys", keys);
}

void ParentGate::setUp(uint32_t seed) {
  std::mt19937 rng(seed);
  std::array<int, 9> digits;
  std::iota(digits.begin(), digits.end(), 1);
  // Shuffled by hand: the library's shuffle differs between standard libraries.
  for (size_t i = digits.size() - 1; i > 0; --i) std::swap(digits[i], digits[rng() % (i + 1)]);
  answer_ = static_cast<int>(rng() % 9) + 1;
  for (size_t i = 0; i < keys.size() && i < digits.size(); ++i) {
    pz::Node* key = keys[i];
    key->setName("gateNumber" + std::to_string(digits[i]));
    key->setTag(digits[i] == answer_ ? kAnswerTag : "");
    if (pz::Node* label = key->findChild("label"))
      if (auto* t = label->get<pz::Text>()) t->setText(std::to_string(digits[i]));
    if (pz::Node* ring = key->findChild("ring")) ring->get<pz::Image>()->setFill(0);
  }
  // The sentence and its number word, each in the language shown (the gate
  // closes before a grown-up can change it).
  std::string word = answer_ <= static_cast<int>(words.size()) ? pz::i18n::translate(words[answer_ - 1])
                                                               : std::to_string(answer_);
  std::string text = pz::i18n::translate(prompt);
  if (auto at = text.find("{number}"); at != std::string::npos) text.replace(at, 8, word);
  if (promptText)
    if (auto* t = promptText->get<pz::Text>()) t->setText(text);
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
  if (world().events().backWentDown()) {
    backClosed = {&world(), world().frame()};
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
