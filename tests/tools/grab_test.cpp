// Grabbing as a child grabs, on the real screens and through the event system:
// a press where the tool shows but off its own outline (beside the rolling
// pin's thin picture, on the bowl that holds a spoon, low in a topping bowl)
// picks the tool up, and the tool then does what its drag rows say.
#include <cmath>
#include <string>

#include "../steps/screen_play.h"
#include "platform/node.h"
#include "shell/steps.h"
#include "tools/applicator_listener.h"

namespace {

constexpr float kU = pz::kCanvasPerWorld;

struct GrabCase {
  const char* name;
  GameScene scene;
  const char* templateName;
  const char* before;   // scenario lines that bring the tool up
  const char* shownBy;  // the node the press aims at
  pz::Vec2 offset;      // canvas units from its centre
  const char* tool;     // name, or tag for a topping piece
};
void PrintTo(const GrabCase& c, std::ostream* os) { *os << c.name; }

class Grab : public steptest::ScreenPlay, public ::testing::WithParamInterface<GrabCase> {
 protected:
  void openScreen(const GrabCase& c) { openAnyScreen(c.scene, c.templateName); }
};

TEST_P(Grab, APressOnTheToolsPictureOffItsOutlinePicksItUp) {
  const GrabCase& c = GetParam();
  openScreen(c);
  ASSERT_EQ(play(c.before).code, 0);
  pz::Node* shown = node(c.shownBy);
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(shown->activeInHierarchy());
  pz::Vec2 at = shown->worldPosition().xy() * kU + c.offset;
  world->events().pointerDown(at);
  frames(1);
  world->events().pointerMove(at + pz::Vec2{6, 6});
  frames(1);
  pz::Node* held = world->events().dragging();
  ASSERT_NE(held, nullptr) << "nothing picked up at " << at.x << ", " << at.y;
  EXPECT_TRUE(held->name() == c.tool || held->tag() == c.tool) << held->path();
  EXPECT_NE(held->get<ApplicatorListener>(), nullptr);
  world->events().pointerMove(at + pz::Vec2{40, 60});
  frames(1);
  EXPECT_NEAR(held->worldPosition().x * kU, at.x + 40, 1) << "the tool follows the pointer";
  if (held->name() == "spoon") {
    EXPECT_NEAR(held->localEuler().z, 0, 0.01) << "upright while held";
    EXPECT_EQ(held->get<pz::Image>()->color.a, 255) << "shown while held";
  }
  world->events().pointerUp(at + pz::Vec2{40, 60});
  frames(1);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, Grab,
    ::testing::Values(GrabCase{"rolling_pin_just_above_its_picture",
                               GameScene::LEVEL1,
                               "level1",
                               "wait 2",
                               "rolling pin",
                               {100, 42},
                               "rolling pin"},
                      GrabCase{"rolling_pin_just_below_its_picture",
                               GameScene::LEVEL1,
                               "level1",
                               "wait 2",
                               "rolling pin",
                               {-120, -45},
                               "rolling pin"},
                      GrabCase{"red_spoon_by_the_bowl_that_holds_it",
                               GameScene::LEVEL5,
                               "level5",
                               "wait 2",
                               "spoonBowl",
                               {-80, -40},
                               "spoon"},
                      GrabCase{
                          "mushroom_low_in_its_bowl",
                          GameScene::LEVEL5,
                          "level5",
                          "wait 2\nrub spoon on dough 15\ndrag spoon to dough 0.3\nrub spoon1 on dough 14\n"
                          "drag spoon1 to dough 0.3\nwait 1",
                          "mashroomTray",
                          {-60, -62},
                          "mashroom"}),
    [](const auto& info) { return std::string(info.param.name); });

// Grabbed while it slides in and let go, sooner or later: the tool goes to the
// place the slide was taking it, not where the hand caught it.
struct RestCase {
  const char* name;
  GameScene scene;
  const char* templateName;
  const char* before;  // the tool is sliding in after these lines
  const char* tool;
  const char* restsAt;
  double held;  // seconds, the slide's end included or not
};
void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

class LetGo : public steptest::ScreenPlay, public ::testing::WithParamInterface<RestCase> {};

TEST_P(LetGo, AToolGrabbedWhileItSlidesInGoesToItsRestingPlace) {
  const RestCase& c = GetParam();
  openAnyScreen(c.scene, c.templateName);
  ASSERT_EQ(play(c.before).code, 0);
  pz::Node* tool = node(c.tool);
  pz::Node* place = node(c.restsAt);
  ASSERT_TRUE(tool && place);
  // As soon as it shows on the canvas: tools wait beyond the widest screen.
  auto centre = [&] {
    pz::Vec2 corner[4];
    tool->worldCorners(corner);
    return (corner[0] + corner[1] + corner[2] + corner[3]) * (0.25f * kU);
  };
  for (int i = 0; i < 120 && std::abs(centre().x) > 470; ++i) frames(1);
  ASSERT_GT((tool->worldPosition() - place->worldPosition()).xy().length(), 0.3f) << "still sliding";
  pz::Vec2 at = centre();
  world->events().pointerDown(at);
  frames(1);
  int steps = static_cast<int>(world->secondsToFrames(c.held));
  for (int k = 1; k <= steps; ++k) {
    world->events().pointerMove(at + pz::Vec2{-6.f, 4.f} * static_cast<float>(k));
    frames(1);
    if (k == 2) {
      ASSERT_EQ(world->events().dragging(), tool) << "grabbed in the slide";
    }
  }
  world->events().pointerUp(at + pz::Vec2{-6.f, 4.f} * static_cast<float>(steps));
  frames(1);
  EXPECT_LT((tool->worldPosition() - place->worldPosition()).xy().length(), 0.01f);
  seconds(1);
  EXPECT_LT((tool->worldPosition() - place->worldPosition()).xy().length(), 0.01f) << "and stays there";
}

INSTANTIATE_TEST_SUITE_P(Tools, LetGo,
                         ::testing::Values(RestCase{"flour_held_past_the_slide", GameScene::LEVEL0, "level0",
                                                    "wait 2", "flour", "ingredientPos", 1.0},
                                           RestCase{"flour_let_go_in_the_slide", GameScene::LEVEL0, "level0",
                                                    "wait 2", "flour", "ingredientPos", 0.1},
                                           RestCase{"cheese_held_past_the_slide", GameScene::LEVEL3, "level3",
                                                    "wait 0.3", "cheeseSlice", "cheeseSlicePos", 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
