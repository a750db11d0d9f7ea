// Small value types shared by the engine and the game: vectors, colours and
// the 2x2 projection of a 3D rotation that drawing and hit testing share.
#pragma once
#include <cmath>
#include <cstdint>

namespace pz {

struct Vec2 {
  float x = 0, y = 0;
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  bool operator==(const Vec3&) const = default;
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  Vec2 xy() const { return {x, y}; }
};

inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

/// 8-bit RGBA; 255 is opaque.
struct Color {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Color&) const = default;
};

/// 2D affine transform: p' = m * p + t. The upper-left 2x2 block of a 3D
/// rotation-scale matrix, so a node turned about x or y draws foreshortened.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1;  // column-major: x' = a*x + c*y + tx
  float tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 applyLinear(Vec2 p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  float det() const { return a * d - b * c; }
  Affine inverse() const {
    float k = det();
    if (k == 0) return {};
    float ia = d / k, ib = -b / k, ic = -c / k, id = a / k;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
};

/// Local transform (Euler degrees: the rotation about z first, then about x,
/// then about y, so R = Ry * Rx * Rz) as
/// the 2x2 block of R*S plus the translation.
Affine localAffine(Vec3 position, Vec3 eulerDegrees, Vec3 scale);

}  // namespace pz
