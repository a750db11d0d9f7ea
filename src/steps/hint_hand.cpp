#include "steps/hint_hand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/components.h"
#include "platform/events.h"
#include "platform/node.h"
#include "platform/world.h"

static const pz::Register<HintHand> reg("HintHand");

namespace hint {

namespace {

uint64_t gProgress = 0;

float smooth(float t) {
  t = std::clamp(t, 0.f, 1.f);
  return t * t * (3 - 2 * t);
}
/// 0 before a, 1 after b, smooth between.
float ramp(float t, float a, float b) { return smooth((t - a) / (b - a)); }

// The beats of every move: fade in at the tool, stay a moment unpressed (a
// child's eye finds the hand before it moves), press, do the move, let go,
// fade out, a short rest. Seconds from the start of the loop. A whole round
// stays within about four seconds: a child who looks up as it has begun
// does not watch on for longer than that to see the next one.
constexpr float kIn = 0.25f, kLook = 0.6f, kGrab = kIn + kLook + 0.2f;
constexpr float kTravel = 0.9f;
constexpr float kStroke = 0.5f;  // one pass there and back
constexpr int kStrokes = 3;
constexpr float kLetGo = 0.25f, kOut = 0.3f, kRest = 0.3f;
constexpr float kSquash = 0.85f;

struct Beats {
  float travelEnd, moveEnd, letGoEnd, outEnd, end;
};
Beats beats(HintMove m) {
  float travel = m == HintMove::Drag || m == HintMove::Rub ? kTravel : 0.3f;
  float work = m == HintMove::Rub     ? kStroke * kStrokes
               : m == HintMove::Press ? 0.8f
               : m == HintMove::Tap   ? 0.6f
                                      : 0.f;
  Beats b{};
  b.travelEnd = kGrab + travel;
  b.moveEnd = b.travelEnd + work;
  b.letGoEnd = b.moveEnd + kLetGo;
  b.outEnd = b.letGoEnd + kOut;
  b.end = b.outEnd + kRest;
  return b;
}

}  // namespace

static_assert(kShown == kIn, "the hand is fully seen, still unpressed, once it has faded in");

void noteProgress() { ++gProgress; }
uint64_t progressSerial() { return gProgress; }

float period(HintMove m) { return beats(m).end; }

Pose pose(HintMove m, float t, pz::Vec2 from, pz::Vec2 to, pz::Vec2 rub, float lift) {
  const Beats b = beats(m);
  t = std::fmod(std::max(t, 0.f), b.end);
  Pose p{from, 1, 1};
  p.alpha = ramp(t, 0, kIn) * (1 - ramp(t, b.letGoEnd, b.outEnd));
  if (m == HintMove::Press || m == HintMove::Tap) {
    // Waits a little below, finger up, reaches up to press the tool (three
    // short presses for a tap), and draws back.
    pz::Vec2 ready = to + pz::Vec2{0, -lift};
    float down = ramp(t, kGrab, b.travelEnd) * (1 - ramp(t, b.moveEnd, b.letGoEnd));
    if (m == HintMove::Tap && t > b.travelEnd && t < b.moveEnd) {
      // The first tap stays down a moment, so that it is seen as a press;
      // two quick taps follow.
      float u = (t - b.travelEnd) / (b.moveEnd - b.travelEnd);
      if (u > 0.5f) down = 0.5f + 0.5f * std::cos((u - 0.5f) * 8 * std::numbers::pi_v<float>);
    }
    p.at = lerp(ready, to, down);
    // It squashes only once it is on the tool: a finger that moves while it
    // presses reads as a drag.
    p.squash = 1 - (1 - kSquash) * ramp(down, 0.75f, 1);
    return p;
  }
  // Drag: grab the tool, take it over, let go, so that the real tool is the
  // one to take. Rub: the tool stays in the hand until both have faded, or
  // the hand would linger on the target with nothing to rub with.
  float held = ramp(t, kIn + kLook, kGrab) * (m == HintMove::Rub ? 1 : 1 - ramp(t, b.moveEnd, b.letGoEnd));
  p.squash = 1 - (1 - kSquash) * held;
  p.held = held;
  p.at = lerp(from, to, ramp(t, kGrab, b.travelEnd));
  if (m == HintMove::Rub && t > b.travelEnd && t < b.moveEnd) {
    float u = (t - b.travelEnd) / kStroke;
    p.at = to + rub * std::sin(u * 2 * std::numbers::pi_v<float>);
  }
  return p;
}

}  // namespace hint

