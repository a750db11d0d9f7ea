// X11 without a window manager (Xvfb, a kiosk): nobody answers a full-screen
// request, so the window keeps its first size while SDL believes it covers
// the display. Here the window is sized to the display by hand.
#pragma once

struct SDL_Window;

namespace pz::app {

/// True when the window is on an X display with no window manager; it then
/// has been moved and sized to cover the display bounds (x, y, w, h).
bool coverDisplayWithoutWindowManager(SDL_Window* w, int x, int y, int width, int height);

/// The X window under `w`, or 0 off X: SDL may make a window again underneath.
unsigned long x11WindowOf(SDL_Window* w);

}  // namespace pz::app
