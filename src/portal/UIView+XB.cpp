/*
 * Reads and writes single edges of a view's frame through frameOf and editFrame, which turn an
 * absent view into zeros or a no-op. Each setter reads the whole frame, changes one value and
 * writes the frame back, so the other values keep what the view held. The X/Y variants take the
 * size from the bounds instead of the frame. viewController walks the superview chain, and
 * removeAllSubviews empties a view from the back.
 */
#include "portal/UIView+XB.h"

#include "uikit/UIView.h"
#include "uikit/UIViewController.h"

namespace UIView_XB {

namespace {

CGRect frameOf(const UIView* view) { return view ? view->frame() : CGRectZero; }

// Changes the frame through `change` (nothing for an absent view).
template <class F>
void editFrame(UIView* view, F change) {
  if (!view) return;
  CGRect frame = view->frame();
  // The change sees the current frame, so setRight and setBottom can subtract the width or height
  // the view has at that moment.
  change(frame);
  view->setFrame(frame);
}

}  // namespace

double left(const UIView* view) { return frameOf(view).origin.x; }
double top(const UIView* view) { return frameOf(view).origin.y; }
double right(const UIView* view) {
  const CGRect f = frameOf(view);
  return f.origin.x + f.size.width;
}
double bottom(const UIView* view) {
  const CGRect f = frameOf(view);
  return f.origin.y + f.size.height;
}
double width(const UIView* view) { return frameOf(view).size.width; }
double height(const UIView* view) { return frameOf(view).size.height; }
// The centre comes from the view itself, not from its frame.
double centerX(const UIView* view) { return view ? view->center().x : 0; }
double centerY(const UIView* view) { return view ? view->center().y : 0; }
CGPoint origin(const UIView* view) { return frameOf(view).origin; }
CGSize size(const UIView* view) { return frameOf(view).size; }
double leftX(const UIView* view) { return frameOf(view).origin.x; }
double topY(const UIView* view) { return frameOf(view).origin.y; }
double rightX(const UIView* view) { return view ? view->frame().origin.x + view->bounds().size.width : 0; }
double bottomY(const UIView* view) { return view ? view->frame().origin.y + view->bounds().size.height : 0; }

void setLeft(UIView* view, double x) {
  editFrame(view, [&](CGRect& f) { f.origin.x = x; });
}
void setTop(UIView* view, double y) {
  editFrame(view, [&](CGRect& f) { f.origin.y = y; });
}
void setRight(UIView* view, double right) {
  // For example, width 40 and right 100 give origin x 60.
  editFrame(view, [&](CGRect& f) { f.origin.x = right - f.size.width; });
}
void setBottom(UIView* view, double bottom) {
  editFrame(view, [&](CGRect& f) { f.origin.y = bottom - f.size.height; });
}
void setWidth(UIView* view, double width) {
  editFrame(view, [&](CGRect& f) { f.size.width = width; });
}
void setHeight(UIView* view, double height) {
  editFrame(view, [&](CGRect& f) { f.size.height = height; });
}
void setCenterX(UIView* view, double x) {
  if (view) view->setCenter({x, view->center().y});
}
void setCenterY(UIView* view, double y) {
  if (view) view->setCenter({view->center().x, y});
}
void setOrigin(UIView* view, const CGPoint& origin) {
  editFrame(view, [&](CGRect& f) { f.origin = origin; });
}
void setSize(UIView* view, const CGSize& size) {
  editFrame(view, [&](CGRect& f) { f.size = size; });
}
void setLeftX(UIView* view, double x) {
  // The frame size is set to the bounds size, so on a transformed view this setter can also change
  // the frame's size.
  if (view) view->setFrame({{x, view->frame().origin.y}, view->bounds().size});
}
void setTopY(UIView* view, double y) {
  if (view) view->setFrame({{view->frame().origin.x, y}, view->bounds().size});
}
void setRightX(UIView* view, double rightX) {
  if (!view) return;
  const CGSize s = view->bounds().size;
  view->setFrame({{rightX - s.width, view->frame().origin.y}, s});
}
void setBottomY(UIView* view, double bottomY) {
  if (!view) return;
  const CGSize s = view->bounds().size;
  view->setFrame({{view->frame().origin.x, bottomY - s.height}, s});
}

std::shared_ptr<UIViewController> viewController(const UIView* view) {
  if (!view) return nullptr;
  for (UIView* next = view->superviewPtr(); next; next = next->superviewPtr()) {
    if (auto* controller = dynamic_cast<UIViewController*>(next->nextResponder())) {
      // The controller is returned shared by locking its weak self-reference. If no shared pointer
      // owns it, the lock gives nullptr and the function returns nullptr here instead of walking
      // further.
      return std::dynamic_pointer_cast<UIViewController>(controller->weak_from_this().lock());
    }
  }
  return nullptr;
}

void removeAllSubviews(UIView* view) {
  if (!view) return;
  // The subviews are re-read on each turn because each removal shortens the list; an already empty
  // view ends the loop at once.
  while (!view->subviews().empty()) {
    // Hold the subview while it leaves: removal may drop the last reference.
    std::shared_ptr<UIView> last = view->subviews().back();
    last->removeFromSuperview();
  }
}

}  // namespace UIView_XB