namespace {

// Seconds after the child let go of a tool within which a new target for it
// is still the follow-up of what it did (a cut's next part comes 1 to 2 s late).
constexpr float kJustUsed = 3;
// World units a frame under which a tool or target is still, and the seconds
// a shown hand waits for them to be still before it first acts (a slide-in ends).
constexpr float kStill = 0.002f, kSettle = 0.8f;
// World units from the finger within which the next target is already where
// the child works.
constexpr float kUnderFinger = 130 / pz::kCanvasPerWorld;

const pz::EnumNames kMoveNames = {{"Drag", 0}, {"Rub", 1}, {"Press", 2}, {"Tap", 3}};

// The camera shows this much of the world round the centre: a hint never
// points at something still waiting out of sight.
constexpr float kSeenX = pz::kCanvasWidth / 2 / pz::kCanvasPerWorld;
constexpr float kSeenY = pz::kCanvasHeight / 2 / pz::kCanvasPerWorld;

bool onScreen(const pz::Node& n) {
  pz::Vec3 w = n.worldPosition();
  return std::abs(w.x) <= kSeenX && std::abs(w.y) <= kSeenY;
}

/// The child can use it now: it shows (a tool poured out keeps its node but
/// not its picture), and something on it answers a drag, a press or a click.
bool usable(const pz::Node& n) {
  if (!n.activeInHierarchy() || !onScreen(n)) return false;
  if (auto* img = n.get<pz::Image>(); img && !img->enabled()) return false;
  for (const auto& c : n.components())
    if (c->enabled() && (c->handlesDrag() || c->handlesPress() || c->handlesClick())) return true;
  return false;
}

/// A target that can be reached: itself when its collider is on (the first
/// one, which the game's cuts switch; a piece cut off keeps the one it
/// lands with), or when it is a plain marker; else the first of its
/// children that is.
const pz::Node* reachable(const pz::Node& n) {
  if (!n.activeInHierarchy()) return nullptr;
  if (auto* c = n.get<pz::BoxCollider2D>()) return c->enabled() && onScreen(n) ? &n : nullptr;
  if (n.childCount() == 0) return onScreen(n) ? &n : nullptr;
  for (const auto& ch : n.children())
    if (const pz::Node* r = reachable(*ch)) return r;
  return nullptr;
}

pz::Vec2 toWorld(pz::Vec2 canvas) { return canvas * (1 / pz::kCanvasPerWorld); }

}  // namespace

void HintHand::fields(pz::FieldVisitor& v) {
  v.visit("hand", hand);
  v.visit("tools", tools);
  v.visit("toolsUnder", toolsUnder);
  v.visit("targets", targets);
  v.visit("when", when);
  v.visit("unless", unless);
  v.visit("move", move, kMoveNames);
  v.visit("rub", rub);
  v.visit("toOffset", toOffset);
  v.visit("toMiddle", toMiddle);
  v.visit("fromOffset", fromOffset);
  v.visit("lift", lift);
  v.visit("idle", idle);
  v.visit("firstIdle", firstIdle);
  v.visit("rounds", rounds);
  v.visit("comeBack", comeBack);
  v.visit("doneAtProgress", doneAtProgress);
  v.visit("stray", stray);
  v.visit("rubWith", rubWith);
}

void HintHand::start() {
  if (hand) restScale_ = hand->localScale();
  serial_ = hint::progressSerial();
}

pz::Node* HintHand::pickTool() {
  candidates_.clear();
  for (pz::Node* t : tools)
    if (t && usable(*t)) candidates_.push_back(t);
  for (pz::Node* box : toolsUnder) {
    if (!box || !box->activeInHierarchy()) continue;
    for (const auto& ch : box->children())
      if (usable(*ch)) candidates_.push_back(ch.get());
  }
  if (candidates_.empty()) return nullptr;
  if (stray > 0)
    for (pz::Node* n : candidates_)
      if (n->parent() &&
          (n->worldPosition() - n->parent()->worldPosition()).length() > stray / pz::kCanvasPerWorld)
        return n;
  return candidates_.front();
}

