#include "uikit/NSLayoutConstraint.h"

#include "uikit/UIKitInternal.h"
#include "uikit/UIView.h"

NSLayoutConstraint::NSLayoutConstraint(UIView* firstItem, NSLayoutAttribute firstAttribute, NSLayoutRelation relation,
                                       UIView* secondItem, NSLayoutAttribute secondAttribute, double multiplier,
                                       double constant)
    : first_(firstItem),
      firstAttribute_(firstAttribute),
      relation_(relation),
      second_(secondAttribute == NSLayoutAttributeNotAnAttribute ? nullptr : secondItem),
      secondAttribute_(secondItem ? secondAttribute : NSLayoutAttributeNotAnAttribute),
      multiplier_(multiplier),
      constant_(constant) {}

std::shared_ptr<NSLayoutConstraint>
NSLayoutConstraint::constraintWithItem_attribute_relatedBy_toItem_attribute_multiplier_constant(
    UIViewRef firstItem, NSLayoutAttribute firstAttribute, NSLayoutRelation relation, UIViewRef secondItem,
    NSLayoutAttribute secondAttribute, double multiplier, double constant) {
  return std::make_shared<NSLayoutConstraint>(firstItem.ptr, firstAttribute, relation, secondItem.ptr, secondAttribute,
                                              multiplier, constant);
}

void NSLayoutConstraint::setConstant(double constant) {
  constant_ = constant;
  if (first_ && first_->superviewPtr()) first_->superviewPtr()->setNeedsLayout();
}

void NSLayoutConstraint::setActive(bool active) {
  if (active == active_ || !first_ || dead_) return;
  auto self = std::static_pointer_cast<NSLayoutConstraint>(shared_from_this());
  if (active) {
    first_->addConstraint(self);
  } else {
    first_->removeConstraint(self);
  }
}
