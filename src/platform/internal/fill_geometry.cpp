/*
 * Cuts convex polygons by lines, in position or in texture space, interpolating both at each cut.
 * The crop for a fill is built from those cuts: a straight fill takes one half-plane, a radial one
 * up to four wedges of two half-planes each. An empty result has n == 0, which callers test before
 * using a piece.
 */
#include "platform/internal/fill_geometry.h"

#include <algorithm>
#include <cmath>

namespace pz {
namespace {

// Sutherland-Hodgman against one edge; side(v) >= 0 is kept.
template <class Side>
Poly clip(const Poly& p, Side side) {
  Poly out;
  if (p.n == 0) return out;
  for (int i = 0; i < p.n; ++i) {
    const TexVertex& a = p.v[i];
    const TexVertex& b = p.v[(i + 1) % p.n];
    float sa = side(a), sb = side(b);
    if (sa >= 0 && out.n < static_cast<int>(out.v.size())) out.v[out.n++] = a;
    // A corner on the line counts as kept, so a crossing has exactly one end kept and sa - sb is
    // never zero. With sa = 3 and sb = -1, t is 0.75.
    if ((sa >= 0) != (sb >= 0) && out.n < static_cast<int>(out.v.size())) {
      float t = sa / (sa - sb);
      out.v[out.n++] = {lerp(a.pos, b.pos, t), lerp(a.uv, b.uv, t)};
    }
  }
  if (out.n < 3) out.n = 0;
  return out;
}

}  // namespace

Poly clipHalfPlane(const Poly& p, Vec2 c, Vec2 n) {
  return clip(p, [&](const TexVertex& v) { return (v.pos.x - c.x) * n.x + (v.pos.y - c.y) * n.y; });
}

Poly clipUv(const Poly& p, Vec2 n, float c) {
  return clip(p, [&](const TexVertex& v) { return v.uv.x * n.x + v.uv.y * n.y - c; });
}

Poly rectPoly(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
  Poly p;
  p.n = 4;
  // y runs up but v runs down, so the lower edge y0 takes v1.
  p.v[0] = {{x0, y0}, {u0, v1}};
  p.v[1] = {{x1, y0}, {u1, v1}};
  p.v[2] = {{x1, y1}, {u1, v0}};
  p.v[3] = {{x0, y1}, {u0, v0}};
  return p;
}

int clipToFill(const Poly& in, const Fill& f, Poly out[4]) {
  if (f.method == FillMethod::None || f.amount >= 1.f) {
    out[0] = in;
    return in.n >= 3 ? 1 : 0;
  }
  // Written as a negation so that a NaN amount also draws nothing.
  if (!(f.amount > 0.f)) return 0;
  float w = f.x1 - f.x0, h = f.y1 - f.y0;
  switch (f.method) {
    case FillMethod::Horizontal:
      // Over x 0 to 100 with amount 0.25, origin 1 keeps x >= 75 and the others keep x <= 25.
      out[0] = f.origin == 1 ? clipHalfPlane(in, {f.x1 - f.amount * w, 0}, {1, 0})
                             : clipHalfPlane(in, {f.x0 + f.amount * w, 0}, {-1, 0});
      return out[0].n ? 1 : 0;
    case FillMethod::Vertical:
      out[0] = f.origin == 1 ? clipHalfPlane(in, {0, f.y1 - f.amount * h}, {0, 1})
                             : clipHalfPlane(in, {0, f.y0 + f.amount * h}, {0, -1});
      return out[0].n ? 1 : 0;
    case FillMethod::Radial360: {
      if (w <= 0 || h <= 0) return 0;
      constexpr float kQuarter = 1.57079632679f;
      Vec2 c{(f.x0 + f.x1) * 0.5f, (f.y0 + f.y1) * 0.5f};
      // The double remainder brings a negative origin into 0 to 3: -1 becomes 3.
      float start = static_cast<float>(((f.origin % 4) + 4) % 4) * kQuarter;
      float sweep = f.amount * 4.f * kQuarter;
      int count = 0;
      // Wedges of at most a quarter turn are the meet of two half-planes.
      for (int q = 0; q < 4 && sweep > 0; ++q) {
        float a0 = start + static_cast<float>(q) * kQuarter;
        float a1 = a0 + std::min(sweep, kQuarter);
        sweep -= kQuarter;
        // Clockwise from the top: direction (sin a, cos a) in the normalised square.
        Vec2 d0{std::sin(a0), std::cos(a0)}, d1{std::sin(a1), std::cos(a1)};
        // Normals scaled back from the normalised square into local units.
        Vec2 n0{d0.y / w, -d0.x / h}, n1{-d1.y / w, d1.x / h};
        // n0 keeps what lies clockwise of the wedge's start, n1 what lies before its end. Amount
        // 0.375 gives one full quarter and one half quarter.
        Poly piece = clipHalfPlane(clipHalfPlane(in, c, n0), c, n1);
        if (piece.n) out[count++] = piece;
      }
      return count;
    }
    default:
      out[0] = in;
      return 1;
  }
}

}  // namespace pz