pz::Node* HintHand::pickTarget() {
  entry_ = nullptr;
  if (targets.empty()) return tool_;
  for (pz::Node* t : targets)
    if (t)
      if (const pz::Node* r = reachable(*t)) {
        entry_ = t;
        return const_cast<pz::Node*>(r);
      }
  return nullptr;
}

bool HintHand::blocked() const {
  for (pz::Node* n : when)
    if (n && !n->activeInHierarchy()) return true;
  for (pz::Node* n : unless)
    if (n && n->activeInHierarchy()) return true;
  return false;
}

pz::Node* HintHand::candidateAt(const pz::Node* n) const {
  for (; n; n = n->parent())
    for (pz::Node* c : candidates_)
      if (c == n) return c;
  return nullptr;
}

bool HintHand::isCandidate(const pz::Node* n) const {
  return n && std::find(candidates_.begin(), candidates_.end(), n) != candidates_.end();
}

bool HintHand::engaged() {
  pz::EventSystem& ev = world().events();
  if (!ev.pointerIsDown()) {
    pressWasDown_ = false;
    pressedTool_ = nullptr;
    return false;
  }
  if (!pressWasDown_) {
    // Judged once, where the press went down: a tool that moves away under
    // a held press (the mixer's control rises) is still being used.
    pressWasDown_ = true;
    pressedTool_ = candidateAt(ev.hitTest(ev.pressPosition()));
  }
  // Only while that tool can still be used: a piece that has landed on the
  // pizza, or a spoon put away, is no longer what the child is doing, and
  // the hand the game shows for the next tool stays.
  return isCandidate(pressedTool_) || candidateAt(ev.dragging());
}

bool HintHand::fingerOnDoneTool() const {
  return pressWasDown_ && pressedTool_ && !isCandidate(pressedTool_) && world().events().pointerIsDown();
}

void HintHand::show() {
  actedOnce_ = true;
  hand->setActive(true);
  phase_ = 0;
  firstLook_ = hint::kFirstLook;
  wasShown_ = true;
  roundsFromNow(rounds);
  act(0);
}

void HintHand::roundsFromNow(int n) {
  HintMove m = move;
  if (std::find(rubWith.begin(), rubWith.end(), tool_) != rubWith.end()) m = HintMove::Rub;
  const float period = hint::period(m);
  restAt_ = (std::floor(phase_ / period) + static_cast<float>(n)) * period;
}

void HintHand::rest() {
  // Clear and still, but still the game's shown hand: it acts again from here.
  fade();
  resting_ = true;
}

void HintHand::fade() {
  for (pz::Node* n : {hand, ghost_})
    if (auto* img = n ? n->get<pz::Image>() : nullptr; img && img->color.a != 0) {
      pz::Color c = img->color;
      c.a = 0;
      img->setColor(c);
    }
  wasShown_ = false;
}

void HintHand::hide() {
  // Clear before it goes, so a later activation by the game starts unseen
  // until this hint places it.
  fade();
  hand->setActive(false);
}

pz::Vec2 HintHand::aimAt() const {
  const pz::Node* aim = toMiddle && entry_ ? entry_ : target_;
  return aim->worldPosition().xy() + toWorld(toOffset);
}

void HintHand::act(float dt) {
  phase_ += dt;
  pz::Vec2 from = tool_->worldPosition().xy() + toWorld(fromOffset);
  pz::Vec2 to = aimAt();
  HintMove m = move;
  if (std::find(rubWith.begin(), rubWith.end(), tool_) != rubWith.end()) m = HintMove::Rub;
  hint::Pose p = hint::pose(m, phase_, from, to, toWorld(rub), lift / pz::kCanvasPerWorld);
  hand->setWorldPosition({p.at.x, p.at.y, hand->worldPosition().z});
  hand->setLocalScale({restScale_.x * p.squash, restScale_.y * p.squash, restScale_.z});
  if (auto* img = hand->get<pz::Image>()) {
    pz::Color c = img->color;
    c.a = static_cast<uint8_t>(std::lround(255 * p.alpha));
    img->setColor(c);
  }
  carry(p, m);
}

