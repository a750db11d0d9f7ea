/*
 * Gathers, row by row, how far the pixels with any alpha reach along x, y, x+y and x-y, then cuts
 * the texture's unit square along those eight lines into a polygon in texture coordinates. The
 * extremes accumulate in the scan, so add may run once per band; finish comes after the last one
 * and takes the whole's size.
 */
#include "platform/internal/outline.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "platform/internal/fill_geometry.h"

namespace pz {

void OutlineScan::add(SDL_Surface* s, int row0, int cols, int rows) {
  if (s->format->BytesPerPixel != 4 || s->format->Amask == 0) {
    // One unsuitable part spoils the whole scan: finish then gives no outline and not opaque.
    usable = false;
    return;
  }
  const uint32_t amask = s->format->Amask;
  SDL_LockSurface(s);
  for (int y = 0; y < rows; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    int first = -1, last = -1;
    uint32_t all = amask;
    for (int x = 0; x < cols; ++x) {
      all &= row[x];
      if (row[x] & amask) {
        if (first < 0) first = x;
        last = x;
      }
    }
    // Judged before blank rows are skipped, since a blank row also makes the raster not opaque.
    opaque = opaque && (all & amask) == amask;
    if (first < 0) continue;
    // Pixel (x, y) covers [x, x+1] x [y, y+1].
    float f = static_cast<float>(first), l = static_cast<float>(last) + 1, t = static_cast<float>(row0 + y);
    lo[0] = std::min(lo[0], f), hi[0] = std::max(hi[0], l);
    lo[1] = std::min(lo[1], t), hi[1] = std::max(hi[1], t + 1);
    lo[2] = std::min(lo[2], f + t), hi[2] = std::max(hi[2], l + t + 1);
    // x - y is least at a pixel's bottom left corner and greatest at its top right: pixel (3, 5)
    // alone gives -3 to -1.
    lo[3] = std::min(lo[3], f - t - 1), hi[3] = std::max(hi[3], l - t);
  }
  SDL_UnlockSurface(s);
}

void OutlineScan::finish(int w, int h, SpriteTex& out) const {
  out.outlineCorners = 0;
  out.empty = false;
  out.opaque = false;
  if (!usable) return;
  out.empty = lo[0] > hi[0];
  if (out.empty) return;
  out.opaque = opaque;
  const float margin = 1.5f;  // what bilinear filtering may still pull in
  const float a[4] = {1, 0, 1, 1}, b[4] = {0, 1, 1, -1};
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const Vec2 corners[4] = {{0, 0}, {fw, 0}, {0, fh}, {fw, fh}};
  Poly square = rectPoly(0, 0, 1, 1, 0, 0, 1, 1), cut = square;
  bool cuts = false;
  for (int k = 0; k < 4; ++k)
    for (float sign : {1.f, -1.f}) {
      // sign * (a x + b y) >= sign * bound, in texels; x = u w and y = v h.
      float bound = sign > 0 ? lo[k] - margin : hi[k] + margin;
      bool cutsHere = false;
      // A line cuts only if a texture corner lies beyond it: lo[0] = 10 puts it at 8.5, which
      // cuts, lo[0] = 1 at -0.5, which does not.
      for (Vec2 q : corners) cutsHere |= sign * (a[k] * q.x + b[k] * q.y) < sign * bound;
      if (cutsHere) cut = clipUv(cut, {sign * a[k] * fw, sign * b[k] * fh}, sign * bound);
      cuts |= cutsHere;
    }
  if (!cuts || cut.n < 3 || cut.n > 8) return;
  out.outlineCorners = cut.n;
  for (int i = 0; i < cut.n; ++i) out.outline[i] = cut.v[i].uv;
}

void traceOutline(SDL_Surface* s, SpriteTex& out) {
  OutlineScan scan;
  scan.add(s, 0, s->w, s->h);
  scan.finish(s->w, s->h, out);
}

}  // namespace pz
