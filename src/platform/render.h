// Drawing a World through an SDL renderer: the 1024 x 768 canvas letterboxed
// into the output, roots by Canvas sort order, each subtree depth-first in
// child order; per node its Image, its Text, its particles, then its children.
//
// Renderer owns the textures it rasterises (see internal/texture_cache.h) and must go
// before its SDL renderer; it never presents: the caller calls SDL_RenderPresent. OffscreenTarget is a
// window- less software renderer for headless screenshots and tests.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/math.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace pz {

class World;

class Renderer {
 public:
  explicit Renderer(SDL_Renderer* r);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Clears to black and draws the letterboxed canvas into the output.
  void draw(World& w);
  /// Draws, then writes the output as a PNG; false when reading or writing fails.
  bool savePng(World& w, const std::string& path);
  /// True when the world changed since the last draw or something animates
  /// (live particles, an animating Animator, a running tween).
  bool needsRedraw(World& w) const;

  /// The letterbox: output pixels per canvas unit, and the canvas centre in pixels.
  float pixelsPerCanvasUnit() const;
  /// The size of every texture it holds, the static layer's too, as "WxH"
  /// joined by commas.
  std::string heldTextures() const;
  /// SVG rasterisations so far (a cached frame makes none).
  unsigned long long rasterisations() const;

  /// The static layer: the leading nodes that drew the same in two frames
  /// go into a texture once, and later frames copy it and draw the rest.
  /// On by default where the renderer has render targets and is not software.
  void setLayerCache(bool on);
  /// How many nodes of the last frame came from the static layer.
  size_t nodesFromLayer() const;

  /// Partial redraw, for outputs that keep their pixels from one frame to the
  /// next (a software rasteriser's back buffer, a surface): only the pixels
  /// that nodes changed, moved, came or went over are drawn again; a frame
  /// where nothing changed draws nothing. Off by default.
  void setPartialRedraw(bool on);
  /// The output's pixels are no longer what was drawn: the next frame draws whole.
  void outputDamaged();
  /// Output pixels the last frame drew (all of the output when it drew whole).
  long long pixelsRedrawn() const;

  /// After SDL_RENDER_TARGETS_RESET: the static layer's pixels are gone.
  void targetsReset();
  /// After SDL_RENDER_DEVICE_RESET: every texture is gone and is made again.
  void deviceReset();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

/// A software renderer on an RGBA surface, with no window and no video subsystem.
class OffscreenTarget {
 public:
  explicit OffscreenTarget(int width = 1024, int height = 768);
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  SDL_Renderer* renderer() const { return renderer_; }
  int width() const { return width_; }
  int height() const { return height_; }
  /// The drawn pixel at (x, y), y down as in the image; finishes pending drawing first.
  Color pixel(int x, int y) const;

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  int width_, height_;
};

}  // namespace pz
