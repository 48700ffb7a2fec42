#pragma once

#include <memory>
#include <vector>

#include "uikit/UITargetAction.h"
#include "uikit/UIView.h"

class UITouch;

enum UIControlState : unsigned {
  UIControlStateNormal = 0,
  UIControlStateHighlighted = 1 << 0,
  UIControlStateDisabled = 1 << 1,
  UIControlStateSelected = 1 << 2,
};

enum UIControlEvents : unsigned {
  UIControlEventTouchDown = 1 << 0,
  UIControlEventTouchDownRepeat = 1 << 1,
  UIControlEventTouchDragInside = 1 << 2,
  UIControlEventTouchDragOutside = 1 << 3,
  UIControlEventTouchDragEnter = 1 << 4,
  UIControlEventTouchDragExit = 1 << 5,
  UIControlEventTouchUpInside = 1 << 6,
  UIControlEventTouchUpOutside = 1 << 7,
  UIControlEventTouchCancel = 1 << 8,
  UIControlEventValueChanged = 1 << 12,
  UIControlEventEditingDidBegin = 1 << 16,
  UIControlEventEditingChanged = 1 << 17,
  UIControlEventEditingDidEnd = 1 << 18,
  UIControlEventEditingDidEndOnExit = 1 << 19,
  UIControlEventAllTouchEvents = 0x00000FFF,
  UIControlEventAllEditingEvents = 0x000F0000,
  UIControlEventAllEvents = 0xFFFFFFFF,
};

enum UIControlContentHorizontalAlignment {
  UIControlContentHorizontalAlignmentCenter = 0,
  UIControlContentHorizontalAlignmentLeft = 1,
  UIControlContentHorizontalAlignmentRight = 2,
  UIControlContentHorizontalAlignmentFill = 3,
};

enum UIControlContentVerticalAlignment {
  UIControlContentVerticalAlignmentCenter = 0,
  UIControlContentVerticalAlignmentTop = 1,
  UIControlContentVerticalAlignmentBottom = 2,
  UIControlContentVerticalAlignmentFill = 3,
};

// A view that turns touches into events (touch down, up inside...) and sends
// the actions registered for them. Highlighted while a touch is down inside;
// a disabled control takes touches and does nothing with them.
class UIControl : public UIView {
 public:
  UIControl() = default;
  explicit UIControl(const CGRect& frame) : UIView(frame) {}

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  // The state bits (normal, highlighted, disabled, selected).
  unsigned state() const;
  UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(UIControlContentHorizontalAlignment a);
  UIControlContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
  void setContentVerticalAlignment(UIControlContentVerticalAlignment a);

  // Registers an action for events. The same target and method registered
  // again only adds the events.
  template <class T, class M>
  void addTarget_action_forControlEvents(const std::shared_ptr<T>& target, M action, unsigned events) {
    addTargetAction_forControlEvents(UITargetAction::make(target, action), events);
  }
  void addTargetAction_forControlEvents(UITargetAction action, unsigned events);
  // Removes the events from that target's registration of the method.
  template <class T, class M>
  void removeTarget_action_forControlEvents(const std::shared_ptr<T>& target, M action, unsigned events) {
    removeTargetAction_forControlEvents(UITargetAction::make(target, action), events);
  }
  void removeTargetAction_forControlEvents(const UITargetAction& action, unsigned events);
  // Number of live registrations that answer any of the events.
  std::size_t actionCountForControlEvents(unsigned events) const;
  // Sends the actions registered for the events (sender: this control).
  void sendActionsForControlEvents(unsigned events);

  // Tracking hooks (the default accepts and does nothing).
  virtual bool beginTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                                const std::shared_ptr<UIEvent>& event) {
    return true;
  }
  virtual bool continueTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                                   const std::shared_ptr<UIEvent>& event) {
    return true;
  }
  virtual void endTrackingWithTouch_withEvent(const std::shared_ptr<UITouch>& touch,
                                              const std::shared_ptr<UIEvent>& event) {}
  virtual void cancelTrackingWithEvent(const std::shared_ptr<UIEvent>& event) {}
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
  void touchesCancelled_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;

 protected:
  // Called after any state bit changed (subclasses refresh what they show).
  virtual void stateDidChange() {}

 private:
  bool touchIsInside(const std::shared_ptr<UITouch>& touch);
  struct Registration {
    UITargetAction action;
    unsigned events;
  };
  std::vector<Registration> registrations_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
  UIControlContentHorizontalAlignment hAlign_ = UIControlContentHorizontalAlignmentCenter;
  UIControlContentVerticalAlignment vAlign_ = UIControlContentVerticalAlignmentCenter;
};
