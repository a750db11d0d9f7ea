// Rows 19 to 27 of the contact table: the two spoons spread their sauces on
// the dough in stages, and topping pieces dropped on it gather in their layer
// until a kind is complete and the next tool is offered.
#include "tools/pizza_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pizza/pizza_making.h"
#include "pizza/pizza_slots.h"
#include "platform/components.h"
#include "platform/node.h"
#include "shell/sound_manager.h"
#include "tools/applicator_listener.h"
#include "tools/slots.h"

namespace pizza {

namespace {

/// A stage of a sauce: the layer's alpha and the spoon's gauge at a count
/// of each spoon's contacts. The first spoon has no stage at 5.
struct SauceStage {
  uint8_t alpha;
  float gauge;
  int spoon, spoon1;
};
constexpr SauceStage kSauceStages[] = {
    {50, 0.2f, 2, 2},    {70, 0.3f, 3, 3},     {90, 0.4f, 4, 4},    {100, 0.5f, 6, 5},   {110, 0.6f, 7, 6},
    {120, 0.65f, 8, 7},  {150, 0.7f, 9, 8},    {170, 0.75f, 10, 9}, {190, 0.8f, 11, 10}, {200, 0.85f, 12, 11},
    {230, 0.9f, 13, 12}, {240, 0.95f, 14, 13}, {255, 1.f, 15, 14},
};

struct Sauce {
  PizzaChild layer;  // faded in
  int finishedAt;    // contacts from which the sauce is spread
  int SauceStage::*count;
  bool progress;
};
constexpr Sauce kSpoon{PizzaChild::SauceRed, 16, &SauceStage::spoon, false};
constexpr Sauce kSpoon1{PizzaChild::SauceWhite, 15, &SauceStage::spoon1, true};

void setGauge(ApplicatorListener& t, float f) {
  slot(slot(t, SpoonSlot::Gauge), GaugeChild::Fill)->get<pz::Image>()->setFill(f);
}

void spread(ApplicatorListener& t, pz::Node& dough, const Sauce& s) {
  ++t.Collision;
  slot(t, SpoonSlot::SpreadHint)->setActive(false);
  for (const SauceStage& st : kSauceStages) {
    if (t.Collision != st.*s.count) continue;
    slot(dough, s.layer)->get<pz::Image>()->setColor({255, 255, 255, st.alpha});
    setGauge(t, st.gauge);
  }
  if (t.Collision < s.finishedAt) return;
  slot(t, SpoonSlot::Gauge)->setActive(false);
  t.node().setActive(false);
  slot(dough, PizzaChild::Sparkle)->get<pz::ParticleSystem>()->play();
  setGauge(t, 0);
  t.node().parent()->get<pz::Animator>()->setEnabled(true);
  if (s.progress) PizzaMaking::instance()->progressAction();
  slot(t, SpoonSlot::Next)->setActive(true);
  t.hand->setActive(true);
}

/// A kind of topping: the dough's layer that collects it, how many pieces
/// fill it, and what its completion does beyond showing the next tool.
struct Topping {
  PizzaChild layer;
  int full;
  bool progress;
  bool opensOven;  // the meat: no next tool; the way to the oven opens
};
constexpr Topping kMashroom{PizzaChild::Mashrooms, 10, false, false};
constexpr Topping kCapsicum{PizzaChild::Capsicums, 10, true, false};
constexpr Topping kOnion{PizzaChild::Onions, 10, false, false};
constexpr Topping kChilli{PizzaChild::Chillis, 10, true, false};
constexpr Topping kTomato{PizzaChild::Tomatos, 10, false, false};
constexpr Topping kCheese{PizzaChild::Cheeses, 5, false, false};
constexpr Topping kMeat{PizzaChild::Meats, 10, true, true};

void place(ApplicatorListener& t, pz::Node& dough, const Topping& k) {
  PizzaMaking* pm = PizzaMaking::instance();
  // A kind completes once: a piece dropped on a kind already complete only
  // lies on the pizza, and leaves the hint on the next tool where it is.
  const bool done = pm && pm->toppingComplete(k.layer);
  if (!done) t.hand->setActive(false);
  t.node().get<pz::BoxCollider2D>()->setEnabled(false);
  pz::Node* layer = slot(dough, k.layer);
  t.node().setParentKeepWorld(layer);
  if (done || static_cast<int>(layer->childCount()) < k.full) return;
  if (pm) pm->markToppingComplete(k.layer);
  slot(t, ToppingSlot::Tray)->get<pz::Animator>()->setEnabled(true);
  if (k.opensOven) {
    pm->progressAction();
    pm->nextovenbtn->setActive(true);
    pm->winParticle->play();
    SoundManager::instance()->PlayParticleSound();
    return;
  }
  slot(t, ToppingSlot::NextTray)->setActive(true);
  t.hand->setActive(true);
  if (k.progress) pm->progressAction();
}

}  // namespace

void spoonOnDough(ApplicatorListener& t, pz::Node& dough) { spread(t, dough, kSpoon); }
void spoon1OnDough(ApplicatorListener& t, pz::Node& dough) { spread(t, dough, kSpoon1); }
void mashroomOnDough(ApplicatorListener& t, pz::Node& dough) { place(t, dough, kMashroom); }
void capsicumOnDough(ApplicatorListener& t, pz::Node& dough) { place(t, dough, kCapsicum); }
void onionOnDough(ApplicatorListener& t, pz::Node& dough) { place(t, dough, kOnion); }
void chilliOnDough(ApplicatorListener& t, pz::Node& dough) { place(t, dough, kChilli); }
void tomatoOnDough(ApplicatorListener& t, pz::Node& dough) { place(t, dough, kTomato); }
void cheeseOnDough(ApplicatorListener& t, pz::Node& dough) { place(t, dough, kCheese); }
void meatOnDough(ApplicatorListener& t, pz::Node& dough) { place(t, dough, kMeat); }

// The piece lies in a layer of the dough once its contact ran; the drag that
// brought it goes on following the finger, but only within the pizza, so a
// child who drags across the pizza and lets go beyond it leaves the piece on
// its edge rather than on the board.
void keepOnPizza(ApplicatorListener& t) {
  pz::Node* layer = t.node().parent();
  pz::Node* dough = layer ? layer->parent() : nullptr;
  if (!dough || dough->name() != "dough") return;
  pz::Vec2 c[4];
  dough->worldCorners(c);
  pz::Vec2 centre = (c[0] + c[2]) * 0.5f;
  // Inside the sauce, not on the rim.
  float r = 0.8f * 0.5f * std::min(std::abs(c[2].x - c[0].x), std::abs(c[2].y - c[0].y));
  pz::Vec3 p = t.node().worldPosition();
  pz::Vec2 d = p.xy() - centre;
  float len = d.length();
  if (len <= r || len <= 0) return;
  pz::Vec2 on = centre + d * (r / len);
  t.node().setWorldPosition({on.x, on.y, p.z});
}

}  // namespace pizza
