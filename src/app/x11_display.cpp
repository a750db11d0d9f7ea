/*
 * Reaches the native X11 window behind an SDL window and, where no window manager runs, moves and
 * sizes it directly through Xlib. Both public functions first ask SDL for its window system and
 * give up with false or 0 when it isn't X11. Built without PZ_HAVE_X11, they give those same
 * answers.
 */
#include "app/x11_display.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef PZ_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace pz::app {

#ifdef PZ_HAVE_X11

namespace {

// A window manager that follows the desktop conventions announces itself on the root window.
bool hasWindowManager(Display* d) {
  // True means look up only: an atom that nobody has interned gives None, so no manager can have
  // set the property.
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int rc = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                              &after, &data);
  bool found = rc == Success && data && count == 1;
  // Xlib can return a buffer even for an empty property, so it is freed whatever found says.
  if (data) XFree(data);
  return found;
}

}  // namespace

bool coverDisplayWithoutWindowManager(SDL_Window* w, int x, int y, int width, int height) {
  SDL_SysWMinfo info;
  // SDL checks this version to learn the struct's layout, so it must be filled in before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
  if (hasWindowManager(d)) return false;
  XMoveResizeWindow(d, info.info.x11.window, x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XSync(d, False);  // the size is the server's before the first frame asks for it
  return true;
}

unsigned long x11WindowOf(SDL_Window* w) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

#else

bool coverDisplayWithoutWindowManager(SDL_Window*, int, int, int, int) { return false; }

unsigned long x11WindowOf(SDL_Window*) { return 0; }

#endif

}  // namespace pz::app
