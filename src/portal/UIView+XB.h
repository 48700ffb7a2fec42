#pragma once

#include <memory>

#include "graphics/CGGeometry.h"

class UIView;
class UIViewController;

// Frame edges of views, read and written one value at a time.
//
// The plain family (left … size) reads and keeps the size from the frame;
// the X/Y family (leftX … bottomY) takes the size from the bounds. The two
// differ only for a transformed view. Every operation on an absent view does
// nothing and answers zero. Each takes a raw pointer (for a view's own code,
// `this`) or a shared pointer.
namespace UIView_XB {

double left(const UIView* view);
double top(const UIView* view);
double right(const UIView* view);   // origin x + width
double bottom(const UIView* view);  // origin y + height
double width(const UIView* view);
double height(const UIView* view);
double centerX(const UIView* view);
double centerY(const UIView* view);
CGPoint origin(const UIView* view);
CGSize size(const UIView* view);
double leftX(const UIView* view);    // frame origin x
double topY(const UIView* view);     // frame origin y
double rightX(const UIView* view);   // frame origin x + bounds width
double bottomY(const UIView* view);  // frame origin y + bounds height

// Move the frame to that x or y; size unchanged.
void setLeft(UIView* view, double x);
void setTop(UIView* view, double y);
// Move the frame so that its right or bottom edge is the value; size unchanged.
void setRight(UIView* view, double right);
void setBottom(UIView* view, double bottom);
// Change that dimension; origin unchanged.
void setWidth(UIView* view, double width);
void setHeight(UIView* view, double height);
// Move the centre on that axis only.
void setCenterX(UIView* view, double x);
void setCenterY(UIView* view, double y);
void setOrigin(UIView* view, const CGPoint& origin);
void setSize(UIView* view, const CGSize& size);
// Frame (value, origin y, bounds size) and (origin x, value, bounds size).
void setLeftX(UIView* view, double x);
void setTopY(UIView* view, double y);
// Frame origin so that origin + bounds size is the value, bounds size as frame size.
void setRightX(UIView* view, double rightX);
void setBottomY(UIView* view, double bottomY);

// The first view controller met walking up from the superview, superview by
// superview, as a next responder; nullptr when the chain ends. The view's own
// next responder is not looked at.
std::shared_ptr<UIViewController> viewController(const UIView* view);
// Removes the last subview again and again until none is left.
void removeAllSubviews(UIView* view);

// The same operations on shared pointers.
inline double left(const std::shared_ptr<UIView>& v) { return left(v.get()); }
inline double top(const std::shared_ptr<UIView>& v) { return top(v.get()); }
inline double right(const std::shared_ptr<UIView>& v) { return right(v.get()); }
inline double bottom(const std::shared_ptr<UIView>& v) { return bottom(v.get()); }
inline double width(const std::shared_ptr<UIView>& v) { return width(v.get()); }
inline double height(const std::shared_ptr<UIView>& v) { return height(v.get()); }
inline double centerX(const std::shared_ptr<UIView>& v) { return centerX(v.get()); }
inline double centerY(const std::shared_ptr<UIView>& v) { return centerY(v.get()); }
inline CGPoint origin(const std::shared_ptr<UIView>& v) { return origin(v.get()); }
inline CGSize size(const std::shared_ptr<UIView>& v) { return size(v.get()); }
inline double leftX(const std::shared_ptr<UIView>& v) { return leftX(v.get()); }
inline double topY(const std::shared_ptr<UIView>& v) { return topY(v.get()); }
inline double rightX(const std::shared_ptr<UIView>& v) { return rightX(v.get()); }
inline double bottomY(const std::shared_ptr<UIView>& v) { return bottomY(v.get()); }
inline void setLeft(const std::shared_ptr<UIView>& v, double x) { setLeft(v.get(), x); }
inline void setTop(const std::shared_ptr<UIView>& v, double y) { setTop(v.get(), y); }
inline void setRight(const std::shared_ptr<UIView>& v, double r) { setRight(v.get(), r); }
inline void setBottom(const std::shared_ptr<UIView>& v, double b) { setBottom(v.get(), b); }
inline void setWidth(const std::shared_ptr<UIView>& v, double w) { setWidth(v.get(), w); }
inline void setHeight(const std::shared_ptr<UIView>& v, double h) { setHeight(v.get(), h); }
inline void setCenterX(const std::shared_ptr<UIView>& v, double x) { setCenterX(v.get(), x); }
inline void setCenterY(const std::shared_ptr<UIView>& v, double y) { setCenterY(v.get(), y); }
inline void setOrigin(const std::shared_ptr<UIView>& v, const CGPoint& o) { setOrigin(v.get(), o); }
inline void setSize(const std::shared_ptr<UIView>& v, const CGSize& s) { setSize(v.get(), s); }
inline void setLeftX(const std::shared_ptr<UIView>& v, double x) { setLeftX(v.get(), x); }
inline void setTopY(const std::shared_ptr<UIView>& v, double y) { setTopY(v.get(), y); }
inline void setRightX(const std::shared_ptr<UIView>& v, double r) { setRightX(v.get(), r); }
inline void setBottomY(const std::shared_ptr<UIView>& v, double b) { setBottomY(v.get(), b); }
inline std::shared_ptr<UIViewController> viewController(const std::shared_ptr<UIView>& v) {
  return viewController(v.get());
}
inline void removeAllSubviews(const std::shared_ptr<UIView>& v) { removeAllSubviews(v.get()); }

}  // namespace UIView_XB
