/*
 * Builds and combines 4 × 4 layer transforms in the row-vector convention. Scale, translation and
 * axis-angle rotation each start from the identity that the field initialisers give. Concat
 * multiplies two transforms, and two converters move between this type and the six-value 2D affine
 * transform.
 */
#pragma once

#include <cmath>

#include "graphics/CGGeometry.h"

// A 4 × 4 transform of the layer model, row-vector convention as the platform
// writes it (a point p becomes p × M).
struct CATransform3D {
  double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
  double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
  double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
  double m41 = 0, m42 = 0, m43 = 0, m44 = 1;
  // Compares all sixteen fields exactly, so transforms that differ only by rounding are unequal.
  friend bool operator==(const CATransform3D&, const CATransform3D&) = default;
};

inline constexpr CATransform3D CATransform3DIdentity{};

inline CATransform3D CATransform3DMakeScale(double sx, double sy, double sz) {
  CATransform3D t;
  t.m11 = sx;
  t.m22 = sy;
  t.m33 = sz;
  return t;
}

inline CATransform3D CATransform3DMakeTranslation(double tx, double ty, double tz) {
  CATransform3D t;
  // Translation sits in the bottom row because points are row vectors multiplied on the left of
  // the matrix.
  t.m41 = tx;
  t.m42 = ty;
  t.m43 = tz;
  return t;
}

// a then b.
inline CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b) {
  const double A[4][4] = {{a.m11, a.m12, a.m13, a.m14},
                          {a.m21, a.m22, a.m23, a.m24},
                          {a.m31, a.m32, a.m33, a.m34},
                          {a.m41, a.m42, a.m43, a.m44}};
  const double B[4][4] = {{b.m11, b.m12, b.m13, b.m14},
                          {b.m21, b.m22, b.m23, b.m24},
                          {b.m31, b.m32, b.m33, b.m34},
                          {b.m41, b.m42, b.m43, b.m44}};
  double R[4][4] = {};
  // R = A × B, and p × A × B applies A first. So Concat(scale 2, translate 10) sends x = 1 to 12,
  // while the reverse order gives 22.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) R[i][j] += A[i][k] * B[k][j];
  return {R[0][0], R[0][1], R[0][2], R[0][3], R[1][0], R[1][1], R[1][2], R[1][3],
          R[2][0], R[2][1], R[2][2], R[2][3], R[3][0], R[3][1], R[3][2], R[3][3]};
}

// A rotation by angle (radians) about the axis (x, y, z).
inline CATransform3D CATransform3DMakeRotation(double angle, double x, double y, double z) {
  const double len = std::sqrt(x * x + y * y + z * z);
  // A zero-length axis has no direction, so the identity is returned instead of dividing by zero.
  if (len == 0) return CATransform3DIdentity;
  x /= len;
  y /= len;
  z /= len;
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  CATransform3D r;
  r.m11 = t * x * x + c;
  r.m12 = t * x * y + z * s;
  r.m13 = t * x * z - y * s;
  r.m21 = t * x * y - z * s;
  r.m22 = t * y * y + c;
  r.m23 = t * y * z + x * s;
  r.m31 = t * x * z + y * s;
  r.m32 = t * y * z - x * s;
  r.m33 = t * z * z + c;
  return r;
}

inline CATransform3D CATransform3DMakeAffineTransform(const CGAffineTransform& a) {
  CATransform3D t;
  t.m11 = a.a;
  t.m12 = a.b;
  t.m21 = a.c;
  t.m22 = a.d;
  t.m41 = a.tx;
  t.m42 = a.ty;
  return t;
}

// The 2D part of the transform (what a flat picture shows of it).
inline CGAffineTransform CATransform3DGetAffineTransform(const CATransform3D& t) {
  // Reads the same six entries that CATransform3DMakeAffineTransform writes, so a 2D transform
  // survives the round trip; every z-related entry is dropped.
  return {t.m11, t.m12, t.m21, t.m22, t.m41, t.m42};
}
