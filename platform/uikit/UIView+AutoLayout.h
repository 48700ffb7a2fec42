#pragma once

#include <memory>
#include <vector>

#include "graphics/CGGeometry.h"
#include "uikit/NSLayoutConstraint.h"

// Edges, dimensions and axes of the constraint shortcuts.
enum ALEdge {
  ALEdgeLeft = NSLayoutAttributeLeft,
  ALEdgeRight = NSLayoutAttributeRight,
  ALEdgeTop = NSLayoutAttributeTop,
  ALEdgeBottom = NSLayoutAttributeBottom,
  ALEdgeLeading = NSLayoutAttributeLeading,
  ALEdgeTrailing = NSLayoutAttributeTrailing,
};

enum ALDimension {
  ALDimensionWidth = NSLayoutAttributeWidth,
  ALDimensionHeight = NSLayoutAttributeHeight,
};

enum ALAxis {
  ALAxisVertical = NSLayoutAttributeCenterX,    // a vertical line through the centre
  ALAxisHorizontal = NSLayoutAttributeCenterY,  // a horizontal line through the centre
  ALAxisBaseline = NSLayoutAttributeBaseline,
};

using NSLayoutConstraintPtr = std::shared_ptr<NSLayoutConstraint>;

// The layout-constraint shortcuts the screens use. Each makes constraints
// whose first item is the view, adds them to the view (so they apply when
// its superview lays out, in the order they were made) and switches the
// view's autoresizing translation off. Insets are distances inward from the
// superview's edge (a right inset of 5 keeps the right edge 5 points inside);
// "at least" relations on an inset keep the view at least that far inside.
// Shortcuts that need a superview do nothing (and answer nothing) without one.
namespace UIView_AutoLayout {

std::vector<NSLayoutConstraintPtr> autoPinEdgesToSuperviewEdgesWithInsets(UIViewRef view, UIEdgeInsets insets);
std::vector<NSLayoutConstraintPtr> autoPinEdgesToSuperviewEdgesWithInsets_excludingEdge(UIViewRef view,
                                                                                        UIEdgeInsets insets,
                                                                                        ALEdge edge);
NSLayoutConstraintPtr autoPinEdgeToSuperviewEdge_withInset(UIViewRef view, ALEdge edge, double inset,
                                                           NSLayoutRelation relation = NSLayoutRelationEqual);
// This view's edge at the other view's edge plus offset (offsets are not
// inverted: positive goes right or down).
NSLayoutConstraintPtr autoPinEdge_toEdge_ofView_withOffset(UIViewRef view, ALEdge edge, ALEdge toEdge, UIViewRef other,
                                                           double offset,
                                                           NSLayoutRelation relation = NSLayoutRelationEqual);
NSLayoutConstraintPtr autoSetDimension_toSize(UIViewRef view, ALDimension dimension, double size,
                                              NSLayoutRelation relation = NSLayoutRelationEqual);
std::vector<NSLayoutConstraintPtr> autoSetDimensionsToSize(UIViewRef view, CGSize size);
// dimension = other's toDimension + offset (other may be the view itself:
// height equal to own width).
NSLayoutConstraintPtr autoMatchDimension_toDimension_ofView(UIViewRef view, ALDimension dimension,
                                                            ALDimension toDimension, UIViewRef other);
NSLayoutConstraintPtr autoMatchDimension_toDimension_ofView_withOffset(UIViewRef view, ALDimension dimension,
                                                                       ALDimension toDimension, UIViewRef other,
                                                                       double offset);
// The view's axis on the other view's same axis plus offset.
NSLayoutConstraintPtr autoAlignAxis_toSameAxisOfView(UIViewRef view, ALAxis axis, UIViewRef other);
NSLayoutConstraintPtr autoAlignAxis_toSameAxisOfView_withOffset(UIViewRef view, ALAxis axis, UIViewRef other,
                                                                double offset);
NSLayoutConstraintPtr autoAlignAxisToSuperviewAxis(UIViewRef view, ALAxis axis);

}  // namespace UIView_AutoLayout
