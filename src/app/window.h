// The game window: created full screen (or as a resizable 1024 x 768 window)
// with an SDL renderer on OpenGL when it can, and its input turned into the
// world's pointer and back-key events through the canvas letterbox.
#pragma once
#include <memory>
#include <string>

#include "platform/math.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace pz {
class EventSystem;
}

namespace pz::app {

/// Output pixels to canvas units (origin at the centre, y up), through the
/// letterbox of the canvas that an output of ow x oh takes (canvasWidthFor).
Vec2 pixelsToCanvas(Vec2 px, int ow, int oh);

/// For Mesa's CPU rasteriser, which frees and retakes its drawing memory on
/// every texture change: the heap keeps up to 64 MB of freed memory instead of
/// handing it back, so each change costs a few us rather than ~45 us of fresh
/// zeroed pages. The window calls it when it finds that rasteriser.
void keepFreedMemoryForCpuRasteriser();

/// The game's icon, under the asset folder.
inline constexpr const char* kWindowIcon = "art/loading/pizza.svg";

/// Makes a full-screen window really cover its display where nobody honours
/// the request: an X display with no window manager, or a window left tiny.
/// True when it had to size the window itself.
bool fitTinyWindow(SDL_Window* w);

class GameWindow {
 public:
  /// Opens the window; nullptr with `error` set when SDL cannot. A windowed
  /// one is `width` x `height`.
  static std::unique_ptr<GameWindow> open(bool windowed, std::string& error, int width = 1024,
                                          int height = 768);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  const std::string& driver() const { return driver_; }
  /// The output keeps its pixels from one frame to the next: OpenGL on X11
  /// rasterised by Mesa on the CPU (llvmpipe, softpipe), whose swap copies the
  /// back buffer out and leaves it as it was.
  bool keepsPixels() const { return keepsPixels_; }

  /// The window's icon (title bar, task bar) from an SVG file; false when it
  /// cannot be read.
  bool setIcon(const std::string& svgPath);

  /// Feeds one SDL event to the world's input; false for a quit request.
  bool handle(const SDL_Event& e, EventSystem& events);
  /// The canvas width its output's shape asks for.
  float canvasWidth() const;
  /// Something other than input asks for a redraw (exposed, resized).
  bool takeDamage();
  /// The renderer lost its target textures (1) or its whole device (2) since
  /// the last call, as on Android when the app comes back; 0 otherwise.
  int takeReset();
  /// Minimised or hidden (a web page's tab out of sight): the game pauses.
  bool hidden() const { return hidden_; }
  /// After each simulated frame: delivers a back-key release held over from it.
  void frameDone(EventSystem& events);

 private:
  GameWindow() = default;
  Vec2 toCanvas(float wx, float wy) const;  // window coordinates
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::string driver_;
  bool keepsPixels_ = false;
  bool damaged_ = true;
  bool hidden_ = false;
  int reset_ = 0;
  long long finger_ = -1;     // the touch that drives the pointer
  bool fingerHolds_ = false;  // it went down on something that takes presses or drags
  Vec2 fingerAt_{0, 0};       // where it is, canvas units
  bool mouseDown_ = false;
  Vec2 lastPointer_{0, 0};  // canvas units
  // A key tapped faster than a frame still counts as down for one frame.
  bool backDownUnseen_ = false, backUpHeldOver_ = false;
};

}  // namespace pz::app
