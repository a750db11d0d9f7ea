// Partial redraw, for outputs that keep their pixels from one frame to the
// next: only the pixels that nodes changed, moved, came or went over are
// drawn again, in a few rectangles, each from the static layer or black with
// only the nodes that reach it; a frame where nothing changed draws nothing.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include <SDL.h>

namespace pz {

class FrameBatch;
class StaticLayer;

class PartialRedraw {
 public:
  PartialRedraw(SDL_Renderer* r, bool software) : r_(r), software_(software) {}
  ~PartialRedraw();
  PartialRedraw(const PartialRedraw&) = delete;
  PartialRedraw& operator=(const PartialRedraw&) = delete;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on) {
    enabled_ = on;
    outputKept_ = false;
  }
  /// The output's pixels are no longer what was drawn: the next frame draws whole.
  void outputDamaged() { outputKept_ = false; }
  /// Frees the software renderer's own frame (the device lost it).
  void destroy();
  /// A frame after a resize still has to be drawn whole (see draw).
  bool settling() const { return enabled_ && settle_ > 0; }
  /// Whether the output still holds the last frame, whatever its size.
  bool outputKept() const { return enabled_ && outputKept_; }

  /// Draws the frame of `batch` over an ow x oh output: only what changed
  /// since the last frame where it can, else everything.
  void draw(FrameBatch& batch, const StaticLayer& layer, const std::vector<uint64_t>& hashes,
            const std::vector<uint64_t>& lastHashes, int ow, int oh, const SDL_Rect& canvas);
  /// Whether the last draw drew only the rectangles of `dirty()`.
  bool drewPart() const { return part_; }
  const std::vector<SDL_Rect>& dirty() const { return dirty_; }
  /// Output pixels the last frame drew (all of the output when it drew whole).
  long long pixelsRedrawn() const { return redrawn_; }

 private:
  bool changedPixels(const FrameBatch& batch, const std::vector<uint64_t>& hashes,
                     const std::vector<uint64_t>& lastHashes, const SDL_Rect& canvas);
  void addBox(const float* box, const SDL_Rect& canvas);
  void mergeDirty();
  void drawPart(FrameBatch& batch, const StaticLayer& layer, int ow, int oh, const SDL_Rect& canvas);
  bool drawThroughOwnFrame(FrameBatch& batch, const StaticLayer& layer, int ow, int oh,
                           const SDL_Rect& canvas);
  void drawRect(FrameBatch& batch, const StaticLayer& layer, const SDL_Rect& d);
  void remember(const FrameBatch& batch, int ow, int oh);

  SDL_Renderer* r_;
  bool software_;
  bool enabled_ = false;
  // The output still holds the last frame (of this size), whose nodes drew
  // inside these pixel boxes.
  bool outputKept_ = false;
  int keptW_ = 0, keptH_ = 0;
  int settle_ = 0;  // whole frames still owed after a change of size
  std::vector<std::array<float, 4>> lastBoxes_;
  bool part_ = false;
  long long redrawn_ = 0;
  SDL_Texture* whole_ = nullptr;  // a software renderer's own frame
  int wholeW_ = 0, wholeH_ = 0;
  std::vector<SDL_Rect> dirty_;    // this frame's changed pixels, in a few rectangles
  std::vector<uint8_t> reaching_;  // per node: it draws into the rectangle at hand
};

}  // namespace pz
