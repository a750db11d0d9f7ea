// What the bites show: each bite stage is drawn over the baked pizza, so the
// plate it paints hides what was eaten, and the last one covers every picture
// of the pizza, so the fourth bite leaves an empty plate; the crust a bite
// leaves lies on the pizza.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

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

// The bitten crust each of the first three bites draws (the crust-coloured
// edges of its sprite) ends inside the pizza's rim, never out on the plate:
// every point of those strokes, with half the stroke's width, lies within the
// baked crust's circle as the table shows it.
TEST_F(MealLook, ABitesEdgeStaysOnThePizza) {
  Box pizza = boxOf(*pm->ovenPizza->findChild("bakedCrust"));
  pz::Vec2 centre{(pizza.x0 + pizza.x1) * 0.5f, (pizza.y0 + pizza.y1) * 0.5f};
  // The crust's scalloped rim lies within 94 % of its picture's half size.
  float rim = 0.94f * 0.5f * (pizza.x1 - pizza.x0);
  const std::regex stroke(R"re(<path d="([^"]*)" fill="none" stroke="#d08b3e" stroke-width="([0-9.]+)")re");
  const std::regex point(R"((-?[0-9.]+),(-?[0-9.]+))");
  for (int i = 0; i < 3; ++i) {
    const pz::Image* img = stage(i)->get<pz::Image>();
    std::ifstream in(std::string(PZ_ASSET_DIR) + "/art/" + img->sprite);
    std::stringstream text;
    text << in.rdbuf();
    std::string svg = text.str();
    ASSERT_FALSE(svg.empty()) << img->sprite;
    Box art = boxOf(*stage(i));  // the sprite's 520 units over the stage's box
    float unit = (art.x1 - art.x0) / 520.f;
    int points = 0;
    float farthest = 0;
    for (std::sregex_iterator m(svg.begin(), svg.end(), stroke), end; m != end; ++m) {
      std::string d = (*m)[1];
      float halfWidth = std::stof((*m)[2]) * 0.5f * unit;
      for (std::sregex_iterator q(d.begin(), d.end(), point); q != end; ++q) {
        pz::Vec2 at{art.x0 + std::stof((*q)[1]) * unit, art.y1 - std::stof((*q)[2]) * unit};
        farthest = std::max(farthest, (at - centre).length() + halfWidth);
        ++points;
      }
    }
    EXPECT_GT(points, 30) << img->sprite << ": its bitten edges";
    EXPECT_LE(farthest, rim) << img->sprite << ": its edge runs out past the pizza onto the plate";
  }
}

}  // namespace
