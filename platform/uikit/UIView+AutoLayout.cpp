/*
 * Implements the constraint shortcuts. Each casts its edge, dimension or axis value directly to an
 * NSLayoutAttribute, since the enums share values. Each then calls install, which creates the
 * constraint with multiplier 1, adds it to the view and turns off autoresizing translation.
 * Shortcuts relative to the superview look it up first; without one they log a warning and return
 * null or an empty list. The far edges (right, bottom, trailing) get a negated inset and an
 * inverted relation, so an inset always points inward.
 */
#include "uikit/UIView+AutoLayout.h"

#include "foundation/NSLog.h"
#include "uikit/UIView.h"

namespace UIView_AutoLayout {

namespace {

NSLayoutConstraintPtr install(UIView* view, NSLayoutAttribute attribute, NSLayoutRelation relation, UIView* other,
                              NSLayoutAttribute otherAttribute, double multiplier, double constant) {
  // A null view creates nothing and changes nothing.
  if (!view) return nullptr;
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  auto c = std::make_shared<NSLayoutConstraint>(view, attribute, relation, other, otherAttribute, multiplier, constant);
  view->addConstraint(c);
  return c;
}

// Leading is not a far edge, so like left and top it uses the inset as given.
bool isFarEdge(ALEdge edge) { return edge == ALEdgeRight || edge == ALEdgeBottom || edge == ALEdgeTrailing; }

// Equal stays equal; only the two inequalities swap.
NSLayoutRelation inverted(NSLayoutRelation r) {
  if (r == NSLayoutRelationGreaterThanOrEqual) return NSLayoutRelationLessThanOrEqual;
  if (r == NSLayoutRelationLessThanOrEqual) return NSLayoutRelationGreaterThanOrEqual;
  return r;
}

UIView* superviewOf(UIView* view, const char* shortcut) {
  if (!view) return nullptr;
  UIView* s = view->superviewPtr();
  // The warning names the calling shortcut, and the null return tells that caller to stop.
  if (!s) NSLog(std::string("Warning: ") + shortcut + " needs a view with a superview; nothing was pinned");
  return s;
}

}  // namespace

NSLayoutConstraintPtr autoPinEdgeToSuperviewEdge_withInset(UIViewRef view, ALEdge edge, double inset,
                                                           NSLayoutRelation relation) {
  UIView* superview = superviewOf(view.ptr, "autoPinEdgeToSuperviewEdge");
  if (!superview) return nullptr;
  // The ALEdge value already is the matching attribute, so the cast is exact.
  const auto attribute = static_cast<NSLayoutAttribute>(edge);
  if (isFarEdge(edge)) {
    // An inset from the far edge: edge = super's edge − inset; "at least"
    // that far inside means the edge stays at or before it.
    return install(view.ptr, attribute, inverted(relation), superview, attribute, 1, -inset);
  }
  // Near edges add the inset. For example, a top inset of 8 gives view.top = superview.top × 1 +
  // 8, while a bottom inset of 8 took the branch above and gives view.bottom = superview.bottom −
  // 8.
  return install(view.ptr, attribute, relation, superview, attribute, 1, inset);
}

std::vector<NSLayoutConstraintPtr> autoPinEdgesToSuperviewEdgesWithInsets(UIViewRef view, UIEdgeInsets insets) {
  std::vector<NSLayoutConstraintPtr> list;
  // The superview is checked once up front. Without one, the warning is logged a single time and
  // nothing is installed, rather than logging four times.
  if (!superviewOf(view.ptr, "autoPinEdgesToSuperviewEdgesWithInsets")) return list;
  // The order is top, left, bottom, right, and the list keeps it. These are physical left and
  // right edges, not leading and trailing.
  list.push_back(autoPinEdgeToSuperviewEdge_withInset(view, ALEdgeTop, insets.top));
  list.push_back(autoPinEdgeToSuperviewEdge_withInset(view, ALEdgeLeft, insets.left));
  list.push_back(autoPinEdgeToSuperviewEdge_withInset(view, ALEdgeBottom, insets.bottom));
  list.push_back(autoPinEdgeToSuperviewEdge_withInset(view, ALEdgeRight, insets.right));
  return list;
}

std::vector<NSLayoutConstraintPtr> autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(UIViewRef view,
                                                                                        UIEdgeInsets insets,
                                                                                        ALEdge edge) {
  std::vector<NSLayoutConstraintPtr> list;
  if (!superviewOf(view.ptr, "autoPinEdgesToSuperviewEdgesWithInsets")) return list;
  // Excluding leading also skips left, and excluding trailing also skips right, because left and
  // right are the edges pinned here. Excluding top, left, bottom or right skips only that edge.
  auto excluded = [edge](ALEdge e) {
    if (e == edge) return true;
    if (edge == ALEdgeLeading && e == ALEdgeLeft) return true;
    if (edge == ALEdgeTrailing && e == ALEdgeRight) return true;
    return false;
  };
  if (!excluded(ALEdgeTop)) list.push_back(autoPinEdgeToSuperviewEdge_withInset(view, ALEdgeTop, insets.top));
  if (!excluded(ALEdgeLeft)) list.push_back(autoPinEdgeToSuperviewEdge_withInset(view, ALEdgeLeft, insets.left));
  if (!excluded(ALEdgeBottom)) list.push_back(autoPinEdgeToSuperviewEdge_withInset(view, ALEdgeBottom, insets.bottom));
  if (!excluded(ALEdgeRight)) list.push_back(autoPinEdgeToSuperviewEdge_withInset(view, ALEdgeRight, insets.right));
  return list;
}

NSLayoutConstraintPtr autoPinEdge_toEdge_ofView_withOffset(UIViewRef view, ALEdge edge, ALEdge toEdge, UIViewRef other,
                                                           double offset, NSLayoutRelation relation) {
  // Only a missing other view is checked here; a null first view is stopped by install. The offset
  // is used as the constant unchanged.
  if (!other.ptr) return nullptr;
  return install(view.ptr, static_cast<NSLayoutAttribute>(edge), relation, other.ptr,
                 static_cast<NSLayoutAttribute>(toEdge), 1, offset);
}

NSLayoutConstraintPtr autoSetDimension_toSize(UIViewRef view, ALDimension dimension, double size,
                                              NSLayoutRelation relation) {
  // A size constraint has no second item. The attribute is NotAnAttribute and the constant carries
  // the size, for example width = 0 × 1 + 44.
  return install(view.ptr, static_cast<NSLayoutAttribute>(dimension), relation, nullptr,
                 NSLayoutAttributeNotAnAttribute, 1, size);
}

std::vector<NSLayoutConstraintPtr> autoSetDimensionsToSize(UIViewRef view, CGSize size) {
  // The width constraint comes first in the list, then the height.
  return {autoSetDimension_toSize(view, ALDimensionWidth, size.width),
          autoSetDimension_toSize(view, ALDimensionHeight, size.height)};
}

NSLayoutConstraintPtr autoMatchDimension_toDimension_ofView(UIViewRef view, ALDimension dimension,
                                                            ALDimension toDimension, UIViewRef other) {
  // Same as the offset form with offset 0.
  return autoMatchDimension_toDimension_ofView_withOffset(view, dimension, toDimension, other, 0);
}

NSLayoutConstraintPtr autoMatchDimension_toDimension_ofView_withOffset(UIViewRef view, ALDimension dimension,
                                                                       ALDimension toDimension, UIViewRef other,
                                                                       double offset) {
  if (!other.ptr) return nullptr;
  // Always an equality with multiplier 1. The two dimensions may differ, such as a width matched
  // to a height.
  return install(view.ptr, static_cast<NSLayoutAttribute>(dimension), NSLayoutRelationEqual, other.ptr,
                 static_cast<NSLayoutAttribute>(toDimension), 1, offset);
}

NSLayoutConstraintPtr autoAlignAxis_toSameAxisOfView(UIViewRef view, ALAxis axis, UIViewRef other) {
  return autoAlignAxis_toSameAxisOfView_withOffset(view, axis, other, 0);
}

NSLayoutConstraintPtr autoAlignAxis_toSameAxisOfView_withOffset(UIViewRef view, ALAxis axis, UIViewRef other,
                                                                double offset) {
  if (!other.ptr) return nullptr;
  // Both items use the same axis attribute.
  const auto attribute = static_cast<NSLayoutAttribute>(axis);
  return install(view.ptr, attribute, NSLayoutRelationEqual, other.ptr, attribute, 1, offset);
}

NSLayoutConstraintPtr autoAlignAxisToSuperviewAxis(UIViewRef view, ALAxis axis) {
  UIView* superview = superviewOf(view.ptr, "autoAlignAxisToSuperviewAxis");
  if (!superview) return nullptr;
  // The superview is passed as the other view, so the null check on other.ptr cannot trigger here.
  return autoAlignAxis_toSameAxisOfView_withOffset(view, axis, superview, 0);
}

}  // namespace UIView_AutoLayout
