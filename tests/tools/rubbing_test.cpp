// Rubbing as a child rubs, on the real screens: press the tool, bring it onto
// its food and stroke it back and forth there without ever leaving it, with a
// shaky hand. Each stroke counts one contact; a tool held still, or shaken by
// less than a stroke, counts nothing more.
#include <cmath>
#include <cstdint>
#include <string>

#include "../steps/screen_play.h"
#include "platform/node.h"
#include "shell/steps.h"
#include "tools/applicator_listener.h"

namespace {

constexpr float kU = pz::kCanvasPerWorld;

struct RubCase {
  const char* name;
  GameScene scene;
  const char* templateName;
  const char* before;  // scenario lines that make the tool usable
  const char* tool;
  const char* food;
  pz::Vec2 onto;    // canvas offset from the food's collider to rub around
  pz::Vec2 stroke;  // half a stroke, canvas units
  int strokes;
  int atLeast, atMost;  // contacts counted
};
void PrintTo(const RubCase& c, std::ostream* os) { *os << c.name; }

class Rubbing : public steptest::ScreenPlay, public ::testing::WithParamInterface<RubCase> {
 protected:
  void openScreen(const RubCase& c) { openAnyScreen(c.scene, c.templateName); }
  // The middle of the first collider on `n`, in canvas units.
  static pz::Vec2 colliderCentre(pz::Node* n) {
    auto* box = n->get<pz::BoxCollider2D>();
    pz::Vec2 off = box ? box->offset : pz::Vec2{0, 0};
    return n->worldMatrix().apply(off) * kU;
  }
  void moveTo(pz::Vec2& at, pz::Vec2 to, int steps, uint32_t& seed) {
    for (int k = 1; k <= steps; ++k) {
      seed = seed * 1664525u + 1013904223u;
      float shake = static_cast<float>(seed >> 24) / 255.f * 8.f - 4.f;  // a shaky hand, +-4 px
      pz::Vec2 p = at + (to - at) * (static_cast<float>(k) / static_cast<float>(steps));
      world->events().pointerMove({p.x + shake, p.y - shake});
      frames(1);
    }
    at = to;
  }
};

TEST_P(Rubbing, EachStrokeOnTheFoodCountsOnce) {
  const RubCase& c = GetParam();
  openScreen(c);
  if (*c.before) {
    ASSERT_EQ(play(c.before).code, 0) << play(c.before).message;
  }
  pz::Node* tool = node(c.tool);
  pz::Node* food = node(c.food);
  ASSERT_NE(tool, nullptr);
  ASSERT_NE(food, nullptr);
  auto* listener = tool->get<ApplicatorListener>();
  ASSERT_NE(listener, nullptr);
  ASSERT_TRUE(listener->enabled());

  uint32_t seed = 7;
  pz::Vec2 at = tool->worldPosition().xy() * kU;
  world->events().pointerDown(at);
  frames(1);
  pz::Vec2 middle = colliderCentre(food) + c.onto;
  moveTo(at, middle, 20, seed);
  ASSERT_EQ(listener->Collision, 1) << "arriving on the food is the first contact";
  moveTo(at, middle + c.stroke, 6, seed);
  for (int i = 0; i < c.strokes; ++i) moveTo(at, middle + (i % 2 ? c.stroke : c.stroke * -1.f), 10, seed);
  moveTo(at, middle, 10, seed);  // the last turn
  int rubbed = listener->Collision;
  // Held still on the food, then shaken by less than half a stroke.
  frames(30);
  for (int i = 0; i < 20; ++i) moveTo(at, middle + c.stroke * (i % 2 ? 0.1f : -0.1f), 3, seed);
  world->events().pointerUp(at);
  frames(1);
  EXPECT_GE(rubbed, c.atLeast);
  EXPECT_LE(rubbed, c.atMost);
  EXPECT_EQ(listener->Collision, rubbed) << "holding still or trembling counts nothing";
}

// Strokes of about a third of the food's height (or the sieve's reach), never
// leaving it: the first turn ends the move onto the food, every later one
// counts; the corner from arriving to stroking may count one more.
INSTANTIATE_TEST_SUITE_P(
    Tools, Rubbing,
    ::testing::Values(RubCase{"cheese_up_and_down_the_grater",
                              GameScene::LEVEL3,
                              "level3",
                              "wait 2",
                              "cheeseSlice",
                              "grater",
                              {0, 0},
                              {0, 50},
                              20,
                              19,
                              22},
                      RubCase{"cheese_near_the_top_of_the_grater",
                              GameScene::LEVEL3,
                              "level3",
                              "wait 2",
                              "cheeseSlice",
                              "grater",
                              {10, 60},
                              {0, 40},
                              20,
                              19,
                              22},
                      RubCase{"rolling_pin_up_and_down_the_dough",
                              GameScene::LEVEL1,
                              "level1",
                              "wait 2",
                              "rolling pin",
                              "kneadedflour",
                              {0, 0},
                              {0, 25},
                              20,
                              19,
                              22},
                      RubCase{"red_spoon_across_the_pizza",
                              GameScene::LEVEL5,
                              "level5",
                              "wait 2",
                              "spoon",
                              "dough",
                              {0, 0},
                              {53, 0},
                              10,
                              9,
                              12},
                      RubCase{"white_spoon_up_and_down_the_pizza",
                              GameScene::LEVEL5,
                              "level5",
                              "wait 2\nrub spoon on dough 15\ndrag spoon to dough 0.3\nwait 1",
                              "spoon1",
                              "dough",
                              {-30, 20},
                              {0, 53},
                              10,
                              9,
                              12},
                      RubCase{"sieve_shaken_sideways_over_the_bowl",
                              GameScene::LEVEL0,
                              "level0",
                              "wait 3.2\ndrag KneadFlour.flour to KneadFlour.sieve 0.8\nwait 6.2",
                              "sieve",
                              "kneadingCollider",
                              {0, 40},
                              {30, 0},
                              20,
                              19,
                              22},
                      RubCase{"sieve_shaken_up_and_down_over_the_bowl",
                              GameScene::LEVEL0,
                              "level0",
                              "wait 3.2\ndrag KneadFlour.flour to KneadFlour.sieve 0.8\nwait 6.2",
                              "sieve",
                              "kneadingCollider",
                              {-20, 55},
                              {0, 20},
                              20,
                              19,
                              22}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
