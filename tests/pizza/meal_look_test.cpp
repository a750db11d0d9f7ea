// What the bites show: each bite stage is drawn over the baked pizza, so the
// plate it paints hides what was eaten, and the last one covers every picture
// of the pizza, so the fourth bite leaves an empty plate.
#include <algorithm>
#include <map>

#include "pizza_screen.h"
#include "platform/components.h"
#include "platform/world.h"

namespace {

using pizzatest::PizzaScreen;

struct Box {
  float x0, y0, x1, y1;
  bool contains(const Box& o) const { return x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1; }
};

Box boxOf(const pz::Node& n) {
  pz::Vec2 c[4];
  n.worldCorners(c);
  Box b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const pz::Vec2& p : c) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

bool under(const pz::Node* n, const pz::Node* ancestor) {
  for (; n; n = n->parent())
    if (n == ancestor) return true;
  return false;
}

bool drawn(const pz::Node& n) {
  const pz::Image* img = n.get<pz::Image>();
  return n.activeInHierarchy() && img && img->enabled() && img->color.a > 0;
}

class MealLook : public PizzaScreen {
 protected:
  void SetUp() override {
    PizzaScreen::SetUp();
    spreadSauces();
    // Each piece the child drags from its bowl lands on the pizza, spread a little.
    const pz::Vec3 spots[] = {{-0.8f, 0, 0}, {0, 0.5f, 0}, {0.8f, -0.3f, 0}};
    int k = 0;
    auto land = [&](pz::Node* p, void (*row)(ApplicatorListener&, pz::Node&)) {
      p->setWorldPosition(dough->worldPosition() + spots[k++ % 3]);
      row(tool(p), *dough);
    };
    auto kind = [&](std::vector<pz::Node*>& pieces, void (*row)(ApplicatorListener&, pz::Node&)) {
      for (pz::Node* p : pieces)
        if (p->activeInHierarchy() && !under(p, dough)) land(p, row);
    };
    kind(pm->mashroom, pizza::mashroomOnDough);
    kind(pm->capsicum, pizza::capsicumOnDough);
    kind(pm->onion, pizza::onionOnDough);
    kind(pm->chilli, pizza::chilliOnDough);
    kind(pm->tomato, pizza::tomatoOnDough);
    for (pz::Node* bowl = named("cheeseTray"); bowl->childCount() > 0;)
      land(bowl->child(0), pizza::cheeseOnDough);
    kind(pm->meat, pizza::meatOnDough);
    frames(1);
    run("tap nextovenButton");
    run("tap offButton");
    seconds(7);
    run("tap onButton");
    run("tap nexteatingButton");
    seconds(1);
  }
  pz::Node* stage(int i) const { return pm->eatingPanel->child(i); }
  // Drawing order is depth-first over the tree.
  std::map<const pz::Node*, int> drawOrder() const {
    std::map<const pz::Node*, int> order;
    int i = 0;
    world->forEachNode([&](pz::Node& n) { order[&n] = i++; });
    return order;
  }
};

TEST_F(MealLook, EveryBiteIsDrawnOverThePizzaAndTheLastCoversAllOfIt) {
  int pictures = 0;
  for (int i = 0; i < 4; ++i) {
    run("tap bitebtn");
    ASSERT_TRUE(drawn(*stage(i))) << "bite " << i + 1 << " shows its stage";
  }
  std::map<const pz::Node*, int> order = drawOrder();
  Box last = boxOf(*stage(3));
  pm->ovenPizza->visit([&](pz::Node& n) {
    if (!drawn(n)) return;
    ++pictures;
    for (int i = 0; i < 4; ++i)
      EXPECT_LT(order[&n], order[stage(i)]) << n.path() << " is drawn over bite " << i + 1;
    EXPECT_TRUE(last.contains(boxOf(n))) << n.path() << " shows past the empty plate of the last bite";
  });
  EXPECT_GT(pictures, 8) << "the crust and the toppings of every kind are looked at";
}

}  // namespace
