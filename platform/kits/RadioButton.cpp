/*
 * Keeps radio buttons in shared groups. Each button starts alone in a group of its own, and
 * setOtherButtons merges other groups into this one by pointing every moved member's group_ at it.
 * Selecting goes through setSelected, which clears the group's other selected members first. The
 * group-wide clears call UIButton::setSelected directly, so they do not run that sweep again. The
 * ring and dot icons for the normal and selected states are redrawn by updateIcons whenever a
 * colour changes.
 */
#include "kits/RadioButton.h"

#include <algorithm>

#include "graphics/CGContext.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "uikit/UIKitInternal.h"

// The members of one group. Each button removes itself when it goes, so the
// pointers are always to living buttons.
struct RadioButton::Group {
  std::vector<RadioButton*> members;
};

RadioButton::RadioButton() : RadioButton(CGRectZero) {}

RadioButton::RadioButton(const CGRect& frame) : UIButton(frame) { setUpRadio(); }

RadioButton::~RadioButton() {
  // The group can outlive this button while others still share it. Erasing this pointer keeps the
  // group from holding a dangling member.
  auto& members = group_->members;
  members.erase(std::remove(members.begin(), members.end(), this), members.end());
}

void RadioButton::setUpRadio() {
  group_ = std::make_shared<Group>();
  group_->members.push_back(this);
  iconColor_ = UIColor::blackColor();
  setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
  updateIcons();
}

void RadioButton::setOtherButtons(const std::vector<std::shared_ptr<RadioButton>>& others) {
  for (const auto& other : others) {
    // Skips null entries and buttons already in this group, so listing this button itself or a
    // member twice adds no duplicate.
    if (!other || other->group_ == group_) continue;
    const auto moving = other->group_;
    // Moves the other button's whole group, not just that button. For example, with A alone and B
    // grouped with C, A.setOtherButtons({B}) leaves A's group holding A, B and C.
    for (RadioButton* member : moving->members) {
      member->group_ = group_;
      group_->members.push_back(member);
    }
    // The emptied group is freed once the local `moving` and the last member pointing to it let
    // go.
    moving->members.clear();
  }
  // One selection at most: the first selected member keeps it.
  bool seen = false;
  for (RadioButton* member : group_->members) {
    if (!member->isSelected()) continue;
    // Calls the base setter so that deselecting does not start this class's group sweep.
    if (seen) member->UIButton::setSelected(false);
    seen = true;
  }
}

std::vector<std::shared_ptr<RadioButton>> RadioButton::otherButtons() const {
  std::vector<std::shared_ptr<RadioButton>> list;
  // Keeps join order and skips only this button.
  for (RadioButton* member : group_->members) {
    if (member != this) list.push_back(uikit_internal::sharedOrAlias(member));
  }
  return list;
}

std::shared_ptr<RadioButton> RadioButton::selectedButton() const {
  // Answers the first selected member in join order.
  for (RadioButton* member : group_->members) {
    if (member->isSelected()) return uikit_internal::sharedOrAlias(member);
  }
  return nullptr;
}

void RadioButton::setSelected(bool selected) {
  if (selected) {
    // A copy: nothing below changes the group, but keep the loop independent of it.
    const auto members = group_->members;
    for (RadioButton* member : members) {
      // Only selecting sweeps the group. Deselecting changes this button alone, so a group can end
      // up with none selected.
      if (member != this && member->isSelected()) member->UIButton::setSelected(false);
    }
  }
  UIButton::setSelected(selected);
}

void RadioButton::endTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                                 const std::shared_ptr<UIEvent>& event) {
  UIButton::endTrackingWithTouch_withEvent(touch, event);
  // Runs after the base tracking. A release inside an enabled, unselected button selects it, while
  // a tap on the selected button leaves it selected.
  if (isTouchInside() && isEnabled() && !isSelected()) setSelected(true);
}

void RadioButton::setIconColor(std::shared_ptr<UIColor> color) {
  // A null colour falls back to black, so the ring is always drawn.
  iconColor_ = color ? std::move(color) : UIColor::blackColor();
  updateIcons();
}

// With no indicator colour set, the dot takes the ring's colour.
std::shared_ptr<UIColor> RadioButton::indicatorColor() const { return indicatorColor_ ? indicatorColor_ : iconColor_; }

void RadioButton::setIndicatorColor(std::shared_ptr<UIColor> color) {
  indicatorColor_ = std::move(color);
  updateIcons();
}

namespace {

// The icon: a ring, and for the selected state a dot inside it.
std::shared_ptr<UIImage> radioButtonIcon(double size, const std::shared_ptr<UIColor>& ring,
                                         const std::shared_ptr<UIColor>& dot) {
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(size, size), false, 0);
  auto context = UIGraphicsGetCurrentContext();
  std::shared_ptr<UIImage> image;
  if (context) {
    // The line width scales with the icon but is never below one point: a 15-point icon gives
    // max(1, 1.25) = 1.25.
    const double line = std::max(1.0, size / 12);
    context->setLineWidth(line);
    context->setStrokeColorWithColor(ring);
    context->strokeEllipseInRect(CGRectMake(line / 2, line / 2, size - line, size - line));
    if (dot) {
      // The dot covers the middle half: for size 15, the inset is 3.75 and the diameter is 7.5.
      const double inset = size * 0.25;
      context->setFillColorWithColor(dot);
      context->fillEllipseInRect(CGRectMake(inset, inset, size - 2 * inset, size - 2 * inset));
    }
    image = UIGraphicsGetImageFromCurrentImageContext();
  }
  // The context is ended even when none was obtained; in that case the image stays null.
  UIGraphicsEndImageContext();
  return image;
}

}  // namespace

void RadioButton::updateIcons() {
  // The normal image has no dot, and the selected one adds the indicator colour. The title is
  // shifted right by the margin.
  setImage_forState(radioButtonIcon(iconSize_, iconColor_, nullptr), UIControlStateNormal);
  setImage_forState(radioButtonIcon(iconSize_, iconColor_, indicatorColor()), UIControlStateSelected);
  setTitleEdgeInsets(UIEdgeInsetsMake(0, marginWidth_, 0, 0));
}
