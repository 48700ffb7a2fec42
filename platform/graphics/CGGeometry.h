/*
 * Plain value types for points, sizes, rectangles, insets and affine transforms, with inline
 * helpers over them. The rectangle getters for minimum, maximum, width and height take both edges
 * or the absolute size, so a rectangle with a negative size reports its true extent. The middle
 * and emptiness helpers use the signed size as it stands. Transforms compose as row vectors:
 * CGAffineTransformConcat(t1, t2) applies t1 first, and the Scale and Rotate helpers put their new
 * step before the given transform.
 */
#pragma once

#include <algorithm>
#include <cmath>

// Geometry values of the drawing layer, in points.
struct CGPoint {
  double x = 0, y = 0;
  friend bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
  double width = 0, height = 0;
  friend bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGRect {
  CGPoint origin;
  CGSize size;
  friend bool operator==(const CGRect&, const CGRect&) = default;
};

struct UIEdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  friend bool operator==(const UIEdgeInsets&, const UIEdgeInsets&) = default;
};

// An affine transform [a b 0; c d 0; tx ty 1], as the platform writes it.
struct CGAffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  friend bool operator==(const CGAffineTransform&, const CGAffineTransform&) = default;
};

inline constexpr CGRect CGRectZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGPoint CGPointZero{};
inline constexpr UIEdgeInsets UIEdgeInsetsZero{};
inline constexpr CGAffineTransform CGAffineTransformIdentity{};

inline CGPoint CGPointMake(double x, double y) { return {x, y}; }
inline CGSize CGSizeMake(double w, double h) { return {w, h}; }
inline CGRect CGRectMake(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }
inline UIEdgeInsets UIEdgeInsetsMake(double top, double left, double bottom, double right) {
  return {top, left, bottom, right};
}

// Works for negative sizes: CGRectMake(10, 0, -4, 1) gives a minimum x of 6 and a maximum x of 10.
inline double CGRectGetMinX(const CGRect& r) { return std::min(r.origin.x, r.origin.x + r.size.width); }
inline double CGRectGetMinY(const CGRect& r) { return std::min(r.origin.y, r.origin.y + r.size.height); }
inline double CGRectGetMaxX(const CGRect& r) { return std::max(r.origin.x, r.origin.x + r.size.width); }
inline double CGRectGetMaxY(const CGRect& r) { return std::max(r.origin.y, r.origin.y + r.size.height); }
inline double CGRectGetWidth(const CGRect& r) { return std::fabs(r.size.width); }
inline double CGRectGetHeight(const CGRect& r) { return std::fabs(r.size.height); }
// Uses the signed width, yet still lands in the centre: the same rectangle gives 10 + (-4)/2 = 8.
inline double CGRectGetMidX(const CGRect& r) { return r.origin.x + r.size.width / 2; }
inline double CGRectGetMidY(const CGRect& r) { return r.origin.y + r.size.height / 2; }
// Only a zero side counts as empty; a rectangle with a negative width and a non-zero height is not
// empty.
inline bool CGRectIsEmpty(const CGRect& r) { return r.size.width == 0 || r.size.height == 0; }

inline bool CGRectContainsPoint(const CGRect& r, const CGPoint& p) {
  // Half-open: the minimum edges are inside and the maximum edges outside, so two rectangles
  // sharing an edge never both contain a point on it.
  return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) && p.y < CGRectGetMaxY(r);
}

inline CGRect CGRectOffset(const CGRect& r, double dx, double dy) {
  return {{r.origin.x + dx, r.origin.y + dy}, r.size};
}

inline CGRect CGRectInset(const CGRect& r, double dx, double dy) {
  // A positive inset shrinks both sides; an inset over half the width leaves a negative width,
  // which the getters then read as a flipped extent.
  return {{r.origin.x + dx, r.origin.y + dy}, {r.size.width - 2 * dx, r.size.height - 2 * dy}};
}

inline CGRect UIEdgeInsetsInsetRect(const CGRect& r, const UIEdgeInsets& i) {
  return {{r.origin.x + i.left, r.origin.y + i.top},
          {r.size.width - i.left - i.right, r.size.height - i.top - i.bottom}};
}

// The overlap of two rectangles; zero when they do not meet.
inline CGRect CGRectIntersection(const CGRect& a, const CGRect& b) {
  const double x1 = std::max(CGRectGetMinX(a), CGRectGetMinX(b));
  const double y1 = std::max(CGRectGetMinY(a), CGRectGetMinY(b));
  const double x2 = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b));
  const double y2 = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
  // Rectangles that only touch (x2 == x1) count as not meeting, so a non-zero result always has
  // positive sides.
  if (x2 <= x1 || y2 <= y1) return CGRectZero;
  return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

// Relies on CGRectIntersection returning the zero rectangle when there is no overlap.
inline bool CGRectIntersectsRect(const CGRect& a, const CGRect& b) { return !CGRectIsEmpty(CGRectIntersection(a, b)); }

inline CGAffineTransform CGAffineTransformMakeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
inline CGAffineTransform CGAffineTransformMakeRotation(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  // For an angle of π/2 this gives a=0, b=1, c=-1, d=0, which maps (1, 0) to (0, 1) through
  // CGPointApplyAffineTransform.
  return {c, s, -s, c, 0, 0};
}
inline CGAffineTransform CGAffineTransformMakeTranslation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
// t1 then t2.
inline CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2) {
  // CGAffineTransformMakeScale(2, 2) concatenated with CGAffineTransformMakeTranslation(5, 0)
  // gives tx = 5, mapping (1, 0) to (7, 0).
  return {t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,           t1.c * t2.a + t1.d * t2.c,
          t1.c * t2.b + t1.d * t2.d, t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}
inline CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, double sx, double sy) {
  // A point is scaled first and then goes through t.
  return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
inline CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, double angle) {
  return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}
// An exact comparison: a rotation by 2π leaves a tiny non-zero sine and is not reported as the
// identity.
inline bool CGAffineTransformIsIdentity(const CGAffineTransform& t) { return t == CGAffineTransformIdentity; }
inline CGPoint CGPointApplyAffineTransform(const CGPoint& p, const CGAffineTransform& t) {
  return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}
