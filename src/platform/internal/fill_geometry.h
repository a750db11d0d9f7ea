// Fill amounts as geometry: an image's quads cropped horizontally,
// vertically or by a clockwise radial sweep, before they become triangles.
// Pure math in the node's local units, so it is tested without a renderer.
#pragma once
#include <array>

#include "platform/components.h"
#include "platform/math.h"

namespace pz {

struct TexVertex {
  Vec2 pos;  // local units
  Vec2 uv;   // texture coordinates, v down
};

/// A small convex polygon: a quad trimmed to its sprite's outline (eight
/// lines), cut by a fill and by a cell of the software renderer's grid stays
/// under sixteen corners.
struct Poly {
  std::array<TexVertex, 16> v;
  int n = 0;
};

/// An axis-aligned quad over [x0, x1] x [y0, y1] (y up) showing texture
/// coordinates [u0, u1] x [v0, v1] (v0 at the top edge y1).
Poly rectPoly(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1);

struct Fill {
  FillMethod method = FillMethod::None;
  int origin = 0;
  float amount = 1.f;
  /// The image's whole rectangle: where the sweep starts and what it covers.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

/// The part of `p` where dot(pos - c, n) >= 0, texture coordinates interpolated.
Poly clipHalfPlane(const Poly& p, Vec2 c, Vec2 n);
/// The part of `p` where dot(uv, n) >= c: trims a sprite to where its texture shows.
Poly clipUv(const Poly& p, Vec2 n, float c);

/// Crops `in` (a piece of the fill's rectangle) to the filled part. Writes up
/// to four convex pieces to `out` and returns how many; 0 draws nothing.
/// Radial360 sweeps clockwise from the top (origin 1 starts at the right,
/// 2 at the bottom, 3 at the left); angles are taken in the rectangle's
/// normalised square, so 0.125 reaches the top-right corner.
int clipToFill(const Poly& in, const Fill& fill, Poly out[4]);

}  // namespace pz
