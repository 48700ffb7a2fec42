/*
 * Keeps layout constraints as raw links to their views and resolves the constraints of a view's
 * subviews. For each constrained subview, its active constraints become per-axis equalities and
 * inequalities. Each axis is then solved for position and length from these and the intrinsic
 * size. Constraints relating the view to itself are added once its frame is known, both axes are
 * solved again, and the frame is set only if it changed.
 */
#include "uikit/NSLayoutConstraint.h"

#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "uikit/UIKitInternal.h"
#include "uikit/UIView.h"

// A missing second attribute clears the second item, and a missing second item clears the
// attribute. So at construction both are set or both are absent.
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

// Layout is asked of the first item's superview, since that view resolves its subviews'
// constraints. With no superview, nothing is asked.
void NSLayoutConstraint::setConstant(double constant) {
  constant_ = constant;
  if (first_ && first_->superviewPtr()) first_->superviewPtr()->setNeedsLayout();
}

void NSLayoutConstraint::setActive(bool active) {
  // Nothing happens when the state would not change, when there is no first item, or when a named
  // view was destroyed.
  if (active == active_ || !first_ || dead_) return;
  // shared_from_this needs the constraint to be owned by a shared_ptr already, as the factory
  // returns it.
  auto self = std::static_pointer_cast<NSLayoutConstraint>(shared_from_this());
  if (active) {
    first_->addConstraint(self);
  } else {
    first_->removeConstraint(self);
  }
}

// ---------------------------------------------------------------- solving

namespace {

struct AxisValues {
  // lead holds left, leading or top; trail holds right, trailing, bottom or baseline; size holds
  // width or height; mid holds a centre. limits keeps each inequality in the order recorded.
  std::optional<double> lead, trail, size, mid;
  std::vector<std::pair<NSLayoutAttribute, std::pair<NSLayoutRelation, double>>> limits;
};

bool isHorizontal(NSLayoutAttribute a) {
  return a == NSLayoutAttributeLeft || a == NSLayoutAttributeRight || a == NSLayoutAttributeLeading ||
         a == NSLayoutAttributeTrailing || a == NSLayoutAttributeWidth || a == NSLayoutAttributeCenterX;
}

// The value of an attribute of a view, in the coordinates of `space` (the
// superview whose subviews are laid out). The superview itself is read from
// its bounds size, so its left and top are 0.
double attributeValue(const UIView* view, NSLayoutAttribute a, const UIView* space, const CGRect* override) {
  // An override rectangle wins, the layout space itself has origin 0, a direct child uses its
  // frame, and any other view is converted into the space. A frame {10, 20, 100, 50} gives Right
  // 110 and CenterY 45. Baseline is read as the bottom edge.
  CGRect r;
  if (override) {
    r = *override;
  } else if (view == space) {
    r = CGRectMake(0, 0, space->bounds().size.width, space->bounds().size.height);
  } else if (view->superviewPtr() == space) {
    r = view->frame();
  } else {
    auto shared = uikit_internal::sharedOrAlias(const_cast<UIView*>(space));
    r = view->convertRect_toView(view->bounds(), shared);
  }
  switch (a) {
    case NSLayoutAttributeLeft:
    case NSLayoutAttributeLeading:
      return r.origin.x;
    case NSLayoutAttributeRight:
    case NSLayoutAttributeTrailing:
      return r.origin.x + r.size.width;
    case NSLayoutAttributeTop:
      return r.origin.y;
    case NSLayoutAttributeBottom:
    case NSLayoutAttributeBaseline:
      return r.origin.y + r.size.height;
    case NSLayoutAttributeWidth:
      return r.size.width;
    case NSLayoutAttributeHeight:
      return r.size.height;
    case NSLayoutAttributeCenterX:
      return r.origin.x + r.size.width / 2;
    case NSLayoutAttributeCenterY:
      return r.origin.y + r.size.height / 2;
    default:
      return 0;
  }
}

void record(AxisValues& axis, NSLayoutAttribute a, NSLayoutRelation relation, double value) {
  // Inequalities are only collected here. An equality overwrites its slot, so the last one added
  // for an edge wins.
  if (relation != NSLayoutRelationEqual) {
    axis.limits.push_back({a, {relation, value}});
    return;
  }
  switch (a) {
    case NSLayoutAttributeLeft:
    case NSLayoutAttributeLeading:
    case NSLayoutAttributeTop:
      axis.lead = value;
      break;
    case NSLayoutAttributeRight:
    case NSLayoutAttributeTrailing:
    case NSLayoutAttributeBottom:
    case NSLayoutAttributeBaseline:
      axis.trail = value;
      break;
    case NSLayoutAttributeWidth:
    case NSLayoutAttributeHeight:
      axis.size = value;
      break;
    case NSLayoutAttributeCenterX:
    case NSLayoutAttributeCenterY:
      axis.mid = value;
      break;
    default:
      break;
  }
}

// Solves one axis: position and length from the recorded values, then the
// inequalities. `natural` is the intrinsic length (negative: none).
void solveAxis(const AxisValues& axis, double currentPos, double currentSize, double natural, double& pos,
               double& size) {
  // The length comes first from a size equality, then from both edges, then from a centre and one
  // edge (lead 10 with mid 60 gives 100). Otherwise the natural or current length is used, and
  // only in that last case does sizeFixed stay false.
  bool sizeFixed = true;
  if (axis.size) {
    size = *axis.size;
  } else if (axis.lead && axis.trail) {
    size = *axis.trail - *axis.lead;
  } else if (axis.mid && axis.lead) {
    size = 2 * (*axis.mid - *axis.lead);
  } else if (axis.mid && axis.trail) {
    size = 2 * (*axis.trail - *axis.mid);
  } else {
    size = natural >= 0 ? natural : currentSize;
    sizeFixed = false;
  }
  if (axis.lead) {
    pos = *axis.lead;
  } else if (axis.trail) {
    pos = *axis.trail - size;
  } else if (axis.mid) {
    pos = *axis.mid - size / 2;
  } else {
    pos = currentPos;
  }
  for (const auto& [attr, limit] : axis.limits) {
    const auto [relation, value] = limit;
    const bool atLeast = relation == NSLayoutRelationGreaterThanOrEqual;
    switch (attr) {
      case NSLayoutAttributeLeft:
      case NSLayoutAttributeLeading:
      case NSLayoutAttributeTop:
        if (atLeast ? pos < value : pos > value) {
          // With only a trailing equality, the trailing edge is kept. For example, trail 100 and
          // natural 30 put pos at 70; a leading limit of at least 80 then makes pos 80 and size
          // 20.
          if (axis.trail && !sizeFixed) size += pos - value;
          pos = value;
        }
        break;
      case NSLayoutAttributeRight:
      case NSLayoutAttributeTrailing:
      case NSLayoutAttributeBottom:
      case NSLayoutAttributeBaseline:
        if (atLeast ? pos + size < value : pos + size > value) {
          // With a leading equality and no size equality, the view stretches to meet the limit;
          // otherwise it moves.
          if ((axis.lead || !axis.trail) && !axis.size && axis.lead) {
            size = value - pos;
          } else {
            pos = value - size;
          }
        }
        break;
      case NSLayoutAttributeWidth:
      case NSLayoutAttributeHeight:
        if (atLeast ? size < value : size > value) size = value;
        break;
      case NSLayoutAttributeCenterX:
      case NSLayoutAttributeCenterY:
        if (atLeast ? pos + size / 2 < value : pos + size / 2 > value) pos = value - size / 2;
        break;
      default:
        break;
    }
  }
  // Crossing edges, such as a trailing value left of the leading one, give a length of 0 rather
  // than a negative one.
  if (size < 0) size = 0;
}

}  // namespace

