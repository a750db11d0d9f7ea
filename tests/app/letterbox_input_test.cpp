// Pointer input at the edges of the picture, through the real window: on a
// display wider than the canvas's widest shape (21:9), the bars beside it reach nothing, and a drag
// that wanders into them stays a drag that ends where the child lets go.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/components.h"
#include "platform/events.h"
#include "platform/node.h"
#include "platform/render.h"
#include "platform/world.h"
#include "support/taps.h"
#include "support/window_world.h"

namespace pz::app {
namespace {

using pztest::canvasAt;

// A tool: follows the pointer while dragged, and says what reached it.
class EdgeTool : public ComponentOf<EdgeTool> {
 public:
  std::vector<std::string> got;
  bool handlesPress() const override { return true; }
  void onPointerDown() override { got.push_back("down"); }
  void onPointerUp() override { got.push_back("up"); }
  bool handlesDrag() const override { return true; }
  void onBeginDrag() override { got.push_back("begin"); }
  void onDrag() override { node().setWorldPosition(world().events().pointerWorld()); }
  void onEndDrag() override { got.push_back("end"); }
};
const Register<EdgeTool> regEdgeTool("LetterboxTestEdgeTool");

class EdgeButton : public ComponentOf<EdgeButton> {
 public:
  int clicks = 0;
  void onbtn() { ++clicks; }
};
const Register<EdgeButton> regEdgeButton("LetterboxTestEdgeButton", {{"onbtn", &EdgeButton::onbtn}});

class LetterboxInput : public pztest::WindowWorld {
 protected:
  LetterboxInput() : WindowWorld(2048, 768) {}
  void SetUp() override {
    WindowWorld::SetUp();
    if (IsSkipped()) return;
    world.setCanvasWidth(win->canvasWidth());
    ASSERT_EQ(world.canvasWidth(), kMaxCanvasWidth);

    screen = canvasScreen(kMaxCanvasWidth);
    jug = tool("jug", {950, 0});      // waits beside the picture, out of sight
    sieve = tool("sieve", {850, 0});  // near the right edge, in sight
    Node* b = square(screen, "nextButton", {-300, 0});
    b->add<Image>();
    button = screen->add<EdgeButton>();
    b->add<Button>()->clickHandlers.push_back({screen, "LetterboxTestEdgeButton", "onbtn"});
  }
  Node* tool(const char* name, Vec2 pos) {
    Node* n = square(screen, name, pos);
    n->add<Image>();
    n->add<EdgeTool>();
    return n;
  }
  // Window coordinates: the canvas spans x 128 to 1920 on this display.
  void mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    deliver(e);
  }

