// The octagon a sprite is drawn inside: eight support lines around the
// pixels with any alpha, in texel units, cut out of the texture's square, so
// that drawing skips a raster's transparent corners.
#pragma once
#include "platform/internal/texture.h"

struct SDL_Surface;

namespace pz {

/// The support lines of the pixels with any alpha, gathered over one surface
/// or over the bands of one, in the whole's texel rows.
struct OutlineScan {
  static constexpr float kBig = 1e9f;
  float lo[4] = {kBig, kBig, kBig, kBig}, hi[4] = {-kBig, -kBig, -kBig, -kBig};  // x, y, x+y, x-y
  bool opaque = true;
  bool usable = true;  // every part had 32 bits with alpha

  /// The first `cols` x `rows` pixels of `s`, as rows from `row0` of the whole.
  void add(SDL_Surface* s, int row0, int cols, int rows);
  /// Fills `out.outline`, `out.empty` and `out.opaque` for a whole of w x h texels.
  void finish(int w, int h, SpriteTex& out) const;
};

/// Fills `out.outline`, `out.empty` and `out.opaque` from the alpha of a 32-bit surface.
void traceOutline(SDL_Surface* s, SpriteTex& out);

}  // namespace pz
