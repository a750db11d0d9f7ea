#include "platform/math.h"

namespace pz {

Affine localAffine(Vec3 p, Vec3 e, Vec3 s) {
  constexpr float kDeg = 3.14159265358979f / 180.f;
  float cx = std::cos(e.x * kDeg), sx = std::sin(e.x * kDeg);
  float cy = std::cos(e.y * kDeg), sy = std::sin(e.y * kDeg);
  float cz = std::cos(e.z * kDeg), sz = std::sin(e.z * kDeg);
  // R = Ry * Rx * Rz; we need columns 0 and 1, rows 0 and 1.
  float r00 = cy * cz + sy * sx * sz;
  float r01 = -cy * sz + sy * sx * cz;
  float r10 = cx * sz;
  float r11 = cx * cz;
  Affine m;
  m.a = r00 * s.x;
  m.b = r10 * s.x;
  m.c = r01 * s.y;
  m.d = r11 * s.y;
  m.tx = p.x;
  m.ty = p.y;
  return m;
}

}  // namespace pz