  Node* screen = nullptr;
  Node* jug = nullptr;
  Node* sieve = nullptr;
  EdgeButton* button = nullptr;
};

TEST_F(LetterboxInput, APressInTheBarBesideThePictureGrabsNothingThatWaitsThere) {
  mouse(SDL_MOUSEBUTTONDOWN, 1990, 384);  // canvas x 966, on the jug, in the bar
  for (int x = 1950; x >= 1024; x -= 60) mouse(SDL_MOUSEMOTION, x, 384);
  mouse(SDL_MOUSEBUTTONUP, 1024, 384);  // let go over the middle of the picture
  EXPECT_TRUE(jug->get<EdgeTool>()->got.empty());
  EXPECT_NEAR(canvasAt(*jug).x, 950, 0.01) << "the jug was not carried in";
  EXPECT_TRUE(sieve->get<EdgeTool>()->got.empty());
  EXPECT_FALSE(world.events().pointerIsDown());

  // The next press on the picture works as ever.
  mouse(SDL_MOUSEBUTTONDOWN, 1024 + 850, 384);
  mouse(SDL_MOUSEMOTION, 1024 + 750, 384);
  mouse(SDL_MOUSEBUTTONUP, 1024 + 750, 384);
  EXPECT_EQ(sieve->get<EdgeTool>()->got, (std::vector<std::string>{"down", "begin", "end", "up"}));
  EXPECT_NEAR(canvasAt(*sieve).x, 750, 0.5);
}

TEST_F(LetterboxInput, ADragThatLeavesThePictureKeepsItsToolAtTheEdgeAndEndsOnRelease) {
  mouse(SDL_MOUSEBUTTONDOWN, 1024 + 850, 384);
  mouse(SDL_MOUSEMOTION, 1024 + 880, 300);
  mouse(SDL_MOUSEMOTION, 2040, 200);  // into the bar
  EXPECT_NEAR(canvasAt(*sieve).x, 896, 0.5) << "held at the picture's right edge";
  EXPECT_NEAR(canvasAt(*sieve).y, 184, 0.5) << "and still following up and down";
  mouse(SDL_MOUSEMOTION, 2045, 900);  // off the window's corner
  EXPECT_NEAR(canvasAt(*sieve).x, 896, 0.5);
  EXPECT_NEAR(canvasAt(*sieve).y, -384, 0.5);
  mouse(SDL_MOUSEBUTTONUP, 2045, 900);
  EXPECT_EQ(sieve->get<EdgeTool>()->got, (std::vector<std::string>{"down", "begin", "end", "up"}))
      << "the release outside ends the drag";
  EXPECT_FALSE(world.events().pointerIsDown());
  EXPECT_EQ(world.events().dragging(), nullptr);
  EXPECT_NEAR(canvasAt(*sieve).x, 896, 0.5) << "dropped where it was last seen";
}

TEST_F(LetterboxInput, AButtonPressedOnThePictureAndReleasedInTheBarIsNoClick) {
  mouse(SDL_MOUSEBUTTONDOWN, 1024 - 300, 384);
  mouse(SDL_MOUSEBUTTONUP, 1024 - 300, 384);
  EXPECT_EQ(button->clicks, 1);
  mouse(SDL_MOUSEBUTTONDOWN, 1024 - 300, 384);
  mouse(SDL_MOUSEBUTTONUP, 20, 384);
  EXPECT_EQ(button->clicks, 1);
}

TEST_F(LetterboxInput, LosingTheFocusMidDragLetsTheToolGo) {
  mouse(SDL_MOUSEBUTTONDOWN, 1024 + 850, 384);
  mouse(SDL_MOUSEMOTION, 1024 + 800, 384);
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  win->handle(lost, world.events());
  world.tick();
  EXPECT_EQ(sieve->get<EdgeTool>()->got, (std::vector<std::string>{"down", "begin", "end", "up"}));
  EXPECT_FALSE(world.events().pointerIsDown());
  EXPECT_NEAR(canvasAt(*sieve).x, 800, 0.5);
}

// A window made larger: the new size is drawn whole in the frame that sees it
// and again in the next, even with nothing moving (Mesa hands the window its
// new buffer, empty, only at the swap after the change), then partly again.
TEST_F(LetterboxInput, AResizedWindowIsDrawnWholeAtItsNewSize) {
  Renderer r(win->renderer());
  r.setPartialRedraw(true);
  r.draw(world);
  r.draw(world);
  EXPECT_EQ(r.pixelsRedrawn(), 0) << "a still screen draws nothing";
  SDL_SetWindowSize(win->window(), 1366, 768);
  world.setCanvasWidth(win->canvasWidth());
  EXPECT_EQ(world.canvasWidth(), 1366.f);
  ASSERT_TRUE(r.needsRedraw(world));
  r.draw(world);
  EXPECT_EQ(r.pixelsRedrawn(), 1366LL * 768);
  EXPECT_TRUE(r.needsRedraw(world)) << "the frame after the resize is owed";
  r.draw(world);
  EXPECT_EQ(r.pixelsRedrawn(), 1366LL * 768);
  EXPECT_FALSE(r.needsRedraw(world));
  r.draw(world);
  EXPECT_EQ(r.pixelsRedrawn(), 0);
}

}  // namespace
}  // namespace pz::app