namespace {
// The ghost's alpha at full hold: the tool shows through, the real one stays the real one.
constexpr float kGhostAlpha = 120;

pz::Vec2 worldScale(const pz::Node& n) {
  const pz::Affine w = n.worldMatrix();
  return {w.applyLinear({1, 0}).length(), w.applyLinear({0, 1}).length()};
}
}  // namespace

void HintHand::carry(const hint::Pose& p, HintMove m) {
  auto* toolImage = tool_->get<pz::Image>();
  const bool carries = (m == HintMove::Drag || m == HintMove::Rub) && toolImage && !toolImage->sprite.empty();
  if (!carries) {
    if (ghost_ && ghost_->activeSelf()) ghost_->setActive(false);
    return;
  }
  if (!ghost_) {
    auto g = std::make_unique<pz::Node>("toolGhost");
    g->add<pz::Image>()->raycastTarget = false;
    ghost_ = hand->addChild(std::move(g));
  }
  if (!ghost_->activeSelf()) ghost_->setActive(true);
  auto* img = ghost_->get<pz::Image>();
  if (img->sprite != toolImage->sprite) img->setSprite(toolImage->sprite);
  // What is left of the tool (a slice of cheese grated down), not the whole of it.
  img->fillMethod = toolImage->fillMethod;
  img->fillOrigin = toolImage->fillOrigin;
  if (img->fillAmount != toolImage->fillAmount) img->setFill(toolImage->fillAmount);
  ghost_->sizeDelta = tool_->rectSize();
  ghost_->pivot = tool_->pivot;
  const pz::Vec2 ts = worldScale(*tool_), hs = worldScale(*hand);
  if (hs.x > 0 && hs.y > 0) ghost_->setLocalScale({ts.x / hs.x, ts.y / hs.y, 1});
  ghost_->setLocalEuler(tool_->localEuler());
  // Where the tool would be under the fingertip that holds it at fromOffset.
  const pz::Vec2 at = p.at - toWorld(fromOffset);
  ghost_->setWorldPosition({at.x, at.y, ghost_->worldPosition().z});
  // The tool's tint, not its alpha: a spoon at rest in its bowl is see-through itself.
  pz::Color c = toolImage->color;
  c.a = static_cast<uint8_t>(std::lround(kGhostAlpha * p.alpha * p.held));
  img->setColor(c);
}

