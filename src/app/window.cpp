#include "app/window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <malloc.h>

#include <algorithm>
#include <utility>

#include "app/x11_display.h"
#include "platform/events.h"
#include "platform/files.h"

namespace pz::app {

Vec2 pixelsToCanvas(Vec2 px, int ow, int oh) {
  float s = std::min(ow / canvasWidthFor(ow, oh), oh / kCanvasHeight);
  if (s <= 0) return {0, 0};
  return {(px.x - ow * 0.5f) / s, -(px.y - oh * 0.5f) / s};
}

bool fitTinyWindow(SDL_Window* w) {
  SDL_Rect b;
  int display = std::max(0, SDL_GetWindowDisplayIndex(w));
  if (SDL_GetDisplayBounds(display, &b) != 0 || b.w <= 0 || b.h <= 0) return false;
  if (coverDisplayWithoutWindowManager(w, b.x, b.y, b.w, b.h)) return true;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  if (ww >= 64 && wh >= 64) return false;
  // A full-screen request that left a sliver: cover the display as a plain borderless window.
  SDL_SetWindowFullscreen(w, 0);
  SDL_SetWindowBordered(w, SDL_FALSE);
  SDL_SetWindowSize(w, b.w, b.h);
  SDL_SetWindowPosition(w, b.x, b.y);
  return true;
}

void keepFreedMemoryForCpuRasteriser() { mallopt(M_TRIM_THRESHOLD, 64 << 20); }

// The current OpenGL context is Mesa's CPU rasteriser.
static bool cpuRasterisedGl() {
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get ? get(0x1F01) : nullptr;  // GL_RENDERER
  if (!name) return false;
  std::string s(reinterpret_cast<const char*>(name));
  return s.find("llvmpipe") != std::string::npos || s.find("softpipe") != std::string::npos;
}

std::unique_ptr<GameWindow> GameWindow::open(bool windowed, std::string& error, int width, int height) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return nullptr;
  }
  // With no display SDL falls back on its own to a driver that shows nothing:
  // a game nobody sees, running for ever. Only a driver asked for by name is
  // taken as meant (the tests' dummy window).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && !(asked && *asked) &&
      (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    error = "the game needs a display, and none answers (DISPLAY or WAYLAND_DISPLAY)";
    return nullptr;
  }
  std::unique_ptr<GameWindow> g(new GameWindow());
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
  if (!windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Made for OpenGL from the start: SDL otherwise makes the window again for
  // the renderer, and on Mesa's CPU rasteriser under X that took 200 ms of
  // the start. Without OpenGL at all, a plain window for the renderers below.
  auto make = [=](Uint32 f) {
    return SDL_CreateWindow("Pizzaiolo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, f);
  };
  g->window_ = make(flags | SDL_WINDOW_OPENGL);
  const bool glWindow = g->window_ != nullptr;
  if (!glWindow) g->window_ = make(flags);
  if (!g->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(g->window_, 320, 240);
  // A window made for OpenGL keeps its X window under the renderer, so it is
  // sized before its context exists, which takes the window's size as it is.
  unsigned long fitted = 0;
  if (!windowed && glWindow && fitTinyWindow(g->window_)) fitted = x11WindowOf(g->window_);

  // OpenGL first: SDL's own software renderer is many times slower.
  for (const char* drv : {"opengl", "opengles2", "software"}) {
    // It would fail as the window did, after making the window again (600 ms
    // on an X display without GLX).
    if (!glWindow && std::string(drv) == "opengl") continue;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, drv);
    Uint32 rflags = std::string(drv) == "software" ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    g->renderer_ = SDL_CreateRenderer(g->window_, -1, rflags | SDL_RENDERER_TARGETTEXTURE);
    if (g->renderer_) {
      g->driver_ = drv;
      // On X11 only: Mesa's swap there puts the back buffer out as an image; on
      // Wayland its buffers take turns.
      const char* video = SDL_GetCurrentVideoDriver();
      bool cpuGl = g->driver_ != "software" && cpuRasterisedGl();
      g->keepsPixels_ = g->driver_ == "opengl" && video && std::string(video) == "x11" && cpuGl;
      if (cpuGl) keepFreedMemoryForCpuRasteriser();
      break;
    }
  }
  if (!g->renderer_) {
    error = std::string("cannot create a renderer: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(g->renderer_, SDL_BLENDMODE_BLEND);
  // A renderer that made the window again underneath needs it sized again.
  if (!windowed && (!fitted || x11WindowOf(g->window_) != fitted) && fitTinyWindow(g->window_)) {
    // The GL context took the window's first size, and Mesa's CPU rasteriser
    // reads it again only after a swap: without this one the first frame went
    // into a buffer of the old size, the next swap brought an empty one, and
    // partial redraw never filled it.
    SDL_SetRenderDrawColor(g->renderer_, 0, 0, 0, 255);
    SDL_RenderClear(g->renderer_);
    SDL_RenderPresent(g->renderer_);
  }
  SDL_ShowCursor(SDL_ENABLE);
  return g;
}

bool GameWindow::setIcon(const std::string& svgPath) {
  constexpr int kIconPixels = 64;
  std::string svg;
  if (!readFile(svgPath, FileKind::Sprite, svg)) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SDL_Surface* icon = rw ? IMG_LoadSizedSVG_RW(rw, kIconPixels, kIconPixels) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!icon) return false;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
  return true;
}

GameWindow::~GameWindow() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

Vec2 GameWindow::toCanvas(float wx, float wy) const {
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  // Window coordinates differ from output pixels on high-density displays.
  Vec2 px{wx * ow / std::max(1, ww), wy * oh / std::max(1, wh)};
  return pixelsToCanvas(px, ow, oh);
}

float GameWindow::canvasWidth() const {
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  return canvasWidthFor(ow, oh);
}

bool GameWindow::takeDamage() { return std::exchange(damaged_, false); }

void GameWindow::frameDone(EventSystem& ev) {
  backDownUnseen_ = false;
  if (std::exchange(backUpHeldOver_, false)) ev.setBackKey(false);
}

int GameWindow::takeReset() { return std::exchange(reset_, 0); }

bool GameWindow::handle(const SDL_Event& e, EventSystem& ev) {
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_RENDER_TARGETS_RESET:
      reset_ = std::max(reset_, 1);
      damaged_ = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      reset_ = 2;
      damaged_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
        damaged_ = true;
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
        hidden_ = true;
      else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
               e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
        hidden_ = false;
      // A press whose release went elsewhere (another window took the focus)
      // lets go where the pointer was, so no tool stays stuck to it.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && std::exchange(mouseDown_, false))
        ev.pointerUp(lastPointer_);
      break;
    case SDL_KEYDOWN:
      if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) && !e.key.repeat) {
        ev.setBackKey(true);
        backDownUnseen_ = true;
        backUpHeldOver_ = false;
      }
      break;
    case SDL_KEYUP:
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
        if (backDownUnseen_) backUpHeldOver_ = true;
        else ev.setBackKey(false);
      }
      break;
    // Touches also arrive as synthetic mouse events; those are skipped so a
    // finger is one pointer, not two.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
        lastPointer_ = toCanvas(float(e.button.x), float(e.button.y));
        mouseDown_ = true;
        ev.pointerDown(lastPointer_);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
        lastPointer_ = toCanvas(float(e.button.x), float(e.button.y));
        mouseDown_ = false;
        ev.pointerUp(lastPointer_);
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) {
        lastPointer_ = toCanvas(float(e.motion.x), float(e.motion.y));
        ev.pointerMove(lastPointer_);
      }
      break;
    // Every finger is its own, and one at a time drives the pointer: a finger
    // that lands on something to press or drag takes it from one resting on
    // nothing (a palm, a steadying hand), which lets go of nothing; while the
    // pointer's finger holds something, another finger changes nothing.
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      long long id = static_cast<long long>(e.tfinger.fingerId);
      int ww = 1, wh = 1;
      SDL_GetWindowSize(window_, &ww, &wh);
      Vec2 p = toCanvas(e.tfinger.x * ww, e.tfinger.y * wh);
      if (e.type == SDL_FINGERDOWN && id != finger_) {
        bool reaches = ev.reaches(p);
        if (finger_ >= 0 && (fingerHolds_ || !reaches)) break;
        if (finger_ >= 0) ev.pointerUp(fingerAt_);
        finger_ = id;
        fingerHolds_ = reaches;
      }
      if (id != finger_) break;
      fingerAt_ = p;
      if (e.type == SDL_FINGERDOWN) ev.pointerDown(p);
      else if (e.type == SDL_FINGERMOTION) ev.pointerMove(p);
      else {
        ev.pointerUp(p);
        finger_ = -1;
      }
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace pz::app
