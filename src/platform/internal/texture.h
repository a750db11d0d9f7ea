// A texture as the renderer's cache keeps it, and the looks it hands out:
// a sprite's raster with the outline that trims its empty corners, a text's
// raster with the scale it was made at.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/math.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace pz {

struct Tex {
  SDL_Texture* tex = nullptr;
  int w = 0, h = 0;
  uint64_t serial = 0;  // unique per texture ever made: a freed pointer may come back
};

struct SpriteTex {
  Tex tex;
  Vec2 native;  // the SVG's own size (canvas units)
  /// An octagon around the raster's visible pixels in texture coordinates
  /// (a texel of margin kept for filtering): drawing only inside it skips
  /// the transparent corners. No corners: the whole square.
  Vec2 outline[8];
  int outlineCorners = 0;
  bool empty = false;     // nothing visible at all
  bool opaque = false;    // every texel fully opaque: hides whatever it is drawn over
  bool deferred = false;  // not made yet: noted for TextureCache::makePending
};

struct TextTex {
  Tex tex;
  float pixelsPerUnit = 1;  // the scale it was rendered at
};

/// `tex` blended, filtered and given a serial of its own; empty for null.
Tex cacheTexture(SDL_Texture* tex, int w, int h);
/// `s` as a cache texture; frees `s`.
Tex upload(SDL_Renderer* r, SDL_Surface* s);
inline size_t texBytes(const Tex& t) { return static_cast<size_t>(t.w) * t.h * 4; }
/// How far apart two scales are, as a fraction of the second.
inline float ratioOff(float a, float b) { return std::fabs(a / b - 1.f); }

}  // namespace pz
