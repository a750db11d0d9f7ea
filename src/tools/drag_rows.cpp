// What each tool does when a drag begins, moves and ends: three tables keyed
// by the tool's node name (toppings by tag), tested in order on every event.
#include <algorithm>
#include <optional>

#include "pizza/pizza_slots.h"
#include "platform/components.h"
#include "platform/node.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "steps/flour_slots.h"
#include "steps/kneading_timetable.h"
#include "tools/applicator_listener.h"
#include "tools/contact_table.h"
#include "tools/pizza_rows.h"
#include "tools/slots.h"

namespace {

using Tool = ApplicatorListener;

void scaleTo(Tool& t, float s) { t.rectTransform->setLocalScale({s, s, s}); }
// A tool grabbed while it slides in leaves the slide, and its resting place
// is where the slide was going, not where the hand caught it.
void saveAnchor(Tool& t) {
  // Writes anchorPos, the position backToAnchor restores when the drag ends, so each begin row
  // that needs a way back calls this first.
  pz::Node& n = *t.rectTransform;
  // Stops the slide and yields the point it was heading for, or nothing when the tool was not
  // sliding.
  std::optional<pz::Vec2> rest = t.world().tweens().stopMove(n);
  if (!rest) {
    t.anchorPos = n.anchoredPosition();
    return;
  }
  // The anchored position can only be read for where the node stands, so the node is put at the
  // slide's end, read, and put back under the hand. Caught at x -5 on a slide to x -3, it stores
  // the anchored form of -3 and stays at -5. The slide's end has no z, so the caught one is kept.
  pz::Vec3 caught = n.worldPosition();
  n.setWorldPosition({rest->x, rest->y, caught.z});
  t.anchorPos = n.anchoredPosition();
  n.setWorldPosition(caught);
}
void backToAnchor(Tool& t) { t.rectTransform->setAnchoredPosition(t.anchorPos); }
void hideHand(Tool& t) { t.hand->setActive(false); }
// Needs a hand that carries an Animator; neither pointer is checked.
void playHand(Tool& t, const char* state) { t.hand->get<pz::Animator>()->play(state); }
void tint(Tool& t, uint8_t alpha) { t.node().get<pz::Image>()->setColor({255, 255, 255, alpha}); }
void follow(Tool& t) { t.rectTransform->setWorldPosition(t.pointerWorld()); }

// The action is a plain function pointer, so a row's lambda cannot capture; all it needs must come
// through the tool.
struct DragRow {
  const char* tool;
  void (*act)(Tool&);
};

// The jug is drawn larger while held: exactly this scale.
constexpr float kJugHeldScale = 1.34964f;

// Undoes the resting look that spoonEnd leaves: upright instead of tilted, and opaque instead of
// fully transparent.
void spoonBegin(Tool& t) {
  scaleTo(t, 1);
  saveAnchor(t);
  t.rectTransform->setLocalEuler({0, 0, 0});
  tint(t, 255);
  slot(t, SpoonSlot::SpreadHint)->setActive(true);
  hideHand(t);
}

constexpr DragRow kBegin[] = {
    {"flour",
     [](Tool& t) {
       scaleTo(t, 1);
       saveAnchor(t);
       hideHand(t);
     }},
    {"sieve",
     [](Tool& t) {
       scaleTo(t, 1);
       saveAnchor(t);
       slot(t.node(), SieveChild::Heap)->setActive(true);
       slot(t, SieveSlot::Pouring)->setActive(false);
       // Flour rains from it only while some is left to sift.
       if (t.Collision < knead::kSiftShakes) slot(t.node(), SieveChild::Dust)->setActive(true);
       hideHand(t);
     }},
    {"jug",
     [](Tool& t) {
       scaleTo(t, kJugHeldScale);
       saveAnchor(t);
     }},
    {"cheeseSlice",
     [](Tool& t) {
       hideHand(t);
       scaleTo(t, 1);
       saveAnchor(t);
     }},
    {"knife",
     [](Tool& t) {
       scaleTo(t, 1);
       saveAnchor(t);
       playHand(t, "clip2");
     }},
    {"spoon", spoonBegin},
    {"spoon1", spoonBegin},
};

void spoonEnd(Tool& t) {
  scaleTo(t, 1);
  backToAnchor(t);
  t.rectTransform->setLocalEuler({0, 0, -53});
  tint(t, 0);
}

// A tool without a row here stays where the drag left it.
constexpr DragRow kEnd[] = {
    {"flour",
     [](Tool& t) {
       scaleTo(t, 1);
       backToAnchor(t);
     }},
    {"jug",
     [](Tool& t) {
       scaleTo(t, 1);
       backToAnchor(t);
     }},
    {"cheeseSlice",
     [](Tool& t) {
       scaleTo(t, 1);
       backToAnchor(t);
     }},
    {"knife",
     [](Tool& t) {
       playHand(t, "holding");
       t.rectTransform->setLocalEuler({0, 0, 0});
     }},
    {"spoon", spoonEnd},
    {"spoon1", spoonEnd},
};

/// A row of the move stage: world-unit limits, or none, and what runs
/// before and after placing.
struct MoveRow {
  // Matches by node name or by tag, so one row can serve many topping pieces.
  NodeKey tool;
  bool limited;
  // Read only when limited is set. Each minimum must not exceed its maximum, or std::clamp is
  // undefined; equal values pin that axis.
  float xMin, xMax, yMin, yMax;
  void (*before)(Tool&);
  void (*after)(Tool&);
};

void spoonMove(Tool& t) {
  follow(t);
  // Shown on movement, not on the grab. The contact rows fill the gauge and hide it once the sauce
  // is spread.
  slot(t, SpoonSlot::Gauge)->setActive(true);
}

// The outer rectangle for topping pieces. Once a piece hangs in a layer of the dough, keepOnPizza
// narrows it further to a circle.
constexpr float kToppingX0 = -5, kToppingX1 = 3, kToppingY0 = -4, kToppingY1 = 2;

constexpr MoveRow kMove[] = {
    {byName("sieve"), true, -0.3f, 1.7f, 0, 1, nullptr, nullptr},
    {byName("kneading"), true, 0, 0, 0, 0.3f, nullptr, nullptr},
    {byName("rolling pin"), true, -2, 1.7f, -5, 0, hideHand,
     [](Tool& t) { t.node().get<pz::Animator>()->play("rollingDough"); }},
    {byName("knife"), true, -6, 6, -5, -2, nullptr, nullptr},
    {byName("peelar"), true, -1, 2, -2, 0.5f, nullptr, nullptr},
    {byName("spoon"), false, 0, 0, 0, 0, nullptr, spoonMove},
    {byName("spoon1"), false, 0, 0, 0, 0, nullptr, spoonMove},
    {byTag("mashroom"), true, kToppingX0, kToppingX1, kToppingY0, kToppingY1, nullptr, pizza::keepOnPizza},
    {byTag("capsicum"), true, kToppingX0, kToppingX1, kToppingY0, kToppingY1, nullptr, pizza::keepOnPizza},
    {byTag("onion"), true, kToppingX0, kToppingX1, kToppingY0, kToppingY1, nullptr, pizza::keepOnPizza},
    {byTag("chilli"), true, kToppingX0, kToppingX1, kToppingY0, kToppingY1, nullptr, pizza::keepOnPizza},
    {byTag("tomato"), true, kToppingX0, kToppingX1, kToppingY0, kToppingY1, nullptr, pizza::keepOnPizza},
    {byTag("meat"), true, kToppingX0, kToppingX1, kToppingY0, kToppingY1, nullptr, pizza::keepOnPizza},
    {byTag("cheese"), true, kToppingX0, kToppingX1, kToppingY0, kToppingY1, nullptr, pizza::keepOnPizza},
};

void runByName(std::span<const DragRow> rows, Tool& t) {
  for (const DragRow& r : rows)
    if (t.node().name() == r.tool) r.act(t);
}

}  // namespace

void ApplicatorListener::onBeginDrag() { runByName(kBegin, *this); }

// Every tool first goes to the pointer, which is all that happens to one without a row; a limited
// row then overrides that position.
void ApplicatorListener::onDrag() {
  follow(*this);
  for (const MoveRow& r : kMove) {
    // The loop does not stop at a match: if several rows fit, all run in table order and the last
    // placement stands.
    if (!r.tool.matches(node())) continue;
    if (r.before) r.before(*this);
    if (r.limited) {
      pz::Vec3 p = pointerWorld();
      // For the sieve, a pointer at (2.5, -1) gives (1.7, 0). The z is set to 0.
      rectTransform->setWorldPosition({std::clamp(p.x, r.xMin, r.xMax), std::clamp(p.y, r.yMin, r.yMax), 0});
    }
    // Must follow the clamping, because keepOnPizza corrects the position it finds on the node.
    if (r.after) r.after(*this);
  }
}

void ApplicatorListener::onEndDrag() { runByName(kEnd, *this); }
