#pragma once

#include <cstddef>
#include <memory>

#include "foundation/NSObject.h"

class UIView;

enum NSLayoutAttribute {
  NSLayoutAttributeNotAnAttribute = 0,
  NSLayoutAttributeLeft = 1,
  NSLayoutAttributeRight = 2,
  NSLayoutAttributeTop = 3,
  NSLayoutAttributeBottom = 4,
  NSLayoutAttributeLeading = 5,
  NSLayoutAttributeTrailing = 6,
  NSLayoutAttributeWidth = 7,
  NSLayoutAttributeHeight = 8,
  NSLayoutAttributeCenterX = 9,
  NSLayoutAttributeCenterY = 10,
  NSLayoutAttributeBaseline = 11,
};

enum NSLayoutRelation {
  NSLayoutRelationLessThanOrEqual = -1,
  NSLayoutRelationEqual = 0,
  NSLayoutRelationGreaterThanOrEqual = 1,
};

// A view (raw or shared) passed to the layout API; nullptr for none.
struct UIViewRef {
  UIView* ptr = nullptr;
  UIViewRef(std::nullptr_t) {}
  UIViewRef(UIView* view) : ptr(view) {}
  template <class T>
  UIViewRef(const std::shared_ptr<T>& view) : ptr(view.get()) {}
};

// One layout relation: first.attribute (relation) second.attribute ×
// multiplier + constant; without a second item: first.attribute (relation)
// constant. It is kept by its first item (UIView::addConstraint) and applied
// when the first item's superview lays out, in the order the constraints were
// added. This is the ordered pass behind the constraint shortcuts, not a
// general solver: each view is placed from its own constraints, with the
// other items' current frames.
//
// Items are back links: a view that leaves its superview drops its
// constraints to views outside itself, and a view that is destroyed drops
// every constraint that names it.
class NSLayoutConstraint : public NSObject {
 public:
  NSLayoutConstraint(UIView* firstItem, NSLayoutAttribute firstAttribute, NSLayoutRelation relation, UIView* secondItem,
                     NSLayoutAttribute secondAttribute, double multiplier, double constant);

  static std::shared_ptr<NSLayoutConstraint>
  constraintWithItem_attribute_relatedBy_toItem_attribute_multiplier_constant(
      UIViewRef firstItem, NSLayoutAttribute firstAttribute, NSLayoutRelation relation, UIViewRef secondItem,
      NSLayoutAttribute secondAttribute, double multiplier, double constant);

  // Changes the constant and asks for a layout.
  void setConstant(double constant);
  // Activating adds the constraint to its first item; deactivating removes it.
  void setActive(bool active);

 private:
  friend class UIView;
  UIView* first_;
  NSLayoutAttribute firstAttribute_;
  NSLayoutRelation relation_;
  UIView* second_;
  NSLayoutAttribute secondAttribute_;
  double multiplier_;
  double constant_;
  bool active_ = false;
  bool dead_ = false;  // an item it names was destroyed
};
