#pragma once

#include <memory>
#include <vector>

#include "foundation/NSObject.h"
#include "graphics/CGGeometry.h"

// A path made of lines, curves and arcs, in the coordinates of whoever draws
// it. Shape layers, shadow paths and custom drawing use it.
class UIBezierPath : public NSObject {
 public:
  enum class ElementType { MoveTo, LineTo, QuadCurveTo, CurveTo, Arc, Close };
  // One element. Points are used as the type needs: MoveTo/LineTo p1;
  // QuadCurveTo control c1, end p1; CurveTo controls c1, c2, end p1; Arc the
  // centre p1 with radius, angles (radians) and direction.
  struct Element {
    ElementType type;
    CGPoint p1{}, c1{}, c2{};
    double radius = 0, startAngle = 0, endAngle = 0;
    bool clockwise = true;
  };

  UIBezierPath() = default;

  static std::shared_ptr<UIBezierPath> bezierPath();
  static std::shared_ptr<UIBezierPath> bezierPathWithRect(const CGRect& rect);
  static std::shared_ptr<UIBezierPath> bezierPathWithOvalInRect(const CGRect& rect);
  // An arc (clockwise in the platform's flipped coordinates: increasing angles).
  static std::shared_ptr<UIBezierPath> bezierPathWithArcCenter_radius_startAngle_endAngle_clockwise(
      const CGPoint& center, double radius, double startAngle, double endAngle, bool clockwise);

  void moveToPoint(const CGPoint& point);
  void addLineToPoint(const CGPoint& point);
  void addCurveToPoint_controlPoint1_controlPoint2(const CGPoint& end, const CGPoint& c1, const CGPoint& c2);
  void addArcWithCenter_radius_startAngle_endAngle_clockwise(const CGPoint& center, double radius, double start,
                                                             double end, bool clockwise);
  void closePath();

  const std::vector<Element>& elements() const { return elements_; }
  // The box of every point and control point (arcs by their full circle).
  CGRect bounds() const;

 private:
  std::vector<Element> elements_;
};
