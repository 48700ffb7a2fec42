/*
 * Records path elements in order without flattening them: the factory functions build rectangles,
 * ovals and arcs through the same append methods a caller would use, and bounds derives a box from
 * the stored points.
 */
#include "uikit/UIBezierPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPath() { return std::make_shared<UIBezierPath>(); }

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithRect(const CGRect& r) {
  auto p = bezierPath();
  p->moveToPoint({r.origin.x, r.origin.y});
  p->addLineToPoint({r.origin.x + r.size.width, r.origin.y});
  p->addLineToPoint({r.origin.x + r.size.width, r.origin.y + r.size.height});
  p->addLineToPoint({r.origin.x, r.origin.y + r.size.height});
  p->closePath();
  return p;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithOvalInRect(const CGRect& r) {
  // Four cubic quarter arcs.
  constexpr double k = 0.5522847498;
  const double cx = CGRectGetMidX(r), cy = CGRectGetMidY(r);
  const double rx = r.size.width / 2, ry = r.size.height / 2;
  auto p = bezierPath();
  // Starts at the right-hand point and goes toward increasing y first.
  p->moveToPoint({cx + rx, cy});
  p->addCurveToPoint_controlPoint1_controlPoint2({cx, cy + ry}, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry});
  p->addCurveToPoint_controlPoint1_controlPoint2({cx - rx, cy}, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry});
  p->addCurveToPoint_controlPoint1_controlPoint2({cx, cy - ry}, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry});
  p->addCurveToPoint_controlPoint1_controlPoint2({cx + rx, cy}, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry});
  p->closePath();
  return p;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithArcCenter_radius_startAngle_endAngle_clockwise(
    const CGPoint& center, double radius, double startAngle, double endAngle, bool clockwise) {
  auto p = bezierPath();
  p->addArcWithCenter_radius_startAngle_endAngle_clockwise(center, radius, startAngle, endAngle, clockwise);
  return p;
}

void UIBezierPath::moveToPoint(const CGPoint& point) { elements_.push_back({ElementType::MoveTo, point}); }
void UIBezierPath::addLineToPoint(const CGPoint& point) { elements_.push_back({ElementType::LineTo, point}); }
void UIBezierPath::addCurveToPoint_controlPoint1_controlPoint2(const CGPoint& end, const CGPoint& c1,
                                                               const CGPoint& c2) {
  elements_.push_back({ElementType::CurveTo, end, c1, c2});
}
void UIBezierPath::addArcWithCenter_radius_startAngle_endAngle_clockwise(const CGPoint& center, double radius,
                                                                         double start, double end, bool clockwise) {
  // The arc stays one element with its centre in p1; no move or line to its start point is added.
  Element e{ElementType::Arc, center};
  e.radius = radius;
  e.startAngle = start;
  e.endAngle = end;
  e.clockwise = clockwise;
  elements_.push_back(e);
}
// Close carries no point, so bounds skips it.
void UIBezierPath::closePath() { elements_.push_back({ElementType::Close}); }

CGRect UIBezierPath::bounds() const {
  // Starting min at infinity and max at minus infinity lets the first point set both.
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -minX, maxY = -minX;
  auto add = [&](const CGPoint& p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  };
  for (const auto& e : elements_) {
    switch (e.type) {
      case ElementType::MoveTo:
      case ElementType::LineTo:
        add(e.p1);
        break;
      // Control points count too, so a curve's box can be larger than the curve itself.
      case ElementType::QuadCurveTo:
        add(e.p1);
        add(e.c1);
        break;
      case ElementType::CurveTo:
        add(e.p1);
        add(e.c1);
        add(e.c2);
        break;
      // The whole circle is counted whatever the angles: centre (10, 10) and radius 5 add (5, 5)
      // and (15, 15).
      case ElementType::Arc:
        add({e.p1.x - e.radius, e.p1.y - e.radius});
        add({e.p1.x + e.radius, e.p1.y + e.radius});
        break;
      case ElementType::Close:
        break;
    }
  }
  // With no point-bearing elements (empty, or only Close) minX is still infinity, so the path
  // reports a zero rect.
  if (minX > maxX) return CGRectZero;
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}