void UIView::resolveConstraintsOfSubviews() {
  bool any = false;
  for (auto& sub : subviews_) {
    if (!sub->constraints_.empty()) {
      any = true;
      break;
    }
  }
  if (!any) return;
  // A copy is walked, so changes to subviews_ during the loop cannot disturb iteration. Subviews
  // moved to another superview meanwhile are skipped below.
  auto subviews = subviews_;
  // Two passes, so that a view constrained to a later sibling sees it placed.
  for (int pass = 0; pass < 2; ++pass) {
    for (auto& sub : subviews) {
      if (sub->constraints_.empty() || sub->superview_ != this) continue;
      const CGRect current = sub->frame();
      AxisValues h, v;
      std::vector<NSLayoutConstraint*> selfRelative;
      for (auto& c : sub->constraints_) {
        if (c->dead_ || !c->active_) continue;
        // Constraints on the view's own attributes need its solved frame, so they wait until both
        // axes have been solved once.
        if (c->second_ == sub.get() && c->secondAttribute_ != NSLayoutAttributeNotAnAttribute) {
          selfRelative.push_back(c.get());
          continue;
        }
        double value = c->constant_;
        if (c->second_ && c->secondAttribute_ != NSLayoutAttributeNotAnAttribute) {
          // Reads the other item's attribute in this view's coordinates. For example, width = 0.5
          // × a superview width of 300 + 10 gives 160.
          value += c->multiplier_ * attributeValue(c->second_, c->secondAttribute_, this, nullptr);
        } else if (c->secondAttribute_ != NSLayoutAttributeNotAnAttribute && !c->second_) {
          continue;  // names a view that is gone
        }
        record(isHorizontal(c->firstAttribute_) ? h : v, c->firstAttribute_, c->relation_, value);
      }
      const CGSize natural = sub->intrinsicContentSize();
      double x = 0, w = 0, y = 0, hgt = 0;
      solveAxis(h, current.origin.x, current.size.width, natural.width, x, w);
      double naturalHeight = natural.height;
      // When the height is not pinned but the view has a natural size, sizeThatFits is asked with
      // the solved width and an unbounded height. This is why the horizontal axis is solved first.
      if (naturalHeight >= 0 && !v.size && !(v.lead && v.trail)) {
        naturalHeight = sub->sizeThatFits(CGSizeMake(w, std::numeric_limits<double>::max())).height;
      }
      solveAxis(v, current.origin.y, current.size.height, naturalHeight, y, hgt);
      if (!selfRelative.empty()) {
        CGRect solved = CGRectMake(x, y, w, hgt);
        for (auto* c : selfRelative) {
          const double value =
              c->constant_ + c->multiplier_ * attributeValue(sub.get(), c->secondAttribute_, this, &solved);
          // The self-relative values join the earlier ones. For example, height = 0.5 × a solved
          // width of 200 records a height of 100 before both axes are solved again.
          record(isHorizontal(c->firstAttribute_) ? h : v, c->firstAttribute_, c->relation_, value);
        }
        solveAxis(h, current.origin.x, current.size.width, natural.width, x, w);
        solveAxis(v, current.origin.y, current.size.height, naturalHeight, y, hgt);
      }
      const CGRect solved = CGRectMake(x, y, w, hgt);
      if (solved != current) sub->setFrame(solved);
    }
  }
}
