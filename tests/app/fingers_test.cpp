// Several fingers on the screen at once, through the real window: a palm
// resting on the bare table does not keep another finger from dragging a
// tool, and a second finger never moves a tool the first one holds.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/components.h"
#include "platform/events.h"
#include "platform/node.h"
#include "platform/world.h"
#include "support/taps.h"
#include "support/window_world.h"

namespace pz::app {
namespace {

using pztest::canvasAt;

// A tool that accepts both press and drag and records its drag simply by where its node ends up.
class FingerTool : public ComponentOf<FingerTool> {
 public:
  bool handlesPress() const override { return true; }
  bool handlesDrag() const override { return true; }
  // Jumps to the pointer itself and keeps no grab offset, so a tool's final place is the last
  // point at which its finger was followed. The expected positions in the table rely on this.
  void onDrag() override { node().setWorldPosition(world().events().pointerWorld()); }
};
const Register<FingerTool> regFingerTool("FingersTestTool");

// One finger's event: which finger, what it does, where (canvas units).
struct Touch {
  int finger;
  Uint32 type;
  float x, y;
};
// One row of the table: the touches are delivered in the order listed, and both tools have an
// expected end, including the one that should not move.
struct FingerCase {
  const char* label;
  std::vector<Touch> touches;
  Vec2 cheeseAt, knifeAt;  // where the two tools end, canvas units
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of FingerCase;
// parameters then print as their label.
void PrintTo(const FingerCase& c, std::ostream* os) { *os << c.label; }

class Fingers : public pztest::WindowWorld, public ::testing::WithParamInterface<FingerCase> {
 protected:
  Fingers() : WindowWorld(1024, 768) {}
  void SetUp() override {
    WindowWorld::SetUp();
    // A skip inside the base SetUp returns only from that function, so it has to be checked here
    // before the world is used.
    if (IsSkipped()) return;
    screen = canvasScreen(1024);
    screen->add<Image>();  // the table: hit, but takes nothing
    cheese = tool("cheese", {-200, 0});
    knife = tool("knife", {200, 0});
    world.tick();
  }
  // The Image gives the square something to hit, as it does for the table, and FingerTool makes it
  // take the press and the drag.
  Node* tool(const char* name, Vec2 pos) {
    Node* n = square(screen, name, pos);
    n->add<Image>();
    n->add<FingerTool>();
    return n;
  }
  // SDL gives finger positions as fractions of the window, from 0 to 1, with y downwards, while
  // canvas units start in the middle with y up. The cheese at (-200, 0) becomes 312/1024 = 0.305
  // and 384/768 = 0.5. The constants match the 1024x768 window chosen in the constructor and must
  // change with it.
  void touch(const Touch& t) {
    SDL_Event e{};
    e.type = t.type;
    e.tfinger.fingerId = t.finger;
    e.tfinger.x = (512 + t.x) / 1024;  // the canvas fills this window
    e.tfinger.y = (384 - t.y) / 768;
    deliver(e);
  }

  // These stay null when SetUp skips; GoogleTest then does not run the test body, so they are not
  // used.
  Node* screen = nullptr;
  Node* cheese = nullptr;
  Node* knife = nullptr;
};

constexpr Uint32 kDown = SDL_FINGERDOWN, kMove = SDL_FINGERMOTION, kUp = SDL_FINGERUP;

TEST_P(Fingers, EachFingerIsItsOwn) {
  // Only the end state is compared, so a case that must catch a wrong pull needs a later move by
  // the wrong finger, or none by the right one.
  for (const Touch& t : GetParam().touches) touch(t);
  EXPECT_NEAR(canvasAt(*cheese).x, GetParam().cheeseAt.x, 1) << GetParam().label;
  EXPECT_NEAR(canvasAt(*cheese).y, GetParam().cheeseAt.y, 1) << GetParam().label;
  EXPECT_NEAR(canvasAt(*knife).x, GetParam().knifeAt.x, 1) << GetParam().label;
  EXPECT_NEAR(canvasAt(*knife).y, GetParam().knifeAt.y, 1) << GetParam().label;
}

// In the first case finger 1 lands on bare table and finger 2 takes the cheese; the palm's move to
// (10, -290) falls between two moves of finger 2, and the cheese must still end at (-100, 100). In
// the fifth case the palm passes over (220, 20), exactly where the knife was released, and moves
// on: crossing a tool without a new press must not pick it up. The last case lands with a new
// finger id, 3, so the hold of finger 1 must have ended with its lift.
INSTANTIATE_TEST_SUITE_P(
    Table, Fingers,
    ::testing::Values(
        FingerCase{"a palm rests on the table first; the finger on the cheese still drags it",
                   {{1, kDown, 0, -300},
                    {2, kDown, -200, 0},
                    {2, kMove, -150, 50},
                    {1, kMove, 10, -290},
                    {2, kMove, -100, 100}},
                   {-100, 100},
                   {200, 0}},
        FingerCase{"the palm lifts mid-drag: the cheese goes on with its finger",
                   {{1, kDown, 0, -300}, {2, kDown, -200, 0}, {1, kUp, 0, -300}, {2, kMove, -120, 40}},
                   {-120, 40},
                   {200, 0}},
        FingerCase{"a second finger on the knife moves nothing while the first holds the cheese",
                   {{1, kDown, -200, 0},
                    {2, kDown, 200, 0},
                    {2, kMove, 250, 60},
                    {1, kMove, -150, 30},
                    {2, kMove, 300, 90}},
                   {-150, 30},
                   {200, 0}},
        FingerCase{"a second finger on the table does not pull the held cheese to it",
                   {{1, kDown, -200, 0}, {1, kMove, -180, 10}, {2, kDown, 0, -300}, {2, kMove, 100, -250}},
                   {-180, 10},
                   {200, 0}},
        FingerCase{"after the holding finger lifts, the resting palm still drags nothing",
                   {{1, kDown, 0, -300},
                    {2, kDown, 200, 0},
                    {2, kMove, 220, 20},
                    {2, kUp, 220, 20},
                    {1, kMove, 220, 20},
                    {1, kMove, 150, -100}},
                   {-200, 0},
                   {220, 20}},
        FingerCase{"a finger that lifts and lands again on the other tool takes that one",
                   {{1, kDown, -200, 0},
                    {1, kMove, -190, 0},
                    {1, kUp, -190, 0},
                    {3, kDown, 200, 0},
                    {3, kMove, 150, -50}},
                   {-190, 0},
                   {150, -50}}));

}  // namespace
}  // namespace pz::app
