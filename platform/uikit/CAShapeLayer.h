/*
 * Declares a layer that holds a path with fill and stroke colours, line width, a stroke range and
 * a line cap for drawing code to read. The constructor sets the fill to black; the stroke colour
 * starts empty, the width at 1.
 */
#pragma once

#include <memory>
#include <string>

#include "uikit/CALayer.h"

class UIBezierPath;
class UIColor;

// A layer that draws a path: filled (default black) and stroked (default none).
class CAShapeLayer : public CALayer {
 public:
  // Returns a new shape layer built by make_shared, so shared_from_this works in animation code.
  static std::shared_ptr<CAShapeLayer> layer();
  const std::shared_ptr<UIBezierPath>& path() const { return path_; }
  void setPath(std::shared_ptr<UIBezierPath> path) { path_ = std::move(path); }
  const std::shared_ptr<UIColor>& fillColor() const { return fillColor_; }
  void setFillColor(std::shared_ptr<UIColor> color) { fillColor_ = std::move(color); }
  const std::shared_ptr<UIColor>& strokeColor() const { return strokeColor_; }
  void setStrokeColor(std::shared_ptr<UIColor> color) { strokeColor_ = std::move(color); }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width) { lineWidth_ = width; }
  // Stroke start, stroke end and line cap have no setters in this class, so they keep their
  // defaults of 0, 1 and "butt".
  double strokeStart() const { return strokeStart_; }
  double strokeEnd() const { return strokeEnd_; }
  const std::string& lineCap() const { return lineCap_; }

  CAShapeLayer();

 private:
  std::shared_ptr<UIBezierPath> path_;
  std::shared_ptr<UIColor> fillColor_;
  std::shared_ptr<UIColor> strokeColor_;
  double lineWidth_ = 1;
  double strokeStart_ = 0;
  double strokeEnd_ = 1;
  std::string lineCap_ = "butt";
};
