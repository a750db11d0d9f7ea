// The game's real window on SDL's dummy video driver and a world the test
// ticks itself: SDL events go through the window as the app hands them over,
// a frame at a time. Header-only: the tests that use it include it.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/window.h"
#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"

namespace pztest {

class WindowWorld : public ::testing::Test {
 protected:
  /// A window of `width` x `height` pixels (0: as it opens); the test is
  /// skipped where the driver keeps another size.
  explicit WindowWorld(int width = 0, int height = 0) : width_(width), height_(height) {}

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    win = pz::app::GameWindow::open(/*windowed=*/true, error);
    if (!win) GTEST_SKIP() << error;
    if (width_ <= 0) return;
    SDL_SetWindowSize(win->window(), width_, height_);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(win->renderer(), &ow, &oh);
    if (ow != width_ || oh != height_) GTEST_SKIP() << "the window stayed " << ow << " x " << oh;
  }
  void TearDown() override {
    win.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  /// One frame as the app runs it: input already handed over, then the step.
  void frame() {
    world.tick();
    win->frameDone(world.events());
  }
  /// One event handed to the window, then its frame.
  void deliver(const SDL_Event& e) {
    win->handle(e, world.events());
    frame();
  }
  /// A root `width` canvas units wide whose children stand in canvas units.
  pz::Node* canvasScreen(float width) {
    auto s = std::make_unique<pz::Node>("screen");
    s->sizeDelta = {width, 768};
    s->setLocalScale({1 / pz::kCanvasPerWorld, 1 / pz::kCanvasPerWorld, 1});
    return world.addRoot(std::move(s));
  }
  /// A 120-unit square child of `parent` at `pos` (canvas units).
  static pz::Node* square(pz::Node* parent, const char* name, pz::Vec2 pos) {
    auto n = std::make_unique<pz::Node>(name);
    n->setLocalPosition({pos.x, pos.y, 0});
    n->sizeDelta = {120, 120};
    return parent->addChild(std::move(n));
  }

  pz::Services services;
  pz::World world{services, 60.0};
  std::unique_ptr<pz::app::GameWindow> win;

 private:
  int width_, height_;
};

}  // namespace pztest