void HintHand::update() {
  if (!hand) return;
  // On a panel that is not showing the hand is out of sight whatever its own
  // flag says: leave the flag as the game set it.
  if (hand->parent() && !hand->parent()->activeInHierarchy()) return;

  pz::Node* tool = pickTool();
  pz::Node* oldTool = tool_;
  pz::Node* oldTarget = target_;
  pz::Node* oldEntry = entry_;
  tool_ = tool;
  target_ = tool_ ? pickTarget() : nullptr;
  const float dt = world().dt();
  // The tool the child has just used has something else to do (the tail once
  // the head is off, the capsicum after the onion, the leg after the wing):
  // hinted as soon as the child lets go. Only a change of target, not the
  // next slice of the same food.
  if (tool_ && candidateAt(world().events().dragging())) sinceHeld_ = 0;
  else sinceHeld_ += dt;
  if (tool_ && tool_ == oldTool && target_ && (entry_ != oldEntry || !oldTarget) && sinceHeld_ < kJustUsed)
    due_ = true;
  if (!tool_) due_ = false;
  {
    // Things still sliding in (the screen's first tool and food): the
    // hint's first showing waits until they have come to rest.
    const pz::Node* t0 = tools.empty() ? nullptr : tools.front();
    const pz::Node* g0 = targets.empty() ? nullptr : targets.front();
    const pz::Vec2 a = t0 ? t0->worldPosition().xy() : pz::Vec2{0, 0};
    const pz::Vec2 b = g0 ? g0->worldPosition().xy() : pz::Vec2{0, 0};
    if (watched_ && ((a - lastFrom_).length() > kStill || (b - lastTo_).length() > kStill)) sinceMoved_ = 0;
    else sinceMoved_ += dt;
    watched_ = true;
    lastFrom_ = a;
    lastTo_ = b;
  }
  const bool stepMoved = hint::progressSerial() != serial_;
  bool progressed = stepMoved || tool_ != oldTool || target_ != oldTarget;
  serial_ = hint::progressSerial();
  if (doneAtProgress && stepMoved && oldTool) done_ = true;
  if (done_) {
    if (hand->activeSelf()) hide();
    return;
  }
  // A new part of the step, hinted soon: a tool that has just come up, or
  // something to do with it where there was nothing (the chicken's leg once
  // the wing is off).
  if ((tool_ && tool_ != oldTool) || (target_ && !oldTarget)) fresh_ = true;
  // Any new press is the child acting: a resting hand wakes, a showing one
  // counts its rounds afresh.
  const bool down = world().events().pointerIsDown();
  const bool pressed = down && !anyDown_;
  anyDown_ = down;
  if (progressed || pressed) {
    quiet_ = 0;
    cameBack_ = false;
  } else {
    quiet_ += dt;
  }
  if (resting_) {
    if (!hand->activeSelf() || progressed || pressed) {
      resting_ = false;  // hidden by the game (its own wait from here), or the child acted
    } else if (!cameBack_ && quiet_ >= comeBack && tool_ && target_ && !blocked()) {
      resting_ = false;
      cameBack_ = true;
      show();
      roundsFromNow(1);
      return;
    } else {
      return;  // still: nothing of it is drawn again
    }
  }

  if (blocked()) {
    if (hand->activeSelf()) {
      hide();
      hiddenIdle_ = true;
    }
    idle_ = 0;
    return;
  }
  if (!tool_ || !target_) {
    // Nothing to act on yet (the tool still sliding in, or not yet free):
    // a hand the game has shown stays shown, out of sight until it can act.
    if (hand->activeSelf()) fade();
    idle_ = 0;
    return;
  }
  if (engaged()) {
    if (hand->activeSelf()) hide();
    hiddenIdle_ = false;
    fresh_ = false;
    idle_ = 0;
    quiet_ = 0;
    cameBack_ = false;
    return;
  }
  if (!hand->activeSelf()) {
    wasShown_ = false;
    // Something new to do, hinted at once, unless the finger let go right on
    // it (the capsicum comes in where the onion was): the child strokes on.
    if (due_ && (aimAt() - world().events().pointerWorld().xy()).length() < kUnderFinger) due_ = false;
    if (hiddenIdle_ || due_) {
      hiddenIdle_ = false;
      due_ = false;
      fresh_ = false;
      show();
      return;
    }
    if (progressed) idle_ = 0;
    idle_ += dt;
    if (idle_ >= (fresh_ ? std::min(firstIdle, idle) : idle)) {
      idle_ = 0;
      fresh_ = false;
      show();
    }
    return;
  }
  // Showing: the game may just have shown it, or the move changed under it.
  due_ = false;
  if (!actedOnce_ && !wasShown_ && sinceMoved_ < kSettle && settling_ < firstIdle) {
    settling_ += dt;
    fade();
    return;
  }
  actedOnce_ = true;
  if (!wasShown_ || progressed) {
    wasShown_ = true;
    phase_ = 0;
    firstLook_ = hint::kFirstLook;
    roundsFromNow(rounds);
  } else if (pressed) {
    roundsFromNow(rounds);
  }
  fresh_ = false;
  idle_ = 0;
  if (fingerOnDoneTool()) {
    // The finger is still on the tool just done with (a spoon that has
    // spread its sauce, a piece now on the pizza): the hand waits at the next
    // tool, seen and still, and acts its move from the start once the child
    // lets go and can watch it.
    phase_ = phase_ > hint::kShown ? hint::kShown : std::min(phase_ + dt, hint::kShown);
    if (phase_ >= hint::kShown) firstLook_ -= dt;  // it is seen still meanwhile
    roundsFromNow(rounds);
    act(0);
    return;
  }
  if (firstLook_ > 0 && phase_ >= hint::kShown) {
    // The first round of a showing stays still longer: a child looks about
    // a new screen or a new part before its eye comes to the hand.
    firstLook_ -= dt;
    act(0);
    return;
  }
  act(dt);
  if (phase_ >= restAt_) rest();
}
